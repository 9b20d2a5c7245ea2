/*
 * Turns the schedule tab's events into the states its views show. A week step moves the target
 * week, shows what memory holds and hands over to a load; the load chooses the day, reads the
 * settings and the stored week, and then starts the sync and the watch. Settings and connectivity
 * notices arrive through subscriptions and become events as well. The target offset, the week
 * cache and the placeholder marks are shared by all of these, so a handler must read them again
 * after every wait.
 */
#include "presentation/schedule/bloc/schedule_bloc.h"

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_repository.h"
#include "core/analytics/usage_recording.h"
#include "core/utils/russian_calendar.h"
#include "data/datasources/local/local_storage_contract.h"
#include "di/service_locator.h"
#include "error/exceptions.h"
#include "network/network_info.h"
#include "platform/log_channels.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "utils/app_clock.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

namespace pylo::hub {

namespace ev = analytics::event;
namespace pr = analytics::prop;

namespace {

// The load reads these three keys and the constructor watches the same three; a key missing from
// the watch would change without causing a reload.
const QString kWorkModeKey = QStringLiteral("work_mode");
const QString kGroupNameKey = QStringLiteral("group_name");
const QString kTeacherNameKey = QStringLiteral("teacher_name");

// Cuts off the rest below a microsecond: 1,999 ns gives 1.
std::chrono::microseconds elapsed(const QElapsedTimer &stopwatch) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(stopwatch.nsecsElapsed()));
}

// A newly built shown week: it starts without a sync error.
ScheduleLoaded shownWeek(ScheduleWeek week, int day, bool isSyncing, bool isPlaceholder, qint64 offset, bool isTeacher,
                         bool isOffline, bool showRestoredBanner) {
    ScheduleLoaded loaded;
    loaded.week = std::move(week);
    loaded.activeDayIndex = day;
    loaded.isSyncing = isSyncing;
    loaded.isPlaceholder = isPlaceholder;
    loaded.weekOffset = offset;
    loaded.isTeacher = isTeacher;
    loaded.isOffline = isOffline;
    loaded.showRestoredBanner = showRestoredBanner;
    return loaded;
}

QCoro::Task<> reportConnectivity(ScheduleBloc *self, std::shared_ptr<core::NetworkInfo> networkInfo) {
    // Held across the wait below, so that the bloc still exists when the answer comes.
    const auto bloc = core::keepAlive(self);
    const bool online = co_await networkInfo->isOnline();
    // Being alive is not enough: the bloc may have been closed during the wait, and then takes no
    // more events.
    if (!bloc->isClosed())
        bloc->add(ConnectivityChanged{online});
}

} // namespace

ScheduleBloc::ScheduleBloc(std::shared_ptr<GetWeekScheduleUseCase> getWeek, std::shared_ptr<LocalStorageContract> storage,
                           std::shared_ptr<core::AppClock> clock, std::shared_ptr<core::NetworkInfo> networkInfo)
    : Bloc(ScheduleInitial{}), m_getWeek(std::move(getWeek)), m_storage(std::move(storage)), m_clock(std::move(clock)),
      m_networkInfo(std::move(networkInfo)) {
    on<LoadWeek>(&ScheduleBloc::_onLoadWeek);
    on<ChangeDay>(&ScheduleBloc::_onChangeDay);
    on<ChangeWeekOffset>(&ScheduleBloc::_onChangeWeekOffset);
    on<RefreshSchedule>(&ScheduleBloc::_onRefreshSchedule);
    on<ScheduleUpdated>(&ScheduleBloc::_onScheduleUpdated);
    on<ScheduleSyncCompleted>(&ScheduleBloc::_onScheduleSyncCompleted);
    on<ScheduleSyncFailed>(&ScheduleBloc::_onScheduleSyncFailed);
    on<ConnectivityChanged>(&ScheduleBloc::_onConnectivityChanged);
    on<HideRestoredBanner>(&ScheduleBloc::_onHideRestoredBanner);

    m_restoredBannerTimer.setSingleShot(true);
    m_restoredBannerTimer.setInterval(kRestoredBannerDuration);
    // Goes through an event, so that the banner is taken down by a handler like every other state
    // change.
    connect(&m_restoredBannerTimer, &QTimer::timeout, this, [this] {
        if (!isClosed())
            add(HideRestoredBanner{});
    });

    // From the event loop: only a built bloc is owned by its shared_ptr and can be kept alive.
    QMetaObject::invokeMethod(
        this, [this] { core::detach(reportConnectivity(this, m_networkInfo), weekLog()); }, Qt::QueuedConnection);
    // Listeners remove consecutive repeats themselves.
    auto last = std::make_shared<std::optional<bool>>();
    // The last value is shared with the listener and starts empty, which equals neither true nor
    // false, so the first notice passes. The notices true, true, false give two events.
    m_connectivitySubscription = m_networkInfo->onStatusChanged().listen([this, last](const bool &online) {
        if (*last == online)
            return;
        *last = online;
        if (!isClosed())
            add(ConnectivityChanged{online});
    });
    // The listener holds a bare `this`; onClosing must cancel the subscription before the bloc
    // goes away.
    m_settingsSubscription = m_storage->watchSettings({kWorkModeKey, kGroupNameKey, kTeacherNameKey})
                                 .listen([this](const QMap<QString, QString> &values) { _onSettingsChanged(values); });
}

