/*
 * Supplies the teacher list, single teacher cards and teachers' weekly schedules, each with its
 * own caching order. The list is served from the cache first and refreshed behind the caller's
 * back; a card is asked from the server first and read from the cache only when offline. The
 * schedule methods share one storage key per teacher and week, which ties sync, read and watch
 * together. The parsed list and the refresh state live in shared objects, so a detached refresh
 * can still use its state after the call that started it has returned.
 */
#include "data/repositories/teacher_repository_impl.h"

#include <QScopeGuard>

#include "data/models/teacher_info_model.h"
#include "data/repositories/background.h"
#include "data/repositories/repository_support.h"
#include "data/repositories/week_cache.h"
#include "error/failure_mapper.h"
#include "platform/log_channels.h"
#include "sql/watch_stream.h"
#include "utils/detach.h"

namespace pylo::hub {

using core::Json;
using core::Left;
using core::Result;
using core::Right;

namespace {

const QString kTeacherWeekFailure = QStringLiteral("Ошибка загрузки расписания преподавателя");

const QLoggingCategory &teacherLog() { return core::logChannel(TeacherRepositoryImpl::kLogger); }

// Fetches the list only when the server is reachable; nobody waits, a failure is only logged.
QCoro::Task<void> refreshTeachersInBackground(std::shared_ptr<TeacherApiService> api,
                                              std::shared_ptr<core::NetworkInfo> networkInfo,
                                              std::shared_ptr<LocalStorageContract> storage, ServerAddresses addresses,
                                              std::shared_ptr<TeacherRepositoryImpl::ListRefresh> refresh) {
    // Set before the first co_await, so a getTeachers call that runs while this one is suspended
    // finds due() false and starts no second refresh.
    refresh->running = true;
    // Clears the flag on each way out: the offline return, an exception and the normal end. A flag
    // left set would stop background refreshes for good.
    const auto ended = qScopeGuard([refresh] { refresh->running = false; });
    try {
        const bool online = co_await networkInfo->isOnline();
        if (!online)
            co_return;
        // Stamped before the request, so a failed download starts the pause too. The offline
        // return above leaves the stamp alone, so the next call may try again at once.
        refresh->lastDownload = std::chrono::steady_clock::now();
        const Json answer = co_await api->getTeachers();
        const QString text = repo::encodeCompact(answer);
        // An answer that cannot be read never replaces the cached list.
        auto checking = inBackground(
            [text = text.toStdString(), addresses] { return TeacherRepositoryImpl::parseTeachers(text, addresses); });
        // The parsed list is thrown away; only an exception matters, as it jumps past the write
        // below. The parsed copy kept in memory is not updated either: the next getTeachers sees
        // that the stored text differs and parses it again.
        co_await std::move(checking);
        // The same list again writes nothing: a write wakes every watch of the settings.
        if (co_await repo::readCache(storage, TeacherRepositoryImpl::kTeachersKey) != text)
            co_await repo::writeCache(storage, TeacherRepositoryImpl::kTeachersKey, text);
    } catch (...) {
        qCWarning(teacherLog()).noquote() << "Background sync error" << core::textFormOf(std::current_exception());
    }
}

// The card of a teacher answer: its "teacher" object, or the whole answer when it has none.
Json cardOf(const Json &answer) {
    if (const Json *card = core::json::objectOrNull(answer, "teacher"))
        return *card;
    return answer;
}

} // namespace

// Touches no member, so it can run in a worker on its own copies of the text and addresses. A root
// without "teachers" gives an empty list rather than an error, while one item that throws fails
// the whole list.
QList<TeacherInfo> TeacherRepositoryImpl::parseTeachers(const std::string &text, const ServerAddresses &addresses) {
    const Json root = repo::decodeObject(text);
    QList<TeacherInfo> out;
    if (const Json *items = core::json::arrayOrNull(root, "teachers")) {
        out.reserve(static_cast<qsizetype>(items->size()));
        for (const Json &item : *items)
            out.append(TeacherInfoModelMapper::toDomain(TeacherInfoModel::fromJson(item), addresses));
    }
    return out;
}

QCoro::Task<Result<QList<TeacherInfo>>> TeacherRepositoryImpl::getTeachers() {
    // Copies kept in the coroutine's frame, so the steps after a suspension do not go through the
    // repository's members.
    auto api = m_api;
    auto networkInfo = m_networkInfo;
    auto storage = m_storage;
    const ServerAddresses addresses = m_addresses;
    auto parsed = m_parsed;
    auto refresh = m_refresh;
    std::exception_ptr failure;
    try {
        const std::optional<QString> cached = co_await repo::readCache(storage, kTeachersKey);
        if (cached) {
            std::optional<QList<TeacherInfo>> list;
            // C++ forbids co_await inside a catch block, so the error is kept here and the cache
            // entry is dropped after the handler has ended.
            std::exception_ptr parseError;
            // The null test tells "nothing parsed yet" from a parsed text: Qt treats a null string
            // as equal to an empty one, so comparing alone could match an empty entry.
            if (!parsed->text.isNull() && parsed->text == *cached) {
                list = parsed->teachers;
            } else {
                try {
                    auto parsing =
                        inBackground([text = cached->toStdString(), addresses] { return parseTeachers(text, addresses); });
                    list = co_await std::move(parsing);
                    // Text and list are replaced together, with no suspension between them and
                    // only after a successful parse, so the list always belongs to the text beside
                    // it.
                    parsed->text = *cached;
                    parsed->teachers = *list;
                } catch (...) {
                    parseError = std::current_exception();
                }
            }
            if (list) {
                // The caller gets the cached list without waiting; what the refresh stores shows
                // up in a later call. With the default pause of 5 minutes and a download at 10:00,
                // a call at 10:04 starts nothing and one at 10:05 starts a refresh.
                if (refresh->due())
                    core::detach(refreshTeachersInBackground(api, networkInfo, storage, addresses, refresh), teacherLog());
                co_return Right(std::move(*list));
            }
            qCWarning(teacherLog()).noquote() << "Cache corrupted, fallback to network" << core::textFormOf(parseError);
            // After the drop the call goes on as if nothing had been cached, so offline it ends
            // with the empty list below.
            co_await repo::dropCache(storage, kTeachersKey);
        }
        const bool online = co_await networkInfo->isOnline();
        // No cache and no connection counts as success with an empty list, so callers cannot tell
        // this case from a server without teachers.
        if (!online)
            co_return Right(QList<TeacherInfo>{});
        // Counts as a download for the pause as well, so the next call, now served from the cache,
        // does not fetch the list again right away.
        refresh->lastDownload = std::chrono::steady_clock::now();
        const Json answer = co_await api->getTeachers();
        const QString text = repo::encodeCompact(answer);
        auto parsing = inBackground([text = text.toStdString(), addresses] { return parseTeachers(text, addresses); });
        // Parsed before it is stored: a text that cannot be read throws here and never reaches the
        // cache.
        QList<TeacherInfo> list = co_await std::move(parsing);
        co_await repo::writeCache(storage, kTeachersKey, text);
        parsed->text = text;
        parsed->teachers = list;
        co_return Right(std::move(list));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, QStringLiteral("Ошибка загрузки преподавателей"), kLogger));
}

