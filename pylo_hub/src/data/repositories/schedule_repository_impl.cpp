/*
 * Serves faculties, groups and weekly schedules from the local cache and the schedule service. The
 * two lists share one path: a readable cached text is returned at once while a detached task
 * renews it, and otherwise the answer is fetched, parsed, stored and returned. Weeks are split
 * instead: the sync fetches, the read and the watch use the stored text, and all three meet
 * through the same groupWeekKey. List texts are parsed in a background worker, always before they
 * are written, so an answer that cannot be parsed does not become the cache.
 */
#include "data/repositories/schedule_repository_impl.h"

#include <QLoggingCategory>

#include "data/models/faculty_group_models.h"
#include "data/models/schedule_week_response.h"
#include "data/models/schedule_week_response_mapper.h"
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

const QString kWeekFailure = QStringLiteral("Ошибка загрузки расписания");

const QLoggingCategory &scheduleLog() { return core::logChannel(ScheduleRepositoryImpl::kLogger); }

// Reads one named array of the answer into entities, in answer order. When arrayOrNull finds no
// array the result is an empty list, not an error, whereas an exception from a single item
// abandons the whole list.
template <typename Model, typename Entity, typename Mapper>
QList<Entity> parseList(const std::string &text, std::string_view member) {
    const Json root = repo::decodeObject(text);
    QList<Entity> out;
    if (const Json *items = core::json::arrayOrNull(root, member)) {
        out.reserve(static_cast<qsizetype>(items->size()));
        for (const Json &item : *items)
            out.append(Mapper::toDomain(Model::fromJson(item)));
    }
    return out;
}

// Which list a cache-first read is about: the faculties, or the groups of one faculty.
struct ListSource {
    std::shared_ptr<ScheduleApiService> api;
    std::optional<QString> faculty;

    // This coroutine reads its members through the object, so the ListSource must outlive the
    // await. Both callers hold it as their own by-value parameter, which lives as long as their
    // coroutine.
    QCoro::Task<Json> fetch() const {
        if (faculty) {
            co_return co_await api->getGroups(*faculty);
        }
        co_return co_await api->getFaculties();
    }
};

// Renews a cached list without anyone waiting; the cached list stays when it fails, and an
// answer that cannot be read never replaces it.
template <typename T>
QCoro::Task<void> refreshInBackground(ListSource source, std::shared_ptr<LocalStorageContract> storage, QString key,
                                      QList<T> (*parse)(const std::string &)) {
    try {
        const Json answer = co_await source.fetch();
        const QString text = repo::encodeCompact(answer);
        // The parsed list is thrown away; the parse runs only so that an unreadable answer throws
        // here, before the write below can replace a good cached text.
        auto checking = inBackground([text = text.toStdString(), parse] { return parse(text); });
        co_await std::move(checking);
        co_await repo::writeCache(storage, key, text);
    } catch (...) {
        // Nobody awaits this task for a result, so the log is the only place where its failure
        // shows.
        qCWarning(scheduleLog()).noquote() << "Background sync error" << core::textFormOf(std::current_exception());
    }
}

// The caller gets the cached list even when it is out of date, and the renewed one only at a later
// call. The network is awaited only when there is no cached text or it cannot be parsed. A failure
// there is logged with logPrefix and returned with offlineText or defaultText.
template <typename T>
QCoro::Task<Result<QList<T>>> cacheFirstList(ListSource source, std::shared_ptr<LocalStorageContract> storage, QString key,
                                             QList<T> (*parse)(const std::string &), QString logPrefix, QString offlineText,
                                             QString defaultText) {
    std::exception_ptr failure;
    try {
        const std::optional<QString> cached = co_await repo::readCache(storage, key);
        if (cached) {
            std::optional<QList<T>> list;
            // Kept in a variable because a catch handler may not co_await, and dropping the bad
            // entry below needs to.
            std::exception_ptr parseError;
            try {
                auto parsing = inBackground([text = cached->toStdString(), parse] { return parse(text); });
                list = co_await std::move(parsing);
            } catch (...) {
                parseError = std::current_exception();
            }
            if (list) {
                // The renewal gets its own copies of the source, the storage and the key, since
                // this coroutine returns without waiting for it.
                core::detach(refreshInBackground<T>(source, storage, key, parse), scheduleLog());
                co_return Right(std::move(*list));
            }
            qCWarning(scheduleLog()).noquote() << "Cache corrupted, fallback to network" << core::textFormOf(parseError);
            // Dropped before the fetch, so that if the fetch fails too, the next call does not
            // parse the same bad text again.
            co_await repo::dropCache(storage, key);
        }
        const Json answer = co_await source.fetch();
        const QString text = repo::encodeCompact(answer);
        // Read before storing: an unreadable answer is a failure, not the next cache.
        auto parsing = inBackground([text = text.toStdString(), parse] { return parse(text); });
        QList<T> list = co_await std::move(parsing);
        // writeCache swallows storage errors, so a list that was fetched and parsed is returned
        // even if it could not be kept.
        co_await repo::writeCache(storage, key, text);
        co_return Right(std::move(list));
    } catch (...) {
        failure = std::current_exception();
    }
    qCWarning(scheduleLog()).noquote().nospace() << logPrefix << core::textFormOf(failure);
    // Only a server that could not be reached is "no internet"; a server that answered with an
    // error or with something unreadable is reported as what it was.
    if (repo::isUnreachable(failure))
        co_return Left(core::NetworkFailure(offlineText));
    co_return Left(core::mapExceptionToFailure(failure, defaultText, ScheduleRepositoryImpl::kLogger));
}

} // namespace