// A day step needs no data layer, so it works here too.
ScheduleBloc::ScheduleBloc(Inert) : Bloc(ScheduleInitial{}) {
    // The use case, storage, clock and network pointers stay null in this constructor, so a
    // handler registered here must not touch them.
    on<ChangeDay>(&ScheduleBloc::_onChangeDay);
    on<ScheduleEvent>(&ScheduleBloc::_onInert);
}

ScheduleBloc::~ScheduleBloc() = default;

// Ends the sources that could still call into the bloc: the three subscriptions and the banner
// timer.
void ScheduleBloc::onClosing() {
    m_weekSubscription.cancel();
    m_settingsSubscription.cancel();
    m_connectivitySubscription.cancel();
    m_restoredBannerTimer.stop();
}

// Without a shown week the answer is 0, the Monday.
int ScheduleBloc::activeDayIndex() const {
    if (const auto *loaded = std::get_if<ScheduleLoaded>(&state()))
        return loaded->activeDayIndex;
    return 0;
}

// False during ScheduleLoading as well: it tells of a sync behind a week that is already shown.
bool ScheduleBloc::isSyncing() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&state());
    return loaded && loaded->isSyncing;
}

bool ScheduleBloc::isPlaceholder() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&state());
    return loaded && loaded->isPlaceholder;
}

// Empty both when no week is shown and when the shown week has no error.
QString ScheduleBloc::syncError() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&state());
    return loaded ? loaded->syncError.value_or(QString()) : QString();
}

QString ScheduleBloc::errorMessage() const {
    const auto *error = std::get_if<ScheduleError>(&state());
    return error ? error->message : QString();
}

// QDate counts from Monday as 1 to Sunday as 7, while day indexes start at 0.
int ScheduleBloc::_weekday() const { return m_clock->now().date().dayOfWeek(); }

int ScheduleBloc::_todayIndex() const {
    const int weekday = _weekday();
    return weekday == 7 ? 6 : weekday - 1;
}

QCoro::Task<> ScheduleBloc::_onInert(ScheduleEvent, core::Emitter<ScheduleState>) { co_return; }

