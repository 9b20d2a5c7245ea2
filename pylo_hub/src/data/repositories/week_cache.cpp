/*
 * Keeps schedule weeks as compact JSON text in local storage, with one path that fills the store
 * and one that reads it. sync fetches an answer, proves that it reads as a week and writes its
 * text; read turns that text back into an entity for the wanted week offset. Both do the heavy
 * JSON work in the background and turn exceptions into failures after the catch block.
 */
#include "data/repositories/week_cache.h"

#include "data/models/schedule_week_response.h"
#include "data/models/schedule_week_response_mapper.h"
#include "data/repositories/background.h"
#include "data/repositories/repository_support.h"
#include "error/failure_mapper.h"

namespace pylo::hub::week_cache {

using core::Json;
using core::Left;
using core::Result;
using core::Right;

ScheduleWeek weekOf(const Json &answer, qint64 weekOffset) {
    return ScheduleWeekResponseMapper::toDomain(ScheduleWeekResponse::fromJson(answer), weekOffset);
}

ScheduleWeek parse(const std::string &text, qint64 weekOffset) { return weekOf(repo::decodeObject(text), weekOffset); }

QCoro::Task<Result<core::Unit>> sync(std::function<QCoro::Task<Json>()> fetch, std::shared_ptr<LocalStorageContract> storage,
                                     QString key, QString failureText, QString logger) {
    std::exception_ptr failure;
    try {
        Json answer = co_await fetch();
        // Read, and encoded for the comparison, off the UI thread: a week may be megabytes.
        auto checking = inBackground([answer = std::move(answer)] {
            // Throws for an answer that is no week (a lesson that does not read, a mistyped member).
            static_cast<void>(ScheduleWeekResponse::fromJson(answer));
            return repo::encodeCompact(answer);
        });
        const QString text = co_await std::move(checking);
        const std::optional<QString> cached = co_await storage->getCachedSchedule(key);
        // Both sides are compact encodings, so an answer that differs from the stored one only in
        // its whitespace counts as unchanged.
        if (cached && *cached == text)
            co_return Right(core::unit);
        co_await storage->cacheSchedule(key, text, kLifetimeSeconds);
        co_return Right(core::unit);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, failureText, logger));
}

QCoro::Task<Result<ScheduleWeek>> read(std::shared_ptr<LocalStorageContract> storage, QString key, qint64 weekOffset,
                                       QString failureText, QString logger) {
    std::exception_ptr failure;
    try {
        const std::optional<QString> cached = co_await storage->getCachedSchedule(key);
        // A missing week is an ordinary answer, so it returns directly and does not pass through
        // the mapper with its logger.
        if (!cached)
            co_return Left(core::CacheFailure(kNotCached));
        // Text and offset are captured by value, so the background work shares nothing with this
        // coroutine.
        auto parsing = inBackground([text = cached->toStdString(), weekOffset] { return parse(text, weekOffset); });
        ScheduleWeek week = co_await std::move(parsing);
        co_return Right(std::move(week));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, failureText, logger));
}

} // namespace pylo::hub::week_cache
