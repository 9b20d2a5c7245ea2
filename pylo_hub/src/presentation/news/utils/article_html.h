#pragma once

#include <optional>

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QUrl>

namespace pylo::hub {

// What an article's body becomes before the allow-list pass (article_blocks.h) makes it into
// blocks, and the small rules around it. All pure: the views and the benchmark call them with
// the asset host's address. Linear in the body's length.
namespace article_html {

// The paragraph shown for an article without content.
inline constexpr char16_t kEmptyContent[] = u"<p>Содержимое статьи отсутствует.</p>";

// Empty content becomes kEmptyContent; every span marking an inline icon (a data-n attribute
// in double quotes) becomes a 1.2 em picture from `assetHost` + "/app/assets/<name>.png", its
// inner text dropped; characters of the private use areas (icon-font glyphs) are removed. A
// data-n name other than letters, digits, "_" and "-" leaves its span as it was, so no name can
// break out of the picture's address or attribute.
QString cleanArticle(const QString &content, const QString &assetHost);

// Whether the picture at `src` is an inline icon of the asset host, drawn in the text colour;
// pictures from elsewhere keep their own colours.
bool isTintedIcon(const QString &src, const QString &assetHost);

// "5 марта 2024, 14:30": day, month in the genitive, year and time, in `zone`.
QString formatArticleDate(qint64 unixSeconds, const QTimeZone &zone);

// The article page's date line: empty without a publication time.
QString articleDateLine(const std::optional<qint64> &publishedAt, const QTimeZone &zone);

} // namespace article_html

} // namespace pylo::hub