QCoro::Task<> ScheduleBloc::_onLoadWeek(LoadWeek event, core::Emitter<ScheduleState> emitter) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    // A newer week step has replaced this one.
    if (event.isNavigation && event.weekOffset != m_targetWeekOffset)
        co_return;

    // Starts as the requested week but may move on by one under the Sunday rule, so everything
    // below uses this value and not the event's.
    qint64 offset = event.weekOffset;
    int day = 0;
    // The exchange runs for navigation too, so a week step that comes first uses up the first-load
    // rule.
    const bool firstLoad = std::exchange(m_firstLoadPending, false) && !event.isNavigation;
    // On a Wednesday (weekday 3) this gives week 0, day 2; on a Sunday it gives week 1, day 0.
    if (offset == 0 && firstLoad) {
        // A Sunday opens the Monday of the next week.
        if (_weekday() == 7)
            offset = 1;
        else
            day = _weekday() - 1;
    } else if (!event.isNavigation) {
        // A retry, a refresh, a settings change or a reconnection keeps what is on screen.
        const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state());
        // The day is kept only if the same week is on screen. Otherwise the current week opens on
        // today and any other week on its Monday.
        if (shown && shown->weekOffset == offset)
            day = shown->activeDayIndex;
        else
            day = offset == 0 ? _todayIndex() : 0;
    } else if (offset == 0) {
        day = _todayIndex();
    }
    // Set before the first co_await, so loads for another week that are still waiting find a
    // mismatch and stop.
    m_targetWeekOffset = offset;
    m_targetDay = day;

    {
        const ScheduleCommon current = commonOf(emitter.state());
        const auto held = m_weekCache.find(offset);
        // A week in memory shows before any setting is read, under the role of the current state;
        // if the stored work mode says otherwise, the role is put right further down.
        if (held != m_weekCache.end()) {
            ScheduleLoaded loaded = shownWeek(held->second, day, true, isPlaceholderWeek(offset), offset, current.isTeacher,
                                              current.isOffline, current.showRestoredBanner);
            // Copied first, because the next line moves `loaded` away and the tracking still needs
            // the week.
            const ScheduleWeek week = loaded.week;
            emitter(std::move(loaded));
            _trackScheduleLoaded(current.isTeacher, "cache", week, offset, elapsed(stopwatch));
        } else {
            emitter(ScheduleLoading{offset, current.isTeacher, current.isOffline, current.showRestoredBanner});
        }
    }

    // Reads the live target, so it has to be asked again after each co_await. If the user steps
    // from week 0 to week 1 during a wait, this load holds 0, the target is 1, and the load ends
    // without touching the state.
    const auto stale = [&] { return !emitter.isActive() || m_targetWeekOffset != offset; };

    // Asked together, and with the stored week (read from the settings this computer stored,
    // like the choice below; the server's, a request each, decide the sync and the watch that
    // follow): each answer comes back through the event loop, which at start is busy building the
    // frame. A week read for nothing (no work mode stored, or a newer load came) is detached.
    std::optional<core::StartedAhead<core::Result<ScheduleWeek>>> storedRead;
    if (!holdsWeek(offset))
        storedRead.emplace(m_getWeek->get(offset, GetWeekScheduleUseCase::SettingsSource::stored), weekLog());
    QCoro::Task<std::optional<QString>> workModeRead = m_storage->getSetting(kWorkModeKey);
    QCoro::Task<std::optional<QString>> groupNameRead = m_storage->getSetting(kGroupNameKey);
    QCoro::Task<std::optional<QString>> teacherNameRead = m_storage->getSetting(kTeacherNameKey);
    // QCoro tasks start when they are created, so all three reads are already under way and are
    // only collected here, in order.
    const std::optional<QString> workMode = co_await std::move(workModeRead);
    const std::optional<QString> groupName = co_await std::move(groupNameRead);
    const std::optional<QString> teacherName = co_await std::move(teacherNameRead);
    if (stale())
        co_return;
    // Also the values _onSettingsChanged compares with: a later notice that carries the same three
    // causes no second load.
    m_workMode = workMode;
    m_groupName = groupName;
    m_teacherName = teacherName;

    // The local settings store alone decides: the work-mode choice stores these there.
    if (!workMode) {
        // Without a work mode there is no timetable to follow, so the old watch must not bring a
        // week back over this state.
        m_weekSubscription.cancel();
        const ScheduleCommon current = commonOf(emitter.state());
        emitter(ScheduleUnconfigured{offset, false, current.isOffline, current.showRestoredBanner});
        co_return;
    }
    // Any stored value other than "teacher" counts as a student.
    const bool isTeacher = *workMode == QLatin1String("teacher");

    if (!holdsWeek(offset)) {
        // Needed when the week was in memory at the first check but the cache was emptied during
        // the settings reads, by a refresh for example.
        if (!storedRead)
            storedRead.emplace(m_getWeek->get(offset, GetWeekScheduleUseCase::SettingsSource::stored), weekLog());
        const core::Result<ScheduleWeek> stored = co_await storedRead->take();
        if (stale())
            co_return;
        // A stored week shows at once: the connection is asked only when there is none, since its
        // first check waits for the server.
        bool online = true;
        if (stored.isLeft()) {
            online = co_await m_networkInfo->isOnline();
            if (stale())
                co_return;
        }
        // Read again after the waits, since the offline flag and the banner may have changed
        // meanwhile.
        const ScheduleCommon current = commonOf(emitter.state());
        if (stored.isRight()) {
            m_weekCache[offset] = stored.rightValue();
            // A real week replaces a placeholder of the same offset, so its mark has to go with
            // it.
            m_placeholderWeeks.erase(offset);
            ScheduleLoaded loaded = shownWeek(stored.rightValue(), day, true, false, offset, isTeacher, current.isOffline,
                                              current.showRestoredBanner);
            emitter(std::move(loaded));
            _trackScheduleLoaded(isTeacher, "cache", stored.rightValue(), offset, elapsed(stopwatch));
        } else if (online && !current.isOffline) {
            // Nothing stored yet: the loading state stays until the watch or the sync decides.
            if (current.isTeacher != isTeacher)
                emitter(ScheduleLoading{offset, isTeacher, false, current.showRestoredBanner});
        } else {
            // Kept in memory and marked, so that stepping back to this week shows it at once and
            // still as a placeholder. It is shown as offline and not syncing, because no answer is
            // on its way.
            const ScheduleWeek placeholder = buildEmptyWeek(m_clock->now().date(), offset);
            m_weekCache[offset] = placeholder;
            m_placeholderWeeks.insert(offset);
            ScheduleLoaded loaded =
                shownWeek(placeholder, day, false, true, offset, isTeacher, true, current.showRestoredBanner);
            emitter(std::move(loaded));
            _trackScheduleLoaded(isTeacher, "cache", placeholder, offset, elapsed(stopwatch));
            recordUsageNow(ev::scheduleOfflineFallback, core::Json{{pr::pairCount, 0}});
        }
    } else if (const ScheduleCommon current = commonOf(emitter.state()); current.isTeacher != isTeacher) {
        // The week was held but shown under the other role. No wait lies between the check and
        // this access, so the entry is still there.
        ScheduleLoaded loaded = shownWeek(m_weekCache.at(offset), day, true, isPlaceholderWeek(offset), offset, isTeacher,
                                          current.isOffline, current.showRestoredBanner);
        emitter(std::move(loaded));
    }

    // Cancelled before the wait, so that the previous watch is silent while the connection is
    // checked.
    m_weekSubscription.cancel();
    const bool online = co_await m_networkInfo->isOnline();
    if (stale())
        co_return;
    if (online) {
        _startSync(offset);
    } else {
        m_wasOffline = true;
        // Changes the flags on the state as it is now, so a day chosen during the wait is kept.
        if (const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state()))
            emitter(shown->copyWith({.isOffline = true, .isSyncing = false, .showRestoredBanner = false}));
    }
    // Set up offline too, so that a change to the stored week can still arrive.
    _watchWeek(offset);
}

