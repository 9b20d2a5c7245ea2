#include "presentation/schedule/bloc/schedule_bloc.h"


#include "core/analytics/analytics_events.h"
#include "core/analytics/ttuc_tracker.h"
#include "core/utils/russian_calendar.h"
#include "data/datasources/local/local_storage_contract.h"
#include "di/service_locator.h"
#include "domain/repositories/analytics_repository.h"
#include "error/exceptions.h"
#include "network/network_info.h"
#include "platform/log_channels.h"
#include "presentation/shell/utils/usage_recording.h"
#include "utils/app_clock.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

namespace pylo::hub {

namespace ev = analytics::event;
namespace pr = analytics::prop;

namespace {

const QString kWorkModeKey = QStringLiteral("work_mode");
const QString kGroupNameKey = QStringLiteral("group_name");
const QString kTeacherNameKey = QStringLiteral("teacher_name");
const QString kLocalCacheFailure = QStringLiteral("Ошибка загрузки локального кэша");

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

// The network sync of one week, not awaited by the load that starts it: its answer comes back
// as an event, which is compared with the target again.
QCoro::Task<> syncAndReport(ScheduleBloc *self, std::shared_ptr<GetWeekScheduleUseCase> useCase, qint64 offset) {
    const auto bloc = core::keepAlive(self);
    const core::Result<core::Unit> result = co_await useCase->sync(offset);
    if (bloc->isClosed())
        co_return;
    if (result.isRight())
        bloc->add(ScheduleSyncCompleted{offset});
    else
        bloc->add(ScheduleSyncFailed{result.leftValue().message(), offset});
}

QCoro::Task<> reportConnectivity(ScheduleBloc *self, std::shared_ptr<core::NetworkInfo> networkInfo) {
    const auto bloc = core::keepAlive(self);
    const bool online = co_await networkInfo->isOnline();
    if (!bloc->isClosed())
        bloc->add(ConnectivityChanged{online});
}

const QStringList &workModeWords() {
    static const QStringList words{QStringLiteral("Режим работы"), QStringLiteral("режим работы"),
                                   QStringLiteral("не настроен"), QStringLiteral("настроен некорректно")};
    return words;
}

const QStringList &networkWords() {
    static const QStringList words{QStringLiteral("подключения"), QStringLiteral("интернета"), QStringLiteral("сеть"),
                                   QStringLiteral("Network"),     QStringLiteral("SocketException"),
                                   QStringLiteral("timeout")};
    return words;
}

bool containsAny(const QString &text, const QStringList &words) {
    for (const QString &w : words)
        if (text.contains(w, Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace

ScheduleBloc::ScheduleBloc(std::shared_ptr<GetWeekScheduleUseCase> getWeek, std::shared_ptr<LocalStorageContract> storage,
                           std::shared_ptr<core::AppClock> clock, std::shared_ptr<core::NetworkInfo> networkInfo)
    : Bloc(ScheduleInitial{}), _getWeek(std::move(getWeek)), _storage(std::move(storage)), _clock(std::move(clock)),
      _networkInfo(std::move(networkInfo)) {
    on<LoadWeek>(&ScheduleBloc::_onLoadWeek);
    on<ChangeDay>(&ScheduleBloc::_onChangeDay);
    on<ChangeWeekOffset>(&ScheduleBloc::_onChangeWeekOffset);
    on<RefreshSchedule>(&ScheduleBloc::_onRefreshSchedule);
    on<ScheduleUpdated>(&ScheduleBloc::_onScheduleUpdated);
    on<ScheduleSyncCompleted>(&ScheduleBloc::_onScheduleSyncCompleted);
    on<ScheduleSyncFailed>(&ScheduleBloc::_onScheduleSyncFailed);
    on<ConnectivityChanged>(&ScheduleBloc::_onConnectivityChanged);
    on<HideRestoredBanner>(&ScheduleBloc::_onHideRestoredBanner);

    _restoredBannerTimer.setSingleShot(true);
    _restoredBannerTimer.setInterval(kRestoredBannerDuration);
    connect(&_restoredBannerTimer, &QTimer::timeout, this, [this] {
        if (!isClosed())
            add(HideRestoredBanner{});
    });

    // From the event loop: only a built bloc is owned by its shared_ptr and can be kept alive.
    QMetaObject::invokeMethod(
        this, [this] { core::detach(reportConnectivity(this, _networkInfo), weekLog()); }, Qt::QueuedConnection);
    // Listeners remove consecutive repeats themselves.
    auto last = std::make_shared<std::optional<bool>>();
    _connectivitySubscription = _networkInfo->onStatusChanged().listen([this, last](const bool &online) {
        if (*last == online)
            return;
        *last = online;
        if (!isClosed())
            add(ConnectivityChanged{online});
    });
    _settingsSubscription = _storage->watchSettings({kWorkModeKey, kGroupNameKey, kTeacherNameKey})
                                .listen([this](const QMap<QString, QString> &values) { _onSettingsChanged(values); });
}

// A day step needs no data layer, so it works here too.
ScheduleBloc::ScheduleBloc(Inert) : Bloc(ScheduleInitial{}) {
    on<ChangeDay>(&ScheduleBloc::_onChangeDay);
    on<ScheduleEvent>(&ScheduleBloc::_onInert);
}

ScheduleBloc::~ScheduleBloc() = default;

void ScheduleBloc::onClosing() {
    _weekSubscription.cancel();
    _settingsSubscription.cancel();
    _connectivitySubscription.cancel();
    _restoredBannerTimer.stop();
}

int ScheduleBloc::activeDayIndex() const {
    if (const auto *loaded = std::get_if<ScheduleLoaded>(&state()))
        return loaded->activeDayIndex;
    return 0;
}

bool ScheduleBloc::isSyncing() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&state());
    return loaded && loaded->isSyncing;
}

bool ScheduleBloc::isPlaceholder() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&state());
    return loaded && loaded->isPlaceholder;
}

QString ScheduleBloc::syncError() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&state());
    return loaded ? loaded->syncError.value_or(QString()) : QString();
}

