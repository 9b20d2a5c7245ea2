// libFuzzer entry point over the two news readers and the text cleaners: any bytes either fail to
// parse as JSON, are read, or end in a JsonTypeError. Anything else (a crash, another exception, a
// cover address that leaves the site host's file path, cleaned text with a lone surrogate or a
// run of three line breaks, a card preview with a lone surrogate, an article block whose picture,
// link or icon is not a web address or whose markup holds a script element) is a bug. The cleaners
// also see the raw bytes as text.
#include <cstdint>
#include <cstdlib>

#include <QStringList>
#include <QUrl>

#include "core/utils/html_utils.h"
#include "data/models/news_models.h"
#include "presentation/news/utils/article_blocks.h"
#include "presentation/news/utils/article_html.h"
#include "presentation/news/utils/news_card_text.h"
#include "presentation/widgets/web_address.h"
#include "utils/json_read.h"

using pylo::core::Json;
using pylo::core::JsonTypeError;
using namespace pylo::hub;

namespace {

const ServerAddresses &addresses() {
    static const ServerAddresses a{QStringLiteral("https://api.fuzz"), QStringLiteral("https://site.fuzz"),
                                   QStringLiteral("https://web.fuzz")};
    return a;
}

// The cover name the readers take: "preview", else "cover_url" (only called after a read succeeded,
// so both are texts or absent).
QString coverName(const Json &record) {
    for (const char *key : {"preview", "cover_url"}) {
        const auto it = record.find(key);
        if (it != record.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return {};
}

// An absolute cover stays as it is; one built from the record's names must stay one file under
// /api/files/ on the site host, whatever the names hold.
void checkCover(const Json &record, const std::optional<QString> &cover, bool thumbnail) {
    if (!cover)
        return;
    const QString name = coverName(record);
    if (name.startsWith(QLatin1String("http://")) || name.startsWith(QLatin1String("https://"))) {
        if (*cover != name)
            std::abort();
        return;
    }
    const QUrl url(*cover);
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    bool ok = cover->startsWith(QLatin1String("https://site.fuzz/api/files/")) && url.host() == QLatin1String("site.fuzz") &&
              !url.hasFragment() && segments.size() == 6 &&
              (thumbnail ? url.query() == QLatin1String("thumb=512x0") : !url.hasQuery());
    // No segment may be a dot segment once decoded, and the file segment decodes to the name.
    for (qsizetype i = 3; ok && i < segments.size(); ++i) {
        const QString decoded = QUrl::fromPercentEncoding(segments[i].toUtf8());
        ok = !decoded.isEmpty() && decoded != QLatin1String(".") && decoded != QLatin1String("..");
    }
    if (ok)
        ok = QUrl::fromPercentEncoding(segments[5].toUtf8()) == name;
    if (!ok)
        std::abort();
}

// The change-log cleaner gives trimmed, well-formed text with at most one empty line in a row.
void checkCleaned(const QString &text) {
    const QString out = HtmlUtils::clean(text);
    if (out != out.trimmed() || out.contains(QLatin1String("\n\n\n")) || (text.isValidUtf16() && !out.isValidUtf16()))
        std::abort();
}

// The card's preview stays well-formed text.
void checkPreview(const QString &text) {
    const QString out = cleanNewsPreview(text);
    if (text.isValidUtf16() && !out.isValidUtf16())
        std::abort();
}

// What the article views are given: blocks whose pictures, links and icons are web addresses,
// with no script's text among them.
void checkArticle(const QString &content) {
    article_blocks::Options o;
    o.assetHost = QStringLiteral("https://web.fuzz");
    o.baseUrl = QUrl(QStringLiteral("https://web.fuzz/api/"));
    const article_blocks::Article a = article_blocks::parse(article_html::cleanArticle(content, o.assetHost), o);
    for (const article_blocks::Block &b : a.blocks) {
        if ((b.kind == article_blocks::Kind::Picture && !isWebAddress(b.picture)) ||
            (b.kind == article_blocks::Kind::Link && !isWebAddress(b.href)))
            std::abort();
        for (const QUrl &icon : b.icons) {
            if (!isWebAddress(icon))
                std::abort();
        }
        if (b.rich.contains(QLatin1String("<script"), Qt::CaseInsensitive))
            std::abort();
    }
}

void cleanTexts(const NewsDetail &detail) {
    checkCleaned(detail.content);
    checkCleaned(detail.title);
    checkArticle(detail.content);
}

void readRecord(const Json &record) {
    try {
        const NewsModel feed = NewsModel::fromJson(record, addresses());
        checkCover(record, feed.coverUrl, true);
        if (feed.publishedAt != feed.createdAt)
            std::abort();
        const NewsItem item = NewsModelMapper::toDomain(feed);
        (void)qHash(item);
        checkPreview(item.previewText);
    } catch (const JsonTypeError &) {
    }
    try {
        const NewsDetailModel article = NewsDetailModel::fromJson(record, addresses());
        checkCover(record, article.coverUrl, false);
        const NewsDetail detail = NewsDetailModelMapper::toDomain(article);
        (void)qHash(detail);
        (void)article.toString();
        cleanTexts(detail);
    } catch (const JsonTypeError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkCleaned(raw);
    checkPreview(raw);
    checkArticle(raw);
    const Json document = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        return 0;
    // A record, a list answer ({"items": [...]} or {"news": [...]}) or a bare list of records.
    readRecord(document);
    for (const char *key : {"items", "news"}) {
        if (document.is_object()) {
            const auto it = document.find(key);
            if (it != document.end() && it->is_array())
                for (const Json &element : *it)
                    readRecord(element);
        }
    }
    if (document.is_array())
        for (const Json &element : document)
            readRecord(element);
    return 0;
}
