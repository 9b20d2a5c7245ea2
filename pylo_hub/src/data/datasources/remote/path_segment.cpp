/*
 * Converts strings and numeric ids into single URL path segments.
 */
#include "data/datasources/remote/path_segment.h"

#include <QUrl>

namespace pylo::hub {

QString pathSegment(const QString &value) {
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw InvalidPathSegmentError(QStringLiteral("Недопустимое значение в адресе запроса: «%1»").arg(value));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Needs no encoding or check: the result is only digits, with a minus sign if negative.
QString pathSegment(qint64 value) { return QString::number(value); }

} // namespace pylo::hub
