#pragma once

#include <QString>

#include "error/exceptions.h"

namespace pylo::hub {

// A value that cannot travel as one path segment: empty, "." or "..". URL handling folds even
// their percent-encoded forms back into a dot segment, so no encoding keeps them in place.
class InvalidPathSegmentError : public core::Exception {
public:
    using core::Exception::Exception;
    QString typeName() const override { return QStringLiteral("InvalidPathSegmentError"); }
};

// `value` percent-encoded (UTF-8) as exactly one path segment: "/", "?", "#", "%" and every other
// reserved character are escaped, so the value can neither leave its segment nor start a query.
// Throws InvalidPathSegmentError for the values that have no safe encoding.
QString pathSegment(const QString &value);
QString pathSegment(qint64 value);

} // namespace pylo::hub
