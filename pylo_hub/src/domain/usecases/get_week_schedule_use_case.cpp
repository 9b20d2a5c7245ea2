/*
 * Resolves the work mode from the settings, fetches, syncs or watches the matching group's or
 * teacher's week, and fills in teacher names and photos from the teacher list. The mode comes
 * first in each of these paths, and a failure there ends the call before a week is asked for. A
 * watch keeps its state in one shared object: the repository's callbacks append to a queue, and a
 * single pump coroutine enriches and emits the items in order. It ends when its listeners leave,
 * when the mode cannot be resolved, or when the repository's stream is done and the queue is
 * drained.
 */
#include "domain/usecases/get_week_schedule_use_case.h"

#include <array>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include <QSet>
#include <QTimer>

#include "domain/usecases/teacher_lookup.h"
#include "utils/detach.h"

namespace pylo::hub {

using core::Left;
using core::Result;
using core::Right;

namespace {

// With `teacher` set, just `teacherName` is filled; otherwise `faculty` and `group` are.
// resolveWorkMode builds it after checking that the names its mode needs are non-empty, so callers
// need not check again.
struct WorkMode {
    bool teacher = false;
    QString faculty;
    QString group;
    QString teacherName;
};

using Source = GetWeekScheduleUseCase::SettingsSource;

// Pointer and key are taken by value: the coroutine can stay suspended after the caller's
// arguments are gone, and its frame needs its own copies.
QCoro::Task<Result<std::optional<QString>>> readSetting(std::shared_ptr<SettingsRepository> settings, QString key,
                                                        Source source) {
    if (source == Source::stored)
        co_return co_await settings->getStoredSetting(std::move(key));
    co_return co_await settings->getSetting(std::move(key));
}

// Folds a failed read into an absent value, so a faculty, group or teacher name that could not be
// read is reported as a misconfigured mode, without the failure's own message.
QCoro::Task<std::optional<QString>> settingOrNone(std::shared_ptr<SettingsRepository> settings, QString key, Source source) {
    const Result<std::optional<QString>> value = co_await readSetting(std::move(settings), std::move(key), source);
    if (value.isLeft())
        co_return std::nullopt;
    co_return value.rightValue();
}

// The server's settings are asked one after the other, only those the mode needs (a request
// each); this computer's are read all at once, since each answer comes back through an event loop
// that at start is busy building the window. A read the mode does not need is detached.
QCoro::Task<Result<WorkMode>> resolveWorkMode(std::shared_ptr<SettingsRepository> settings,
                                              Source source = Source::followed) {
    // The order matters: the calls below ask by index, 0 for the faculty, 1 for the group and 2
    // for the teacher.
    const std::array<QString, 3> keys{QStringLiteral("faculty_name"), QStringLiteral("group_name"),
                                      QStringLiteral("teacher_name")};
    // Stays empty for followed settings, which is how `setting` knows that it must start the read
    // itself.
    std::vector<core::StartedAhead<std::optional<QString>>> ahead;
    if (source == Source::stored)
        for (const QString &key : keys)
            ahead.emplace_back(settingOrNone(settings, key, source), weekLog());
    // Takes a started read out of `ahead`, so an index may be asked for once at most; the branches
    // below keep to that.
    const auto setting = [&](std::size_t index) {
        return ahead.empty() ? settingOrNone(settings, keys[index], source) : ahead[index].take();
    };
    // Read after the three names were started, so for stored settings all four reads overlap.
    // Unlike the names, a failure here is passed on as it is.
    const Result<std::optional<QString>> mode = co_await readSetting(settings, QStringLiteral("work_mode"), source);
    if (mode.isLeft())
        co_return Left(mode.leftValue());
    const std::optional<QString> &value = mode.rightValue();
    // An absent mode compares unequal to either string and falls through to the last return.
    if (value == QStringLiteral("student")) {
        const std::optional<QString> faculty = co_await setting(0);
        const std::optional<QString> group = co_await setting(1);
        if (!faculty || faculty->isEmpty() || !group || group->isEmpty())
            co_return Left(core::ServerFailure(GetWeekScheduleUseCase::kStudentMisconfigured));
        co_return Right(WorkMode{false, *faculty, *group, QString()});
    }
    if (value == QStringLiteral("teacher")) {
        const std::optional<QString> name = co_await setting(2);
        if (!name || name->isEmpty())
            co_return Left(core::ServerFailure(GetWeekScheduleUseCase::kTeacherMisconfigured));
        co_return Right(WorkMode{true, QString(), QString(), *name});
    }
    // Reached for an absent or unknown mode. The failure type differs from the misconfigured cases
    // above, so a caller can tell them apart.
    co_return Left(core::AuthFailure(GetWeekScheduleUseCase::kNotConfigured));
}

// Takes the list as a task that is already running, which lets get() start it before the week is
// known. A list that fails or is empty is no error: the week passes through unchanged.
QCoro::Task<ScheduleWeek> enrichFrom(QCoro::Task<Result<QList<TeacherInfo>>> teacherList, ScheduleWeek week) {
    const Result<QList<TeacherInfo>> list = co_await std::move(teacherList);
    if (list.isLeft() || list.rightValue().isEmpty())
        co_return week;
    co_return GetWeekScheduleUseCase::enrichWeek(week, list.rightValue());
}

// Asks the repository for the list at each call, so every successful week in a watch costs one
// getTeachers().
QCoro::Task<ScheduleWeek> enrichFromTeacherList(std::shared_ptr<TeacherRepository> teachers, ScheduleWeek week) {
    return enrichFrom(teachers->getTeachers(), std::move(week));
}

// One open watch: the repository's values wait in `queue` and are mapped one at a time.
struct WatchState {
    GetWeekScheduleUseCase::Deps deps;
    qint64 weekOffset = 0;
    core::StreamController<Result<ScheduleWeek>> out{true};
    core::Subscription upstream;
    // Values and exceptions share one queue so that an error keeps its place among the weeks.
    std::deque<std::variant<Result<ScheduleWeek>, std::exception_ptr>> queue;
    // True while a pump runs. The callbacks start one just when this is false, so two never drain
    // the queue together and weeks cannot overtake each other.
    bool pumping = false;
    // Set when the repository's stream ends; a running pump then finishes the watch after its last
    // item.
    bool upstreamDone = false;
    bool everListened = false;

