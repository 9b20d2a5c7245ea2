// libFuzzer entry point over the article body's allow-list pass: any text gives blocks whose
// inline markup holds only the pass's own elements (b, i, u, s, br and a with a web address),
// whose pictures, links and icons are web addresses and whose icon marks match their icons,
// never more blocks than the bound allows. Anything else (a crash, an element or attribute
// outside the list, an address of another kind) is a bug.
#include <cstdint>
#include <cstdlib>

#include <QRegularExpression>
#include <QUrl>

#include "presentation/news/utils/article_blocks.h"
#include "presentation/news/utils/article_html.h"
#include "presentation/widgets/web_address.h"

using namespace pylo::hub;

namespace {

void checkMarkup(const QString &rich) {
    qsizetype i = 0;
    while ((i = rich.indexOf(u'<', i)) >= 0) {
        const qsizetype close = rich.indexOf(u'>', i);
        if (close < 0)
            std::abort();
        const QStringView tag = QStringView(rich).mid(i, close - i + 1);
        static const QStringList plain{QStringLiteral("<b>"),  QStringLiteral("</b>"), QStringLiteral("<i>"),
                                       QStringLiteral("</i>"), QStringLiteral("<u>"),  QStringLiteral("</u>"),
                                       QStringLiteral("<s>"),  QStringLiteral("</s>"), QStringLiteral("<br>"),
                                       QStringLiteral("</a>")};
        if (!plain.contains(tag.toString())) {
            static const QLatin1StringView open("<a href=\"");
            if (!tag.startsWith(open) || !tag.endsWith(QLatin1StringView("\">")))
                std::abort();
            const QStringView address = tag.mid(open.size(), tag.size() - open.size() - 2);
            if (address.contains(u'"') || address.contains(u'<'))
                std::abort();
            QString decoded = address.toString();
            decoded.replace(QLatin1String("&amp;"), QLatin1String("&"));
            if (!isWebAddress(QUrl(decoded)))
                std::abort();
        }
        i = close + 1;
    }
}

void checkBody(const QString &content, const QUrl &base) {
    article_blocks::Options o;
    o.assetHost = QStringLiteral("https://web.fuzz");
    o.baseUrl = base;
    const article_blocks::Article a = article_blocks::parse(article_html::cleanArticle(content, o.assetHost), o);
    // Past the bound, the rest is plain paragraphs of at least half their longest each but the last.
    if (a.blocks.size() > std::size_t(article_blocks::kMaxBlocks) + std::size_t(content.size()) + 1)
        std::abort();
    for (const article_blocks::Block &b : a.blocks) {
        checkMarkup(b.rich);
        if (b.kind == article_blocks::Kind::Picture && !isWebAddress(b.picture))
            std::abort();
        if (b.kind == article_blocks::Kind::Link && !isWebAddress(b.href))
            std::abort();
        if (b.rich.count(QChar(article_blocks::kIconMark)) != qsizetype(b.icons.size()))
            std::abort();
        for (const QUrl &icon : b.icons) {
            if (!isWebAddress(icon))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkBody(raw, QUrl(QStringLiteral("https://web.fuzz/api/")));
    checkBody(raw, QUrl());
    return 0;
}