QList<Faculty> ScheduleRepositoryImpl::parseFaculties(const std::string &text) {
    return parseList<FacultyModel, Faculty, FacultyModelMapper>(text, "faculties");
}

QList<Group> ScheduleRepositoryImpl::parseGroups(const std::string &text) {
    return parseList<GroupModel, Group, GroupModelMapper>(text, "groups");
}

QCoro::Task<Result<QList<Faculty>>> ScheduleRepositoryImpl::getFaculties() {
    auto task = cacheFirstList<Faculty>(ListSource{m_api, std::nullopt}, m_storage, kFacultiesKey, &parseFaculties,
                                        QStringLiteral("getFaculties error: "),
                                        QStringLiteral("Нет подключения к интернету для загрузки факультетов"),
                                        QStringLiteral("Ошибка загрузки факультетов"));
    co_return co_await std::move(task);
}

// Each faculty has its own entry: for a faculty named X the key is cache_groups_X, so renewing one
// list leaves the others alone.
QCoro::Task<Result<QList<Group>>> ScheduleRepositoryImpl::getGroups(QString facultyName) {
    auto task = cacheFirstList<Group>(ListSource{m_api, facultyName}, m_storage, kGroupsKeyPrefix + facultyName,
                                      &parseGroups, QStringLiteral("getGroups error: "),
                                      QStringLiteral("Нет подключения к интернету для загрузки групп"),
                                      QStringLiteral("Ошибка загрузки групп"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<core::Unit>> ScheduleRepositoryImpl::syncWeeklySchedule(QString facultyName, QString groupName,
                                                                           qint64 weekOffset, bool skipRetry) {
    const QString key = repo::groupWeekKey(facultyName, groupName, weekOffset);
    // Everything is captured by value, the service included, and not this: the function is no
    // coroutine and returns the task at once, so its parameters may be gone when the callable
    // runs.
    auto fetch = [api = m_api, facultyName, groupName, weekOffset, skipRetry] {
        return api->getWeek(facultyName, groupName, weekOffset, skipRetry);
    };
    return week_cache::sync(std::move(fetch), m_storage, key, kWeekFailure, kLogger);
}

// Takes no service, only the storage. The offset is passed beside the key because the key is just
// text, and the reader needs the number itself.
QCoro::Task<Result<ScheduleWeek>> ScheduleRepositoryImpl::getWeekSchedule(QString facultyName, QString groupName,
                                                                          qint64 weekOffset) {
    return week_cache::read(m_storage, repo::groupWeekKey(facultyName, groupName, weekOffset), weekOffset, kWeekFailure,
                            kLogger);
}

// Follows the stored text of one week and makes no request itself. A week that is not stored and a
// text that is no JSON object both arrive as a CacheFailure value in the stream, and the damaged
// text is left in place, unlike in the list reads.
core::Stream<Result<ScheduleWeek>> ScheduleRepositoryImpl::watchWeeklySchedule(QString facultyName, QString groupName,
                                                                               qint64 weekOffset) {
    return core::sql::mapStream<Result<ScheduleWeek>>(
        m_storage->watchSchedule(repo::groupWeekKey(facultyName, groupName, weekOffset)),
        [weekOffset](const std::optional<QString> &text) -> Result<ScheduleWeek> {
            if (!text)
                return Left(core::CacheFailure(week_cache::kNotCached));
            std::optional<Json> parsed = core::json::parseWithin(text->toStdString());
            if (!parsed || !parsed->is_object())
                return Left(core::CacheFailure(QStringLiteral("Данные кэша повреждены")));
            // An object that is no week throws: an error event, and the stream stays open.
            return Right(week_cache::weekOf(*parsed, weekOffset));
        });
}

} // namespace pylo::hub
