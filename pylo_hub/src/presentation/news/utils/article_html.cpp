#include "presentation/news/utils/article_html.h"

#include "core/utils/russian_calendar.h"
#include <QTimeZone>
#include <QUrl>

namespace pylo::hub::article_html {

namespace {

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

namespace {

bool iconSpanWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// One marker span: its start, its end (after "</span>") and its name.
struct IconSpan {
    qsizetype start = -1;
    qsizetype end = -1;
    QStringView name;
};

// Where the search for marker spans stands. Each position is where the next occurrence of its
// text was last found (-1: none at or after the position it was looked for from), so that a
// body of unclosed or unfinished spans is read a few times in all, not once for every span.
struct IconSpanSearch {
    const QString &html;
    qsizetype nextGt = -2;
    qsizetype nextGtFrom = 0;
    qsizetype nextName = -2;
    qsizetype nextNameFrom = 0;
    qsizetype noCloserFrom = -1;

    qsizetype cached(qsizetype &slot, qsizetype &slotFrom, qsizetype from, auto find) {
        if (slot == -2 || from < slotFrom || (slot >= 0 && slot < from)) {
            slot = find(from);
            slotFrom = from;
        }
        return slot;
    }
    qsizetype gtFrom(qsizetype from) {
        return cached(nextGt, nextGtFrom, from, [this](qsizetype f) { return html.indexOf(u'>', f); });
    }
    qsizetype nameFrom(qsizetype from) {
        return cached(nextName, nextNameFrom, from,
                      [this](qsizetype f) { return html.indexOf(QLatin1String("data-n=\""), f, Qt::CaseInsensitive); });
    }
};

// Finds the next marker span at or after `from`: a start tag "<span" holding data-n="name"
// (the first non-empty one before the tag's first ">"), and the shortest run up to the next
// closing span, line breaks included.
IconSpan nextIconSpan(IconSpanSearch &search, qsizetype from) {
    const QString &html = search.html;
    for (qsizetype p = html.indexOf(QLatin1String("<span"), from, Qt::CaseInsensitive); p >= 0;
         p = html.indexOf(QLatin1String("<span"), p + 1, Qt::CaseInsensitive)) {
        if (p + 5 < html.size() && iconSpanWordChar(html.at(p + 5)))
            continue;
        const qsizetype firstGt = search.gtFrom(p + 5);
        if (firstGt < 0)
            return {};
        for (qsizetype q = search.nameFrom(p + 5); q >= 0 && q < firstGt; q = search.nameFrom(q + 1)) {
            if (iconSpanWordChar(html.at(q - 1)))
                continue;
            const qsizetype valueStart = q + 8;
            const qsizetype quote = html.indexOf(u'"', valueStart);
            if (quote < 0)
                return {};
            if (quote == valueStart)
                continue;
            const qsizetype tagEnd = search.gtFrom(quote + 1);
            if (tagEnd < 0)
                return {};
            if (search.noCloserFrom >= 0 && tagEnd + 1 >= search.noCloserFrom)
                return {};
            const qsizetype closer = html.indexOf(QLatin1String("</span>"), tagEnd + 1, Qt::CaseInsensitive);
            if (closer < 0) {
                search.noCloserFrom = tagEnd + 1;
                return {};
            }
            return {p, closer + 7, QStringView(html).mid(valueStart, quote - valueStart)};
        }
    }
    return {};
}

} // namespace

QString cleanArticle(const QString &content, const QString &assetHost) {
    const QString html = content.isEmpty() ? QString::fromUtf16(kEmptyContent) : content;

    QString out;
    qsizetype copied = 0;
    IconSpanSearch search{html};
    for (IconSpan m = nextIconSpan(search, 0); m.start >= 0; m = nextIconSpan(search, m.end)) {
        // A marker with a name that could break out of the address stays as it was written.
        if (!isIconName(m.name))
            continue;
        out += QStringView(html).mid(copied, m.start - copied);
        out += QStringLiteral("<img src=\"") + assetHost + QStringLiteral("/app/assets/") + m.name.toString() +
               QStringLiteral(".png\" style=\"width:1.2em;height:1.2em;vertical-align:text-bottom;"
                              "display:inline-block;\" />");
        copied = m.end;
    }
    out += QStringView(html).mid(copied);
    return withoutPrivateUse(out);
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
