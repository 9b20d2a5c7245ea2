#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include <QElapsedTimer>
#include <QTimer>
#include <QtQmlIntegration>

#include "domain/usecases/get_week_schedule_use_case.h"
#include "presentation/schedule/bloc/schedule_event.h"
#include "presentation/schedule/bloc/schedule_state.h"
#include "state/bloc.h"
#include "utils/json_read.h"

namespace pylo::core {
class AppClock;
class NetworkInfo;
} // namespace pylo::core

namespace pylo::hub {

class LocalStorageContract;

// The schedule tab's state: which week is shown (an offset in whole weeks from the current
// one), its selected day and lessons, whether it is an offline placeholder, whether its sync
// still runs, whether the device is offline, the banner about a restored connection, and
// whether a work mode is configured at all.
//
// Cache first: a week held in memory shows at once; otherwise the stored week is read; online,
// the week is then synced in the background while the stored entry is watched, so a changed
// answer arrives as a new state. Offline with nothing stored, an empty placeholder week shows.
// The neighbours of a freshly shown week are fetched quietly into memory.
//
// Handlers run concurrently. Consistency rests on the target week: it is set synchronously by
// every load and week step, and every asynchronous step compares its own offset with it and
// stops silently on a mismatch. Nothing asks the clock but "today"; the week stays until the
// next load. The main-tab frame owns one for as long as it exists.
class ScheduleBloc : public PYLO_STATE_HOLDER(core::Bloc<ScheduleEvent, ScheduleState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main-tab frame")
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY stateChanged)
    Q_PROPERTY(int activeDayIndex READ activeDayIndex NOTIFY stateChanged)
    Q_PROPERTY(qint64 weekOffset READ weekOffset NOTIFY stateChanged)
    Q_PROPERTY(bool isTeacher READ isTeacher NOTIFY stateChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY stateChanged)
    Q_PROPERTY(bool showRestoredBanner READ showRestoredBanner NOTIFY stateChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaceholder READ isPlaceholder NOTIFY stateChanged)
    // Empty when there is none.
    Q_PROPERTY(QString syncError READ syncError NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kRestoredBannerDuration{3000};

    ScheduleBloc(std::shared_ptr<GetWeekScheduleUseCase> getWeek, std::shared_ptr<LocalStorageContract> storage,
                 std::shared_ptr<core::AppClock> clock, std::shared_ptr<core::NetworkInfo> networkInfo);
    ~ScheduleBloc() override;

    bool isLoaded() const { return std::holds_alternative<ScheduleLoaded>(state()); }
    int activeDayIndex() const;
    qint64 weekOffset() const { return commonOf(state()).weekOffset; }
    bool isTeacher() const { return commonOf(state()).isTeacher; }
    bool isOffline() const { return commonOf(state()).isOffline; }
    bool showRestoredBanner() const { return commonOf(state()).showRestoredBanner; }
    bool isSyncing() const;
    bool isPlaceholder() const;
    QString syncError() const;
    QString errorMessage() const;

    // What the views send.
    Q_INVOKABLE void loadWeek(qint64 offset, bool isNavigation) { add(LoadWeek{offset, isNavigation}); }
    Q_INVOKABLE void changeDay(int index) { add(ChangeDay{index}); }
    Q_INVOKABLE void changeWeekOffset(qint64 delta) { add(ChangeWeekOffset{delta}); }
    Q_INVOKABLE void refresh() { add(RefreshSchedule{}); }
    // The frame's first week: asked once, by whoever asks first (the frame as its tab is built,
    // or the start, which knows ahead of the frame that the timetable comes first).
    void loadFirstWeek() {
        if (!std::exchange(m_firstWeekAsked, true))
            add(LoadWeek{0, false});
    }

    // The week the user asked for last.
    qint64 targetWeekOffset() const { return m_targetWeekOffset; }
    // Whether a week is held in memory (shown at once on a step to it).
    bool holdsWeek(qint64 offset) const { return m_weekCache.count(offset) != 0; }
    bool isPlaceholderWeek(qint64 offset) const { return m_placeholderWeeks.count(offset) != 0; }
    // The suites shorten the banner; the program keeps kRestoredBannerDuration.
    void setRestoredBannerDuration(std::chrono::milliseconds duration) { m_restoredBannerTimer.setInterval(duration); }

    // The empty week of `weekOffset` weeks from the one `now` lies in: Monday to Saturday,
    // dates as "dd.MM.yyyy", the Russian short day names, no lessons.
    static ScheduleWeek buildEmptyWeek(const QDate &today, qint64 weekOffset);
    // Lessons, not pair numbers, over all days.
    static int countPairs(const ScheduleWeek &week);
    // Which kind a sync failure's text is.
    enum class FailureKind { WorkMode, Network, Other };
    static FailureKind classifyFailure(const QString &message);

protected:
    // Without the data layer: every event is taken and nothing happens. The shell's suites
    // place states by hand through this.
    struct Inert {};
    explicit ScheduleBloc(Inert);

    void onClosing() override;

private:
    QCoro::Task<> _onLoadWeek(LoadWeek event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onChangeDay(ChangeDay event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onChangeWeekOffset(ChangeWeekOffset event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onRefreshSchedule(RefreshSchedule event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onScheduleUpdated(ScheduleUpdated event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onScheduleSyncCompleted(ScheduleSyncCompleted event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onScheduleSyncFailed(ScheduleSyncFailed event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onConnectivityChanged(ConnectivityChanged event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onHideRestoredBanner(HideRestoredBanner event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onInert(ScheduleEvent event, core::Emitter<ScheduleState> emitter);
    void _onSettingsChanged(const QMap<QString, QString> &values);

    void _startSync(qint64 offset);
    void _watchWeek(qint64 offset);
    void _preloadWeeks(qint64 offset);
    QCoro::Task<> _preloadWeek(qint64 offset);
    QCoro::Task<> _askConnectivityOnce();
    // Forgets the offline placeholders, the weeks in memory as well as their marks.
    void _dropPlaceholders();

    int _todayIndex() const;
    int _weekday() const;
    void _trackScheduleLoaded(bool isTeacher, const char *source, const ScheduleWeek &week, qint64 offset,
                              std::optional<std::chrono::microseconds> duration);
    void _trackScheduleEmptyState(const char *reason);

    std::shared_ptr<GetWeekScheduleUseCase> m_getWeek;
    std::shared_ptr<LocalStorageContract> m_storage;
    std::shared_ptr<core::AppClock> m_clock;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;

    std::map<qint64, ScheduleWeek> m_weekCache;
    std::set<qint64> m_placeholderWeeks;
    std::set<qint64> m_preloading;
    // Counts the changes of whose timetable is shown: a preload begun for the previous group or
    // teacher neither keeps the new one's neighbour from being asked for nor lands in memory.
    quint64 m_preloadGeneration = 0;
    qint64 m_targetWeekOffset = 0;
    // The day chosen for the target week by the load or step that set it.
    int m_targetDay = 0;
    core::Subscription m_weekSubscription;
    core::Subscription m_connectivitySubscription;
    core::Subscription m_settingsSubscription;
    QTimer m_restoredBannerTimer;
    bool m_wasOffline = false;
    bool m_isFirstSettingsEvent = true;
    // The Sunday and "today" rule is for the frame's first load only: later reloads keep the
    // week and day the user is looking at.
    bool m_firstLoadPending = true;
    bool m_firstWeekAsked = false;
    std::optional<QString> m_workMode;
    std::optional<QString> m_groupName;
    std::optional<QString> m_teacherName;
};

} // namespace pylo::hub