QString ScheduleBloc::errorMessage() const {
    const auto *error = std::get_if<ScheduleError>(&state());
    return error ? error->message : QString();
}

int ScheduleBloc::_weekday() const { return _clock->now().date().dayOfWeek(); }

int ScheduleBloc::_todayIndex() const {
    const int weekday = _weekday();
    return weekday == 7 ? 6 : weekday - 1;
}

QCoro::Task<> ScheduleBloc::_onInert(ScheduleEvent, core::Emitter<ScheduleState>) { co_return; }

QCoro::Task<> ScheduleBloc::_onLoadWeek(LoadWeek event, core::Emitter<ScheduleState> emitter) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    // A newer week step has replaced this one.
    if (event.isNavigation && event.weekOffset != _targetWeekOffset)
        co_return;

    qint64 offset = event.weekOffset;
    int day = 0;
    const bool firstLoad = std::exchange(_firstLoadPending, false) && !event.isNavigation;
    if (offset == 0 && firstLoad) {
        // A Sunday opens the Monday of the next week.
        if (_weekday() == 7)
            offset = 1;
        else
            day = _weekday() - 1;
    } else if (!event.isNavigation) {
        // A retry, a refresh, a settings change or a reconnection keeps what is on screen.
        const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state());
        if (shown && shown->weekOffset == offset)
            day = shown->activeDayIndex;
        else
            day = offset == 0 ? _todayIndex() : 0;
    } else if (offset == 0) {
        day = _todayIndex();
    }
    _targetWeekOffset = offset;
    _targetDay = day;

    {
        const ScheduleCommon current = commonOf(emitter.state());
        const auto held = _weekCache.find(offset);
        if (held != _weekCache.end()) {
            ScheduleLoaded loaded = shownWeek(held->second, day, true, isPlaceholderWeek(offset), offset, current.isTeacher,
                                               current.isOffline, current.showRestoredBanner);
            const ScheduleWeek week = loaded.week;
            emitter(std::move(loaded));
            _trackScheduleLoaded(current.isTeacher, "cache", week, offset, elapsed(stopwatch));
        } else {
            emitter(ScheduleLoading{offset, current.isTeacher, current.isOffline, current.showRestoredBanner});
        }
    }

    const auto stale = [&] { return !emitter.isActive() || _targetWeekOffset != offset; };

    const std::optional<QString> workMode = co_await _storage->getSetting(kWorkModeKey);
    if (!emitter.isActive())
        co_return;
    const std::optional<QString> groupName = co_await _storage->getSetting(kGroupNameKey);
    if (!emitter.isActive())
        co_return;
    const std::optional<QString> teacherName = co_await _storage->getSetting(kTeacherNameKey);
    if (stale())
        co_return;
    _workMode = workMode;
    _groupName = groupName;
    _teacherName = teacherName;

    // The local settings store alone decides: the work-mode choice stores these there.
    if (!workMode) {
        _weekSubscription.cancel();
        const ScheduleCommon current = commonOf(emitter.state());
        emitter(ScheduleUnconfigured{offset, false, current.isOffline, current.showRestoredBanner});
        co_return;
    }
    const bool isTeacher = *workMode == QLatin1String("teacher");

    if (!holdsWeek(offset)) {
        const core::Result<ScheduleWeek> stored = co_await _getWeek->get(offset);
        if (stale())
            co_return;
        // A stored week shows at once: the connection is asked only when there is none, since its
        // first check waits for the server.
        bool online = true;
        if (stored.isLeft()) {
            online = co_await _networkInfo->isOnline();
            if (stale())
                co_return;
        }
        const ScheduleCommon current = commonOf(emitter.state());
        if (stored.isRight()) {
            _weekCache[offset] = stored.rightValue();
            _placeholderWeeks.erase(offset);
            ScheduleLoaded loaded = shownWeek(stored.rightValue(), day, true, false, offset, isTeacher,
                                               current.isOffline, current.showRestoredBanner);
            emitter(std::move(loaded));
            _trackScheduleLoaded(isTeacher, "cache", stored.rightValue(), offset, elapsed(stopwatch));
        } else if (online && !current.isOffline) {
            // Nothing stored yet: the loading state stays until the watch or the sync decides.
            if (current.isTeacher != isTeacher)
                emitter(ScheduleLoading{offset, isTeacher, false, current.showRestoredBanner});
        } else {
            const ScheduleWeek placeholder = buildEmptyWeek(_clock->now().date(), offset);
            _weekCache[offset] = placeholder;
            _placeholderWeeks.insert(offset);
            ScheduleLoaded loaded = shownWeek(placeholder, day, false, true, offset, isTeacher,
                                               true, current.showRestoredBanner);
            emitter(std::move(loaded));
            _trackScheduleLoaded(isTeacher, "cache", placeholder, offset, elapsed(stopwatch));
            recordUsageNow(ev::scheduleOfflineFallback, core::Json{{pr::pairCount, 0}});
        }
    } else if (const ScheduleCommon current = commonOf(emitter.state()); current.isTeacher != isTeacher) {
        ScheduleLoaded loaded = shownWeek(_weekCache.at(offset), day, true, isPlaceholderWeek(offset), offset, isTeacher,
                                           current.isOffline, current.showRestoredBanner);
        emitter(std::move(loaded));
    }

    _weekSubscription.cancel();
    const bool online = co_await _networkInfo->isOnline();
    if (stale())
        co_return;
    if (online) {
        _startSync(offset);
    } else {
        _wasOffline = true;
        if (const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state()))
            emitter(shown->copyWith({.isOffline = true, .isSyncing = false, .showRestoredBanner = false}));
    }
    _watchWeek(offset);
}