    // Once every listener has gone, the watch lets go of the repository's stream.
    bool abandoned() {
        // Having no listener yet does not count as abandoned: the result is true once a listener
        // was seen by an earlier call and none is left now.
        if (out.hasListeners()) {
            everListened = true;
            return false;
        }
        return everListened;
    }
    void finish() {
        out.close();
        upstream.cancel();
        // A pump suspended in an enrichment finds nothing more to take afterwards, so its loop
        // ends with the current item.
        queue.clear();
    }
};

// Holds the state by value, which keeps it alive across each suspension even if the subscription
// is dropped meanwhile.
QCoro::Task<void> pump(std::shared_ptr<WatchState> state) {
    // Set before the first suspension, so a value arriving while an enrichment waits is queued and
    // starts no second pump.
    state->pumping = true;
    while (!state->queue.empty()) {
        // Moved out and popped before any await: while this coroutine is suspended, callbacks may
        // append to the queue and finish() may clear it.
        auto item = std::move(state->queue.front());
        state->queue.pop_front();
        if (auto *error = std::get_if<std::exception_ptr>(&item)) {
            state->out.addError(*error);
            continue;
        }
        const Result<ScheduleWeek> &value = std::get<Result<ScheduleWeek>>(item);
        if (value.isLeft()) {
            state->out.add(Left(value.leftValue()));
            continue;
        }
        // An exception from one week is kept here and emitted as an error event; the loop then
        // goes on to the next item.
        std::exception_ptr failure;
        try {
            ScheduleWeek enriched = co_await enrichFromTeacherList(state->deps.teachers, value.rightValue());
            state->out.add(Right(std::move(enriched)));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            state->out.addError(failure);
    }
    // Cleared before the end check. If the stream ended while items were waiting, its done
    // callback left the closing to this point.
    state->pumping = false;
    if (state->upstreamDone)
        state->finish();
}

QCoro::Task<void> startWatch(std::shared_ptr<WatchState> state) {
    // Left before it began (a quick week step): nothing to resolve, nothing to watch.
    if (state->out.isClosed())
        co_return;
    // A placeholder: resolveWorkMode either replaces it or throws, and the exception path returns
    // before it is read.
    Result<WorkMode> mode = Left(core::AuthFailure(GetWeekScheduleUseCase::kNotConfigured));
    std::exception_ptr failure;
    try {
        mode = co_await resolveWorkMode(state->deps.settings);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked again because the listeners can leave while the settings are read. Subscribing now
    // would come after finish() had already run its cancel.
    if (state->out.isClosed())
        co_return;
    if (failure) {
        state->out.addError(failure);
        state->finish();
        co_return;
    }
    if (mode.isLeft()) {
        // A mode failure travels as an ordinary value, while an exception above travels as an
        // error event; both then end the watch.
        state->out.add(Left(mode.leftValue()));
        state->finish();
        co_return;
    }
    const WorkMode &m = mode.rightValue();
    core::Stream<Result<ScheduleWeek>> source =
        m.teacher ? state->deps.teachers->watchTeacherWeeklySchedule(m.teacherName, state->weekOffset)
                  : state->deps.schedule->watchWeeklySchedule(m.faculty, m.group, state->weekOffset);
    // The listeners keep the state alive for as long as the repository's stream runs.
    state->upstream = source.listen(
        [state](const Result<ScheduleWeek> &value) {
            if (state->abandoned()) {
                state->finish();
                return;
            }
            // Queued before the pump is started, since the pump runs at once and would otherwise
            // find nothing. A pump already running picks the value up on its next turn.
            state->queue.emplace_back(value);
            if (!state->pumping)
                core::detach(pump(state), weekLog());
        },
        [state](std::exception_ptr error) {
            state->queue.emplace_back(error);
            if (!state->pumping)
                core::detach(pump(state), weekLog());
        },
        [state] {
            // With no pump running the queue is already drained, so the watch can end here;
            // otherwise the pump does it.
            state->upstreamDone = true;
            if (!state->pumping)
                state->finish();
        });
}

} // namespace

GetWeekScheduleUseCase::GetWeekScheduleUseCase(std::shared_ptr<ScheduleRepository> schedule,
                                               std::shared_ptr<TeacherRepository> teachers,
                                               std::shared_ptr<SettingsRepository> settings)
    : m_deps{std::move(schedule), std::move(teachers), std::move(settings)} {}

QCoro::Task<Result<ScheduleWeek>> GetWeekScheduleUseCase::get(qint64 weekOffset, SettingsSource source) {
    // A copy in the coroutine frame keeps the repositories alive even if this object is destroyed
    // while a call is suspended.
    const Deps deps = m_deps;
    const Result<WorkMode> mode = co_await resolveWorkMode(deps.settings, source);
    if (mode.isLeft())
        co_return Left(mode.leftValue());
    const WorkMode &m = mode.rightValue();
    // A start's first week reads the teacher list beside the week: both are on this computer.
    std::optional<QCoro::Task<Result<QList<TeacherInfo>>>> teacherList;
    // For followed settings the list is requested further down, after the week has succeeded, so a
    // failed week costs no list request.
    if (source == SettingsSource::stored)
        teacherList.emplace(deps.teachers->getTeachers());
    // A placeholder that both branches overwrite.
    Result<ScheduleWeek> week = Left(core::CacheFailure(QString()));
    if (m.teacher) {
        week = co_await deps.teachers->getTeacherSchedule(m.teacherName, weekOffset);
    } else {
        week = co_await deps.schedule->getWeekSchedule(m.faculty, m.group, weekOffset);
    }
    if (week.isLeft())
        co_return week;
    QCoro::Task<Result<QList<TeacherInfo>>> teachers = teacherList ? std::move(*teacherList) : deps.teachers->getTeachers();
    ScheduleWeek enriched = co_await enrichFrom(std::move(teachers), week.rightValue());
    co_return Right(std::move(enriched));
}

QCoro::Task<Result<core::Unit>> GetWeekScheduleUseCase::sync(qint64 weekOffset) { return syncInternal(weekOffset, false); }

// Differs from sync() in one argument, skipRetry, which goes through to the repository.
QCoro::Task<Result<core::Unit>> GetWeekScheduleUseCase::syncQuiet(qint64 weekOffset) {
    return syncInternal(weekOffset, true);
}

// Uses the followed settings and returns success or failure without the week itself, which is read
// through get() or watch().
QCoro::Task<Result<core::Unit>> GetWeekScheduleUseCase::syncInternal(qint64 weekOffset, bool skipRetry) {
    const Deps deps = m_deps;
    const Result<WorkMode> mode = co_await resolveWorkMode(deps.settings);
    if (mode.isLeft())
        co_return Left(mode.leftValue());
    const WorkMode &m = mode.rightValue();
    if (m.teacher) {
        co_return co_await deps.teachers->syncTeacherWeeklySchedule(m.teacherName, weekOffset, skipRetry);
    }
    co_return co_await deps.schedule->syncWeeklySchedule(m.faculty, m.group, weekOffset, skipRetry);
}

core::Stream<Result<ScheduleWeek>> GetWeekScheduleUseCase::watch(qint64 weekOffset) {
    auto state = std::make_shared<WatchState>();
    state->deps = m_deps;
    state->weekOffset = weekOffset;
    core::Stream<Result<ScheduleWeek>> stream = state->out.stream();
    // A listener that leaves before the first value (a quick week step) ends the watch too:
    // otherwise it would stay subscribed for the session, mapping every later cache write and
    // fetching the teacher list for it.
    const std::weak_ptr<WatchState> weak = state;
    // The callback is stored inside the state's own controller, so a strong pointer here would
    // make the state keep itself alive.
    state->out.setOnIdle([weak] {
        if (const auto alive = weak.lock())
            alive->finish();
    });
    // From the event loop, so that the caller listens before even an immediate answer comes.
    QTimer::singleShot(0, [state] { core::detach(startWatch(state), weekLog()); });
    return stream;
}

// Works in three passes: collect the keys of the week's lessons, index the cards that answer to
// them, then rebuild the week. The input is left untouched.
ScheduleWeek GetWeekScheduleUseCase::enrichWeek(const ScheduleWeek &week, const QList<TeacherInfo> &teachers) {
    if (teachers.isEmpty())
        return week;
    // Only the keys the week's lessons can ask for enter the index, so a long list costs one
    // key computation per card and no copies of cards nobody teaches this week.
    QSet<QString> wanted;
    for (const ScheduleDay &day : week.days) {
        for (const Lesson &lesson : day.lessons) {
            for (const QString &key :
                 {normalizeTeacherLookupKey(lesson.teacher), normalizeTeacherLookupKey(lesson.teacherDisplayName)})
                if (!key.isEmpty())
                    wanted.insert(key);
        }
    }
    if (wanted.isEmpty())
        return week;
    TeacherIndex index;
    for (const TeacherInfo &teacher : teachers) {
        for (const QString &key : teacherInfoLookupKeys(teacher)) {
            if (!key.isEmpty() && wanted.contains(key))
                index.insert(key, teacher); // a later card with the same key wins
        }
    }
    // Days and week are rebuilt field by field, so a field added to either type has to be carried
    // over here too.
    ScheduleWeek out;
    out.weekStart = week.weekStart;
    out.days.reserve(week.days.size());
    for (const ScheduleDay &day : week.days) {
        ScheduleDay copy{day.date, day.dayName, {}};
        copy.lessons.reserve(day.lessons.size());
        for (const Lesson &lesson : day.lessons) {
            const std::optional<TeacherInfo> card = findTeacherInfoForLesson(index, lesson);
            if (!card) {
                copy.lessons.append(lesson);
                continue;
            }
            // Each field falls back on its own: a card with a full name but no photo replaces the
            // name and leaves the lesson's photo.
            copy.lessons.append(lesson.copyWith(card->fullName ? card->fullName : lesson.teacherDisplayName,
                                                card->photoUrl ? card->photoUrl : lesson.teacherPhotoUrl));
        }
        out.days.append(std::move(copy));
    }
    return out;
}

} // namespace pylo::hub
