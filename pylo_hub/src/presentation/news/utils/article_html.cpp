#include "presentation/news/utils/article_html.h"

#include <QRegularExpression>

#include "core/utils/html_utils.h"
#include "core/utils/russian_calendar.h"
#include "presentation/widgets/network_image_provider.h"
#include "presentation/widgets/web_address.h"
#include <QTimeZone>
#include <QUrl>

namespace pylo::hub::article_html {

namespace {

const QRegularExpression &iconSpan() {
    // The start tag holds data-n="name" among any other attributes; the shortest run up to the
    // next closing span, line breaks included, goes with it.
    static const QRegularExpression re(QStringLiteral("<span\\b[^>]*?\\bdata-n=\"([^\"]+)\"[^>]*>.*?</span>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return re;
}

bool isIconName(QStringView name) {
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return !name.isEmpty();
}

// Drops U+E000–U+F8FF and U+100000–U+10FFFF (whose UTF-16 form begins with a high surrogate
// from U+DBC0 to U+DBFF).
QString withoutPrivateUse(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0xE000 && u <= 0xF8FF)
            continue;
        if (u >= 0xDBC0 && u <= 0xDBFF && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

QString cleanArticle(const QString &content, const QString &assetHost) {
    const QString html = content.isEmpty() ? QString::fromUtf16(kEmptyContent) : content;

    QString out;
    qsizetype copied = 0;
    auto it = iconSpan().globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QStringView name = m.capturedView(1);
        if (!isIconName(name))
            continue;
        out += QStringView(html).mid(copied, m.capturedStart() - copied);
        out += QStringLiteral("<img src=\"") + assetHost + QStringLiteral("/app/assets/") + name.toString() +
               QStringLiteral(".png\" style=\"width:1.2em;height:1.2em;vertical-align:text-bottom;"
                              "display:inline-block;\" />");
        copied = m.capturedEnd();
    }
    out += QStringView(html).mid(copied);
    return withoutPrivateUse(out);
}

namespace {

const QRegularExpression &imageTag() {
    static const QRegularExpression re(QStringLiteral("<img\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// One attribute of a start tag's attribute text: double-quoted, single-quoted or bare.
std::optional<QString> attribute(const QString &attributes, const QString &name) {
    const QRegularExpression re(QStringLiteral("(?:^|\\s)") + name +
                                    QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>/]+))"),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(attributes);
    if (!m.hasMatch())
        return std::nullopt;
    for (int i = 1; i <= 3; ++i) {
        if (m.capturedStart(i) >= 0)
            return m.captured(i);
    }
    return QString();
}

QString decodeEntities(QString text) {
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString imageFor(const QString &attributes, const RenderOptions &o) {
    const std::optional<QString> src = attribute(attributes, QStringLiteral("src"));
    if (!src || src->trimmed().isEmpty())
        return {};
    QUrl url(decodeEntities(src->trimmed()));
    if (url.isRelative() && !o.baseUrl.isEmpty())
        url = o.baseUrl.resolved(url);
    if (!isWebAddress(url))
        return {};
    if (isTintedIcon(url.toString(), o.assetHost)) {
        const int h = std::max(1, o.iconHeight);
        return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" style=\"vertical-align: middle\" />")
            .arg(NetworkImageProvider::iconSource(url, o.tint, h), QString::number(h + 4), QString::number(h));
    }
    QString sized;
    bool wOk = false, hOk = false;
    const double w = attribute(attributes, QStringLiteral("width")).value_or(QString()).toDouble(&wOk);
    const double hgt = attribute(attributes, QStringLiteral("height")).value_or(QString()).toDouble(&hOk);
    if (wOk && w > 0) {
        const double width = o.maxImageWidth > 0 ? std::min(w, double(o.maxImageWidth)) : w;
        sized = QStringLiteral(" width=\"%1\"").arg(qRound(width));
        if (hOk && hgt > 0)
            sized += QStringLiteral(" height=\"%1\"").arg(qRound(hgt * width / w));
    }
    QString title;
    if (const std::optional<QString> t = attribute(attributes, QStringLiteral("title")); t && !t->isEmpty())
        title = QStringLiteral(" title=\"%1\"").arg(t->toHtmlEscaped());
    return QStringLiteral("<img src=\"%1\"%2%3 />")
        .arg(NetworkImageProvider::pictureSource(url, o.maxImageWidth), sized, title);
}

} // namespace

QString renderableHtml(const QString &cleaned, const RenderOptions &options) {
    const QString html = HtmlUtils::withoutHiddenElements(cleaned);
    QString out;
    out.reserve(html.size());
    qsizetype copied = 0;
    auto it = imageTag().globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(copied, m.capturedStart() - copied);
        out += imageFor(m.captured(1), options);
        copied = m.capturedEnd();
    }
    out += QStringView(html).mid(copied);
    return out;
}

bool isTintedIcon(const QString &src, const QString &assetHost) {
    return !assetHost.isEmpty() && src.contains(assetHost + QStringLiteral("/app/assets"));
}

QString formatArticleDate(qint64 unixSeconds, const QTimeZone &zone) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(unixSeconds, zone);
    const QDate d = at.date();
    return QStringLiteral("%1 %2 %3, %4")
        .arg(d.day())
        .arg(genitiveMonthName(d.month()))
        .arg(d.year())
        .arg(at.time().toString(QStringLiteral("HH:mm")));
}

QString articleDateLine(const std::optional<qint64> &publishedAt, const QTimeZone &zone) {
    return publishedAt ? formatArticleDate(*publishedAt, zone) : QString();
}

} // namespace pylo::hub::article_html