QCoro::Task<> ScheduleBloc::_onRefreshSchedule(RefreshSchedule, core::Emitter<ScheduleState> emitter) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Taken before the wait and before the cache is emptied, since afterwards the answer would be
    // lost. A held placeholder counts as well.
    const bool hadCachedData = holdsWeek(m_targetWeekOffset);
    const bool online = co_await m_networkInfo->isOnline();
    if (!emitter.isActive())
        co_return;
    // The state still says offline although the check says otherwise, so the change is announced
    // as a connectivity notice would be.
    if (online && commonOf(emitter.state()).isOffline)
        add(ConnectivityChanged{true});
    _dropPlaceholders();
    // Only what is held in memory goes: the stored weeks of every group and teacher stay until
    // fresh ones replace them, so a refresh that fails leaves the offline copy intact.
    if (std::holds_alternative<ScheduleLoaded>(emitter.state())) {
        // Emptied first, or the load would find the week in memory and skip the stored read. The
        // load is no navigation, so it keeps the selected day.
        m_weekCache.clear();
        add(LoadWeek{m_targetWeekOffset, false});
    }
    // The reload is not awaited here; the time covers the connection check and the handover.
    recordUsageTimingNow(ev::schedulePullRefresh, elapsed(stopwatch), core::Json{{pr::hadCachedData, hadCachedData}});
}

QCoro::Task<> ScheduleBloc::_onChangeWeekOffset(ChangeWeekOffset event, core::Emitter<ScheduleState> emitter) {
    // Added to the target and not to the week on screen, so quick steps add up: two steps of +1
    // from week 0 lead to 2, and a load for week 1 that starts after the second step returns at
    // once.
    m_targetWeekOffset += event.delta;
    const qint64 target = m_targetWeekOffset;
    m_targetDay = target == 0 ? _todayIndex() : 0;
    const ScheduleCommon current = commonOf(emitter.state());
    const auto held = m_weekCache.find(target);
    // Shown here already, without waiting for the load, which repeats it and then goes on to the
    // settings and the sync.
    if (held != m_weekCache.end()) {
        ScheduleLoaded loaded = shownWeek(held->second, m_targetDay, true, isPlaceholderWeek(target), target,
                                          current.isTeacher, current.isOffline, current.showRestoredBanner);
        emitter(std::move(loaded));
    } else {
        emitter(ScheduleLoading{target, current.isTeacher, current.isOffline, current.showRestoredBanner});
    }
    // A delta below 1 is recorded as "prev", one of 1 or more as "next".
    recordUsageNow(ev::scheduleWeekChanged,
                   core::Json{{pr::direction, event.delta < 1 ? "prev" : "next"}, {pr::targetWeekOffset, target}});
    add(LoadWeek{target, true});
    co_return;
}

