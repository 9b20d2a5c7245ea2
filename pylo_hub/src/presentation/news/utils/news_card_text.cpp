#include "presentation/news/utils/news_card_text.h"

#include <QDateTime>

namespace pylo::hub {

namespace {

bool isCapital(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я') || c == U'Ё'; }

bool isSentenceEnd(char32_t c) { return c == U'.' || c == U'?' || c == U'!'; }

} // namespace

QString cleanNewsPreview(const QString &previewText) {
    // Whole code points, never single UTF-16 units: a glyph of the supplementary planes is a
    // surrogate pair, and a lone half left behind would be a broken character. The pairs are
    // read in place rather than through a string per character: the feed cleans every preview
    // of a list before its first frame.
    QString text;
    text.reserve(previewText.size());
    const qsizetype size = previewText.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = previewText.at(i);
        if (c.isHighSurrogate() && i + 1 < size && previewText.at(i + 1).isLowSurrogate()) {
            const QChar low = previewText.at(++i);
            if (QChar::surrogateToUcs4(c, low) < 0x100000)
                text.append(c).append(low);
        } else if (c.isSurrogate()) {
            // A lone half is no character: it reads as the replacement character.
            text.append(QChar(QChar::ReplacementCharacter));
        } else {
            text.append(c);
        }
    }

    if (text.contains(QLatin1Char('&'))) {
        text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    }

    // Every candidate pair is a sentence end and a Basic Multilingual Plane letter, so UTF-16
    // positions are enough here.
    QString spaced;
    spaced.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        spaced.append(text.at(i));
        if (i + 1 < text.size() && isSentenceEnd(text.at(i).unicode()) && isCapital(text.at(i + 1).unicode()))
            spaced.append(QLatin1Char(' '));
    }
    return spaced;
}

QString formatNewsCardDate(std::optional<qint64> publishedAt, std::optional<qint64> createdAt, const QTimeZone &zone) {
    const std::optional<qint64> seconds = publishedAt ? publishedAt : createdAt;
    if (!seconds)
        return QString();
    return QDateTime::fromSecsSinceEpoch(*seconds, zone).date().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace pylo::hub
