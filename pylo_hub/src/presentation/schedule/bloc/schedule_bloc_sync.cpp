// The schedule holder's side that talks to the network and the database watch: the week's sync,
// its watch and the weeks around it, and what a failure or a change of connectivity shows.
#include "presentation/schedule/bloc/schedule_bloc.h"

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "domain/usecases/get_week_schedule_use_case.h"
#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

namespace pylo::hub {

namespace ev = analytics::event;
namespace pr = analytics::prop;

namespace {

const QString kLocalCacheFailure = QStringLiteral("Ошибка загрузки локального кэша");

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

const QStringList &workModeWords() {
    static const QStringList words{QStringLiteral("Режим работы"), QStringLiteral("режим работы"),
                                   QStringLiteral("не настроен"), QStringLiteral("настроен некорректно")};
    return words;
}

const QStringList &networkWords() {
    static const QStringList words{
        QStringLiteral("подключения"), QStringLiteral("интернета"),       QStringLiteral("сеть"),
        QStringLiteral("Network"),     QStringLiteral("SocketException"), QStringLiteral("timeout")};
    return words;
}

bool containsAny(const QString &text, const QStringList &words) {
    for (const QString &w : words)
        if (text.contains(w, Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace

void ScheduleBloc::_startSync(qint64 offset) { core::detach(syncAndReport(this, m_getWeek, offset), weekLog()); }

void ScheduleBloc::_watchWeek(qint64 offset) {
    // Cancelled before the holder goes away, so the listeners may hold `this`.
    m_weekSubscription = m_getWeek->watch(offset).listen(
        [this, offset](const core::Result<ScheduleWeek> &delivered) {
            if (isClosed() || m_targetWeekOffset != offset || delivered.isLeft())
                return;
            add(ScheduleUpdated{delivered.rightValue(), offset});
        },
        [this, offset](std::exception_ptr error) {
            if (m_targetWeekOffset != offset)
                return;
            const QString text = core::textFormOf(error);
            qCWarning(weekLog()).noquote() << QStringLiteral("watch event error: ") + text;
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
    const auto held = m_weekCache.find(event.weekOffset);
    // A stored week that changed under the watch was written by a sync: the server answered.
    const bool fromNetwork =
        held == m_weekCache.end() || isPlaceholderWeek(event.weekOffset) || !(held->second == event.week);
    m_weekCache[event.weekOffset] = event.week;
    m_placeholderWeeks.erase(event.weekOffset);
    if (event.weekOffset != m_targetWeekOffset)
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
        loaded.activeDayIndex = m_targetDay;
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
        if (!holdsWeek(neighbour) && m_preloading.insert(neighbour).second)
            core::detach(_preloadWeek(neighbour), weekLog());
}

QCoro::Task<> ScheduleBloc::_preloadWeek(qint64 offset) {
    const auto alive = core::keepAlive(this);
    const auto useCase = m_getWeek;
    const quint64 generation = m_preloadGeneration;
    co_await useCase->syncQuiet(offset);
    if (isClosed() || generation != m_preloadGeneration)
        co_return;
    const core::Result<ScheduleWeek> stored = co_await useCase->get(offset);
    if (isClosed() || generation != m_preloadGeneration)
        co_return;
    m_preloading.erase(offset);
    if (stored.isLeft())
        co_return;
    m_weekCache[offset] = stored.rightValue();
    m_placeholderWeeks.erase(offset);
}

QCoro::Task<> ScheduleBloc::_onScheduleSyncCompleted(ScheduleSyncCompleted event, core::Emitter<ScheduleState> emitter) {
    const auto *shown = std::get_if<ScheduleLoaded>(&emitter.state());
    if (event.weekOffset != m_targetWeekOffset || !shown || !shown->isSyncing)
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
    if (event.weekOffset != m_targetWeekOffset)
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
    for (const qint64 offset : m_placeholderWeeks)
        m_weekCache.erase(offset);
    m_placeholderWeeks.clear();
}

QCoro::Task<> ScheduleBloc::_onConnectivityChanged(ConnectivityChanged event, core::Emitter<ScheduleState> emitter) {
    recordUsageNow(ev::connectivityChanged, core::Json{{pr::isOnline, event.isOnline}});
    const ScheduleState &current = emitter.state();
    if (!event.isOnline) {
        m_wasOffline = true;
        m_restoredBannerTimer.stop();
        if (const auto *shown = std::get_if<ScheduleLoaded>(&current))
            emitter(shown->copyWith({.isOffline = true, .showRestoredBanner = false}));
        else if (const auto *loading = std::get_if<ScheduleLoading>(&current))
            emitter(ScheduleLoading{loading->weekOffset, loading->isTeacher, true, false});
        else if (const auto *error = std::get_if<ScheduleError>(&current))
            emitter(ScheduleError{error->message, error->weekOffset, error->isTeacher, true, false});
        co_return;
    }
    if (!m_wasOffline)
        co_return;
    m_wasOffline = false;
    // The placeholders go with their marks: shown again, they would read as weeks without lessons.
    _dropPlaceholders();
    if (const auto *shown = std::get_if<ScheduleLoaded>(&current))
        emitter(shown->copyWith({.isOffline = false, .showRestoredBanner = true}));
    else if (const auto *loading = std::get_if<ScheduleLoading>(&current))
        emitter(ScheduleLoading{loading->weekOffset, loading->isTeacher, false, true});
    add(LoadWeek{m_targetWeekOffset, false});
    m_restoredBannerTimer.start();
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

} // namespace pylo::hub
