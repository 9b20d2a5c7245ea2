#pragma once

#include <optional>

#include <QString>
#include <QTimeZone>

namespace pylo::hub {

// The preview line of a feed card, from the record's preview text: icon-font glyphs of the
// supplementary private use area B are dropped, the five common entities are decoded (the
// ampersand before the quote, so "&amp;quot;" becomes a double quote), and a sentence end
// directly followed by a capital letter gets its missing blank. The result is plain text; the
// card never interprets it as markup.
QString cleanNewsPreview(const QString &previewText);

// A card's date: the day of `publishedAt`, else of `createdAt` (Unix seconds), as dd.MM.yyyy in
// `zone`; the empty text when both are absent.
QString formatNewsCardDate(std::optional<qint64> publishedAt, std::optional<qint64> createdAt,
                           const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace pylo::hub
