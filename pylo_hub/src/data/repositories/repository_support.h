#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include <qcoro/qcorotask.h>

#include "error/exceptions.h"
#include "utils/json_read.h"

namespace pylo::hub {

class LocalStorageContract;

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

// A list cached in the user's database is only a copy of what the server answers: a database
// that cannot be read or written (the database logs why, once) counts as holding nothing and
// drops the write, so that it never stops what works without it.
QCoro::Task<std::optional<QString>> readCache(std::shared_ptr<LocalStorageContract> storage, QString key);
QCoro::Task<void> writeCache(std::shared_ptr<LocalStorageContract> storage, QString key, QString text);
QCoro::Task<void> dropCache(std::shared_ptr<LocalStorageContract> storage, QString key);

} // namespace repo
} // namespace pylo::hub