void ScheduleBloc::_startSync(qint64 offset) {
    core::detach(syncAndReport(this, _getWeek, offset), weekLog());
}

void ScheduleBloc::_watchWeek(qint64 offset) {
    // Cancelled before the holder goes away, so the listeners may hold `this`.
    _weekSubscription = _getWeek->watch(offset).listen(
        [this, offset](const core::Result<ScheduleWeek> &delivered) {
            if (isClosed() || _targetWeekOffset != offset || delivered.isLeft())
                return;
            add(ScheduleUpdated{delivered.rightValue(), offset});
        },
        [this, offset](std::exception_ptr error) {
            if (_targetWeekOffset != offset)
                return;
            const QString text = core::textFormOf(error);
            qCWarning(weekLog()).noquote() << "watch event error: " + text;
            if (isClosed())
                return;
            try {
                std::rethrow_exception(error);
            } catch (const core::StateError &e) {
                if (QString::fromUtf8(e.what()).contains(QLatin1String("closed")))
                    return;
            } catch (...) {
            }
            add(ScheduleSyncFailed{kLocalCacheFailure, offset});
        });
}

QCoro::Task<> ScheduleBloc::_onScheduleUpdated(ScheduleUpdated event, core::Emitter<ScheduleState> emitter) {
    const auto held = _weekCache.find(event.weekOffset);
    // A stored week that changed under the watch was written by a sync: the server answered.
    const bool fromNetwork =
        held == _weekCache.end() || isPlaceholderWeek(event.weekOffset) || !(held->second == event.week);
    _weekCache[event.weekOffset] = event.week;
    _placeholderWeeks.erase(event.weekOffset);
    if (event.weekOffset != _targetWeekOffset)
        co_return;

    const ScheduleCommon current = commonOf(emitter.state());
    ScheduleLoaded loaded;
    if (const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state())) {
        loaded.activeDayIndex = shown->activeDayIndex;
        loaded.isSyncing = shown->isSyncing;
        // The same week delivered again is no news: the last sync's error stays on screen.
        if (shown->weekOffset == event.weekOffset && shown->week == event.week)
            loaded.syncError = shown->syncError;
    } else {
        // The day the load of this week chose, so a Sunday's first week opens on Monday even
        // when nothing was stored and the week came with the watch.
        loaded.activeDayIndex = _targetDay;
        loaded.isSyncing = false;
    }
    loaded.week = event.week;
    loaded.weekOffset = event.weekOffset;
    loaded.isTeacher = current.isTeacher;
    loaded.isOffline = current.isOffline && !fromNetwork;
    loaded.showRestoredBanner = current.showRestoredBanner;
    emitter(std::move(loaded));
    _trackScheduleLoaded(current.isTeacher, "network", event.week, event.weekOffset, std::nullopt);
    _preloadWeeks(event.weekOffset);
    co_return;
}