QCoro::Task<> ScheduleBloc::_onChangeDay(ChangeDay event, core::Emitter<ScheduleState> emitter) {
    const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state());
    if (!shown)
        co_return;
    // Worked out before the new state is emitted, because `shown` points into the old one.
    // Choosing the day already shown counts as "tap".
    const char *direction = event.index > shown->activeDayIndex   ? "next"
                            : event.index < shown->activeDayIndex ? "prev"
                                                                  : "tap";
    emitter(shown->copyWith({.activeDayIndex = event.index}));
    recordUsageNow(ev::scheduleDayChanged, core::Json{{pr::direction, direction}});
    co_return;
}

void ScheduleBloc::_onSettingsChanged(const QMap<QString, QString> &values) {
    if (isClosed())
        return;
    // A missing key gives no value, which differs from a stored empty string.
    const auto valueOf = [&values](const QString &key) -> std::optional<QString> {
        const auto it = values.constFind(key);
        return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    const auto workMode = valueOf(kWorkModeKey);
    const auto groupName = valueOf(kGroupNameKey);
    const auto teacherName = valueOf(kTeacherNameKey);
    // The first notice only sets the values to compare with; without this every start would empty
    // the cache and load twice.
    if (std::exchange(m_isFirstSettingsEvent, false)) {
        m_workMode = workMode;
        m_groupName = groupName;
        m_teacherName = teacherName;
        return;
    }
    if (workMode == m_workMode && groupName == m_groupName && teacherName == m_teacherName)
        return;
    m_workMode = workMode;
    m_groupName = groupName;
    m_teacherName = teacherName;
    // Everything in memory belongs to the former group, teacher or role and must not show under
    // the new one.
    m_weekCache.clear();
    m_placeholderWeeks.clear();
    m_preloading.clear();
    ++m_preloadGeneration;
    core::detach(m_storage->invalidateScheduleCache(), weekLog());
    // Loads the same week again and, not being a navigation, keeps the selected day if that week
    // is on screen.
    add(LoadWeek{m_targetWeekOffset, false});
}

ScheduleWeek ScheduleBloc::buildEmptyWeek(const QDate &today, qint64 weekOffset) {
    // Goes back to the Monday of today's week, then moves by whole weeks: from a Wednesday (3) two
    // days back, and with offset -1 another seven. A Sunday (7) goes back six days and so belongs
    // to the week that is ending.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1)).addDays(7 * weekOffset);
    const QString format = QStringLiteral("dd.MM.yyyy");
    ScheduleWeek week;
    week.weekStart = monday.toString(format);
    // Indexes 0 to 5 stand for Monday to Saturday, while shortDayName is given 1 to 6.
    for (int i = 0; i < 6; ++i)
        week.days.append(ScheduleDay{monday.addDays(i).toString(format), shortDayName(i + 1), {}});
    return week;
}

int ScheduleBloc::countPairs(const ScheduleWeek &week) {
    int count = 0;
    for (const ScheduleDay &day : week.days)
        count += int(day.lessons.size());
    return count;
}

void ScheduleBloc::_trackScheduleLoaded(bool isTeacher, const char *source, const ScheduleWeek &week, qint64 offset,
                                        std::optional<std::chrono::microseconds> duration) {
    const int pairCount = countPairs(week);
    // A failure to take the mark is logged and goes no further, so it neither stops the load that
    // called this nor keeps the event below from being recorded.
    try {
        core::getIt().get<TtucTracker>()->markScheduleReady(pairCount, QString::fromLatin1(source));
    } catch (...) {
        qCDebug(weekLog()).noquote() << "schedule-ready mark not taken:" << core::textFormOf(std::current_exception());
    }
    core::Json props{{pr::source, source},
                     {pr::pairCount, pairCount},
                     {pr::weekOffset, offset},
                     {pr::role, isTeacher ? "teacher" : "student"}};
    if (duration)
        recordUsageTimingNow(ev::scheduleLoaded, *duration, std::move(props));
    else
        recordUsageNow(ev::scheduleLoaded, std::move(props));
    // Comes in addition to the loaded event, so an offline placeholder, which has no lessons, is
    // recorded as empty too.
    if (pairCount == 0)
        _trackScheduleEmptyState("no_pairs");
}

void ScheduleBloc::_trackScheduleEmptyState(const char *reason) {
    recordUsageNow(ev::scheduleEmptyState, core::Json{{pr::reason, reason}});
}

} // namespace pylo::hub
