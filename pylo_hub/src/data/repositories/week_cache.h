#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QString>

#include <qcoro/qcorotask.h>

#include "data/datasources/local/local_storage_contract.h"
#include "domain/entities/schedule_week.h"
#include "error/failure.h"
#include "utils/json_read.h"

namespace pylo::hub::week_cache {

// How long a stored week counts as fresh, in seconds.
inline constexpr qint64 kLifetimeSeconds = 3600;
// What a read of a week that was never stored answers.
inline const QString kNotCached = QStringLiteral("Кэш расписания не найден");

// The week entity of a week answer; throws JsonTypeError when it is no week.
ScheduleWeek weekOf(const core::Json &answer, qint64 weekOffset);

// The week entity of a stored week text; throws CacheDataError or JsonTypeError when it does not read.
ScheduleWeek parse(const std::string &text, qint64 weekOffset);

// Fetches one week and stores its compact text under `key`, unless the text stored there is the
// same (so the week's watchers stay quiet). An answer that does not read as a week is a failure
// and is never stored: the week stored before stays, for this run and the next one offline.
// Failures are mapped with `failureText` on `logger`.
QCoro::Task<core::Result<core::Unit>> sync(std::function<QCoro::Task<core::Json>()> fetch,
                                           std::shared_ptr<LocalStorageContract> storage, QString key, QString failureText,
                                           QString logger);

// The stored week under `key`, parsed off the UI thread; a cache failure when none is stored.
QCoro::Task<core::Result<ScheduleWeek>> read(std::shared_ptr<LocalStorageContract> storage, QString key, qint64 weekOffset,
                                             QString failureText, QString logger);

} // namespace pylo::hub::week_cache