void ScheduleBloc::_preloadWeeks(qint64 offset) {
    // Every cache write delivers the shown week again; a neighbour already on its way is not
    // asked for twice.
    for (const qint64 neighbour : {offset - 1, offset + 1})
        if (!holdsWeek(neighbour) && _preloading.insert(neighbour).second)
            core::detach(_preloadWeek(neighbour), weekLog());
}

QCoro::Task<> ScheduleBloc::_preloadWeek(qint64 offset) {
    const auto alive = core::keepAlive(this);
    const auto useCase = _getWeek;
    const quint64 generation = _preloadGeneration;
    co_await useCase->syncQuiet(offset);
    if (isClosed() || generation != _preloadGeneration)
        co_return;
    const core::Result<ScheduleWeek> stored = co_await useCase->get(offset);
    if (isClosed() || generation != _preloadGeneration)
        co_return;
    _preloading.erase(offset);
    if (stored.isLeft())
        co_return;
    _weekCache[offset] = stored.rightValue();
    _placeholderWeeks.erase(offset);
}

QCoro::Task<> ScheduleBloc::_onScheduleSyncCompleted(ScheduleSyncCompleted event, core::Emitter<ScheduleState> emitter) {
    const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state());
    if (event.weekOffset != _targetWeekOffset || !shown || !shown->isSyncing)
        co_return;
    ScheduleLoaded loaded;
    loaded.week = shown->week;
    loaded.activeDayIndex = shown->activeDayIndex;
    loaded.weekOffset = shown->weekOffset;
    loaded.isTeacher = shown->isTeacher;
    loaded.showRestoredBanner = shown->showRestoredBanner;
    loaded.isSyncing = false;
    loaded.isPlaceholder = isPlaceholderWeek(event.weekOffset);
    // The server answered: whatever marked the state offline is over.
    loaded.isOffline = false;
    emitter(std::move(loaded));
    co_return;
}

