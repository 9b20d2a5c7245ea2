#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <QString>

#include "error/exceptions.h"
#include "utils/json_read.h"

namespace pylo::hub {

// A stored text that is not the JSON object it should be.
class CacheDataError : public core::Exception {
public:
    using core::Exception::Exception;
    QString typeName() const override { return QStringLiteral("CacheDataError"); }
};

namespace repo {

// The compact JSON text of an answer, keys in the answer's order: what the caches store and what
// the weekly sync compares.
QString encodeCompact(const core::Json &answer);

// The JSON object in `text`; throws CacheDataError for anything else.
core::Json decodeObject(std::string_view text);

// Whether a failure means the server could not be reached at all (no network, a refused
// connection, a time-out), as opposed to a server that answered badly.
bool isUnreachable(const std::exception_ptr &error);

// The schedule cache keys: names enter unchanged, the offset in plain decimal.
QString groupWeekKey(const QString &faculty, const QString &group, qint64 weekOffset);
QString teacherWeekKey(const QString &teacher, qint64 weekOffset);

} // namespace repo
} // namespace pylo::hub