QCoro::Task<Result<TeacherInfo>> TeacherRepositoryImpl::getTeacherInfo(QString teacherName) {
    auto api = m_api;
    auto networkInfo = m_networkInfo;
    auto storage = m_storage;
    const ServerAddresses addresses = m_addresses;
    std::exception_ptr failure;
    try {
        const QString key = kTeacherKeyPrefix + teacherName;
        // The connection decides the source once. If the request then fails, the call returns that
        // failure and does not turn to the stored card.
        const bool online = co_await networkInfo->isOnline();
        if (online) {
            const Json answer = co_await api->getTeacherInfo(teacherName);
            const Json card = cardOf(answer);
            // Read before storing, so a card of the wrong shape never replaces a good one.
            TeacherInfo info = TeacherInfoModelMapper::toDomain(TeacherInfoModel::fromJson(card), addresses);
            // Stores the unwrapped card, not the whole answer, which is why the offline branch
            // below decodes it without cardOf.
            co_await repo::writeCache(storage, key, repo::encodeCompact(card));
            co_return Right(std::move(info));
        }
        const std::optional<QString> cached = co_await repo::readCache(storage, key);
        if (!cached)
            co_return Left(
                core::NetworkFailure(QStringLiteral("Нет подключения к интернету для загрузки информации о преподавателе")));
        const Json card = repo::decodeObject(cached->toStdString());
        co_return Right(TeacherInfoModelMapper::toDomain(TeacherInfoModel::fromJson(card), addresses));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(
        core::mapExceptionToFailure(failure, QStringLiteral("Ошибка загрузки информации о преподавателе"), kLogger));
}

QCoro::Task<Result<core::Unit>> TeacherRepositoryImpl::syncTeacherWeeklySchedule(QString teacherName, qint64 weekOffset,
                                                                                 bool skipRetry) {
    // Wraps the request in a callable, with the name, week and retry flag copied in, so
    // week_cache::sync decides when it runs.
    auto fetch = [api = m_api, teacherName, weekOffset, skipRetry] {
        return api->getTeacherSchedule(teacherName, weekOffset, skipRetry);
    };
    return week_cache::sync(std::move(fetch), m_storage, repo::teacherWeekKey(teacherName, weekOffset), kTeacherWeekFailure,
                            kLogger);
}

QCoro::Task<Result<ScheduleWeek>> TeacherRepositoryImpl::getTeacherSchedule(QString teacherName, qint64 weekOffset) {
    // Gets the storage but no service, so a week appears here only after something has stored it
    // under this key.
    return week_cache::read(m_storage, repo::teacherWeekKey(teacherName, weekOffset), weekOffset, kTeacherWeekFailure,
                            kLogger);
}

core::Stream<Result<ScheduleWeek>> TeacherRepositoryImpl::watchTeacherWeeklySchedule(QString teacherName,
                                                                                     qint64 weekOffset) {
    // An unreadable entry is an error event of the stream (the mapping throws), not a value.
    return core::sql::mapStream<Result<ScheduleWeek>>(
        m_storage->watchSchedule(repo::teacherWeekKey(teacherName, weekOffset)),
        [weekOffset](const std::optional<QString> &text) -> Result<ScheduleWeek> {
            // A missing entry is an ordinary failure value, so the stream stays alive and can
            // deliver the week once it is stored.
            if (!text)
                return Left(core::CacheFailure(week_cache::kNotCached));
            return Right(week_cache::parse(text->toStdString(), weekOffset));
        });
}

} // namespace pylo::hub