ScheduleBloc::FailureKind ScheduleBloc::classifyFailure(const QString &message) {
    if (containsAny(message, workModeWords()))
        return FailureKind::WorkMode;
    if (containsAny(message, networkWords()))
        return FailureKind::Network;
    return FailureKind::Other;
}

QCoro::Task<> ScheduleBloc::_onScheduleSyncFailed(ScheduleSyncFailed event, core::Emitter<ScheduleState> emitter) {
    if (event.weekOffset != _targetWeekOffset)
        co_return;
    const ScheduleCommon current = commonOf(emitter.state());
    const FailureKind kind = classifyFailure(event.message);
    if (kind == FailureKind::WorkMode) {
        emitter(ScheduleUnconfigured{current.weekOffset, false, current.isOffline, current.showRestoredBanner});
        co_return;
    }
    const bool network = kind == FailureKind::Network;
    if (const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state())) {
        if (network)
            emitter(shown->copyWith({.isOffline = true, .isSyncing = false}));
        else
            emitter(shown->copyWith({.isSyncing = false, .syncError = event.message}));
    } else if (std::holds_alternative<ScheduleLoading>(emitter.state()) ||
               std::holds_alternative<ScheduleError>(emitter.state())) {
        emitter(ScheduleError{event.message, current.weekOffset, current.isTeacher, network || current.isOffline,
                              current.showRestoredBanner});
        _trackScheduleEmptyState("error");
    }
    co_return;
}

void ScheduleBloc::_dropPlaceholders() {
    for (const qint64 offset : _placeholderWeeks)
        _weekCache.erase(offset);
    _placeholderWeeks.clear();
}

QCoro::Task<> ScheduleBloc::_onConnectivityChanged(ConnectivityChanged event, core::Emitter<ScheduleState> emitter) {
    recordUsageNow(ev::connectivityChanged, core::Json{{pr::isOnline, event.isOnline}});
    const ScheduleState &current = emitter.state();
    if (!event.isOnline) {
        _wasOffline = true;
        _restoredBannerTimer.stop();
        if (const auto *shown = std::get_if<ScheduleLoaded>(&current))
            emitter(shown->copyWith({.isOffline = true, .showRestoredBanner = false}));
        else if (const auto *loading = std::get_if<ScheduleLoading>(&current))
            emitter(ScheduleLoading{loading->weekOffset, loading->isTeacher, true, false});
        else if (const auto *error = std::get_if<ScheduleError>(&current))
            emitter(ScheduleError{error->message, error->weekOffset, error->isTeacher, true, false});
        co_return;
    }
    if (!_wasOffline)
        co_return;
    _wasOffline = false;
    // The placeholders go with their marks: shown again, they would read as weeks without lessons.
    _dropPlaceholders();
    if (const auto *shown = std::get_if<ScheduleLoaded>(&current))
        emitter(shown->copyWith({.isOffline = false, .showRestoredBanner = true}));
    else if (const auto *loading = std::get_if<ScheduleLoading>(&current))
        emitter(ScheduleLoading{loading->weekOffset, loading->isTeacher, false, true});
    add(LoadWeek{_targetWeekOffset, false});
    _restoredBannerTimer.start();
    co_return;
}

// Whatever state the reload reached when the time is up: a load that outlasts the banner would
// otherwise carry it into every later state.
QCoro::Task<> ScheduleBloc::_onHideRestoredBanner(HideRestoredBanner, core::Emitter<ScheduleState> emitter) {
    ScheduleState next = emitter.state();
    std::visit([](auto &s) { s.showRestoredBanner = false; }, next);
    emitter(std::move(next));
    co_return;
}

QCoro::Task<> ScheduleBloc::_onRefreshSchedule(RefreshSchedule, core::Emitter<ScheduleState> emitter) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    const bool hadCachedData = holdsWeek(_targetWeekOffset);
    const bool online = co_await _networkInfo->isOnline();
    if (!emitter.isActive())
        co_return;
    if (online && commonOf(emitter.state()).isOffline)
        add(ConnectivityChanged{true});
    _dropPlaceholders();
    // Only what is held in memory goes: the stored weeks of every group and teacher stay until
    // fresh ones replace them, so a refresh that fails leaves the offline copy intact.
    if (std::holds_alternative<ScheduleLoaded>(emitter.state())) {
        _weekCache.clear();
        add(LoadWeek{_targetWeekOffset, false});
    }
    recordUsageTimingNow(ev::schedulePullRefresh, elapsed(stopwatch), core::Json{{pr::hadCachedData, hadCachedData}});
}

QCoro::Task<> ScheduleBloc::_onChangeWeekOffset(ChangeWeekOffset event, core::Emitter<ScheduleState> emitter) {
    _targetWeekOffset += event.delta;
    const qint64 target = _targetWeekOffset;
    _targetDay = target == 0 ? _todayIndex() : 0;
    const ScheduleCommon current = commonOf(emitter.state());
    const auto held = _weekCache.find(target);
    if (held != _weekCache.end()) {
        ScheduleLoaded loaded = shownWeek(held->second, _targetDay, true, isPlaceholderWeek(target), target, current.isTeacher,
                                           current.isOffline, current.showRestoredBanner);
        emitter(std::move(loaded));
    } else {
        emitter(ScheduleLoading{target, current.isTeacher, current.isOffline, current.showRestoredBanner});
    }
    recordUsageNow(ev::scheduleWeekChanged,
           core::Json{{pr::direction, event.delta < 1 ? "prev" : "next"}, {pr::targetWeekOffset, target}});
    add(LoadWeek{target, true});
    co_return;
}

QCoro::Task<> ScheduleBloc::_onChangeDay(ChangeDay event, core::Emitter<ScheduleState> emitter) {
    const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state());
    if (!shown)
        co_return;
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
    const auto valueOf = [&values](const QString &key) -> std::optional<QString> {
        const auto it = values.constFind(key);
        return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    const auto workMode = valueOf(kWorkModeKey);
    const auto groupName = valueOf(kGroupNameKey);
    const auto teacherName = valueOf(kTeacherNameKey);
    if (std::exchange(_isFirstSettingsEvent, false)) {
        _workMode = workMode;
        _groupName = groupName;
        _teacherName = teacherName;
        return;
    }
    if (workMode == _workMode && groupName == _groupName && teacherName == _teacherName)
        return;
    _workMode = workMode;
    _groupName = groupName;
    _teacherName = teacherName;
    _weekCache.clear();
    _placeholderWeeks.clear();
    _preloading.clear();
    ++_preloadGeneration;
    core::detach(_storage->invalidateScheduleCache(), weekLog());
    add(LoadWeek{_targetWeekOffset, false});
}

ScheduleWeek ScheduleBloc::buildEmptyWeek(const QDate &today, qint64 weekOffset) {
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1)).addDays(7 * weekOffset);
    const QString format = QStringLiteral("dd.MM.yyyy");
    ScheduleWeek week;
    week.weekStart = monday.toString(format);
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
    if (pairCount == 0)
        _trackScheduleEmptyState("no_pairs");
}

void ScheduleBloc::_trackScheduleEmptyState(const char *reason) {
    recordUsageNow(ev::scheduleEmptyState, core::Json{{pr::reason, reason}});
}

} // namespace pylo::hub
