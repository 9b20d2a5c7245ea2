/*
 * Coordinates the main tab frame: the current tab, layout by window width, keyboard shortcuts,
 * connectivity notices, the consent question and usage records. Tab changes come from selectTab or
 * from the navigation's stream and meet in onBranchShown, which updates the index and starts a
 * tab's first load. Connectivity comes from a one-time check and from a stream of changes, both
 * ending in setOnline. Most collaborators may be null, and the matching feature then stays idle.
 * The destructor first marks the frame as going, then stops the streams and closes the holders.
 */
#include "presentation/shell/view/main_frame_controller.h"

#include <QDateTime>
#include <QElapsedTimer>

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_repository.h"
#include "core/analytics/usage_recording.h"
#include "error/exceptions.h"
#include "network/network_info.h"
#include "platform/log_channels.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/shell/view/shell_navigation.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/widgets/search_focus_registry.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace ev = analytics::event;
namespace pr = analytics::prop;

const QLoggingCategory &shellLog() { return core::logChannel(QStringLiteral("PYLO_HUB_SHELL")); }

namespace {

// Parameters are held by value, so the network object outlives the wait even if the frame does
// not. A failed check leaves the frame's status as it was.
QCoro::Task<> readFirstStatus(QPointer<MainFrameController> frame, std::shared_ptr<core::NetworkInfo> networkInfo,
                              std::function<void(bool)> apply) {
    bool online = true;
    try {
        auto asking = networkInfo->isOnline();
        online = co_await std::move(asking);
    } catch (...) {
        qCDebug(shellLog()).noquote() << "connectivity unknown:" << core::textFormOf(std::current_exception());
        co_return;
    }
    // The frame may have gone while the check ran.
    if (frame)
        apply(online);
}

} // namespace

// Wall-clock milliseconds time the key presses and the monotonic clock times the tabs. The timer
// is shared so that copies of the function count from the same start.
MainFrameController::Clocks MainFrameController::Clocks::system() {
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    return Clocks{[] { return QDateTime::currentMSecsSinceEpoch(); },
                  [started] { return std::chrono::microseconds(started->nsecsElapsed() / 1000); }};
}

MainFrameController::ConnectivityToast MainFrameController::toastFor(bool online) {
    if (online)
        return {QStringLiteral("Соединение восстановлено. Данные синхронизированы."), SnackBarHost::Online, 3000};
    return {QStringLiteral("Отсутствует подключение к сети. Работа в автономном режиме."), SnackBarHost::Offline, 5000};
}

MainFrameController::NavigationLayout MainFrameController::layoutFor(qreal windowWidth) {
    // Each limit belongs to the wider layout: a width of exactly kWideFrom already gets the
    // collapsed sidebar.
    if (windowWidth < kWideFrom)
        return NavigationLayout::BottomBar;
    if (windowWidth < kExpandedFrom)
        return NavigationLayout::CollapsedSidebar;
    return NavigationLayout::ExpandedSidebar;
}

MainFrameController::MainFrameController(Dependencies d, QObject *parent)
    : QObject(parent), m_authBloc(std::move(d.authBloc)), m_themeBloc(std::move(d.themeBloc)),
      m_scheduleBloc(std::move(d.scheduleBloc)), m_newsBloc(std::move(d.newsBloc)), m_networkInfo(std::move(d.networkInfo)),
      m_analytics(std::move(d.analytics)), m_navigation(std::move(d.navigation)), m_searchRegistry(d.searchRegistry),
      m_clocks(std::move(d.clocks)), m_consentQuestion(std::make_unique<AnalyticsConsentDialog>()) {
    m_tabStartedAt = m_clocks.monotonic();
    if (m_navigation) {
        m_currentIndex = m_navigation->currentBranchIndex();
        m_branches = m_navigation->branchIndexChanges().listen([this](const int &index) { onBranchShown(index); });
    }
    m_tabStopwatchIndex = m_currentIndex;
    // The index is already current, so no signal goes out; the call only starts the first load of
    // the opening tab.
    onBranchShown(m_currentIndex);

    m_consentPrompt = std::make_unique<AnalyticsConsentPrompt>(
        m_analytics, m_consentQuestion.get(), [this] { return !m_disposing; },
        [auth = m_authBloc] { return auth && auth->authenticated(); });
    if (m_authBloc) {
        connect(m_authBloc.get(), &core::StateHolderBase::stateChanged, this, [this] {
            // Other state changes, including a sign-in not marked as new, ask nothing here; the
            // question at startup comes from frameShown.
            const auto *signedIn = std::get_if<Authenticated>(&m_authBloc->state());
            if (signedIn && signedIn->isNewLogin)
                checkConsent();
        });
    }

    if (m_themeBloc) {
        m_floatingBottomBar = m_themeBloc->useFloatingBottomBar();
        connect(m_themeBloc.get(), &core::StateHolderBase::stateChanged, this, [this] {
            // The theme holder also reports changes that do not concern the bar; only a real
            // difference is passed on.
            if (m_floatingBottomBar == m_themeBloc->useFloatingBottomBar())
                return;
            m_floatingBottomBar = m_themeBloc->useFloatingBottomBar();
            emit floatingBottomBarChanged();
        });
    }

    if (m_networkInfo) {
        m_connectivity = m_networkInfo->onStatusChanged().listen([this](const bool &online) { onConnectivity(online); });
        QPointer<MainFrameController> self(this);
        // This first answer only sets the online flag. It shows no toast and records no change,
        // unlike values from the stream.
        core::detach(readFirstStatus(self, m_networkInfo,
                                     [self](bool online) {
                                         if (self)
                                             self->setOnline(online);
                                     }),
                     shellLog());
    }
}

MainFrameController::~MainFrameController() {
    // Set before anything else, so that the prompt's liveness callback answers false and no new
    // consent check starts during teardown.
    m_disposing = true;
    m_connectivity.cancel();
    m_branches.cancel();
    core::Json props = core::Json::object();
    props[pr::tabIndex] = m_tabStopwatchIndex;
    // Closes the stopwatch of the last tracked tab, which no later tab change would do.
    recordTiming(ev::tabDuration, m_clocks.monotonic() - m_tabStartedAt, std::move(props));
    // The prompt goes before its question: the question answers "no answer" as it goes, and a
    // check still waiting on it then finds its prompt gone and stores nothing.
    m_consentPrompt.reset();
    m_consentQuestion.reset();
    if (m_scheduleBloc)
        m_scheduleBloc->close();
    if (m_newsBloc)
        m_newsBloc->close();
}

bool MainFrameController::isFloatingBottomBar() const { return m_floatingBottomBar; }

void MainFrameController::setWindowWidth(qreal width) {
    // qFuzzyCompare compares relative to the operands and does not work against 0; adding 1 to
    // both sides keeps a zero width usable.
    if (qFuzzyCompare(width + 1, m_windowWidth + 1))
        return;
    // The old layout has to be read before the width is stored. Resizing within one layout then
    // announces the width alone.
    const NavigationLayout before = layout();
    const bool wasWide = isWide();
    m_windowWidth = width;
    emit windowWidthChanged();
    if (before != layout() || wasWide != isWide())
        emit layoutChanged();
}

void MainFrameController::selectTab(int index) {
    // Tapping the tab already shown neither navigates nor records a view.
    if (index < 0 || index >= TabCount || index == m_currentIndex)
        return;
    trackTabView(index);
    if (m_navigation)
        m_navigation->goBranch(index);
    // Needed when there is no navigation to report the change. If the navigation has already
    // reported it, the index matches and no second signal is sent.
    onBranchShown(index);
}

void MainFrameController::onBranchShown(int index) {
    if (index < 0 || index >= TabCount)
        return;
    if (index != m_currentIndex) {
        m_currentIndex = index;
        emit currentIndexChanged();
    }
    // Each tab's holder gets its first request when its tab is first built, as the page that
    // reads it would (the schedule's holder asks its first week once, even when the start asked
    // it before the frame).
    if (index == ScheduleTab && m_scheduleBloc) {
        m_scheduleBloc->loadFirstWeek();
    } else if (index == NewsTab && !m_newsStarted && m_newsBloc) {
        // Set before the request, so that returning to the tab does not load the list again.
        m_newsStarted = true;
        m_newsBloc->add(LoadNewsList{20, 0});
    }
}

// Ends one tab's stopwatch and starts the next from the same clock reading, so no time falls
// between them. Tapping tab 2 five seconds after tab 0 began records 5 s for tab 0, then a view of
// tab 2. The stopwatch has its own index because the navigation can change the current tab without
// passing through here.
void MainFrameController::trackTabView(int index) {
    const std::chrono::microseconds now = m_clocks.monotonic();
    core::Json duration = core::Json::object();
    duration[pr::tabIndex] = m_tabStopwatchIndex;
    recordTiming(ev::tabDuration, now - m_tabStartedAt, std::move(duration));
    m_tabStartedAt = now;
    m_tabStopwatchIndex = index;
    core::Json view = core::Json::object();
    view[pr::tabIndex] = index;
    view[pr::source] = "tap";
    view[pr::isWide] = isWide();
    record(ev::tabView, std::move(view));
}

// Returns whether the key was used. On the schedule tab the arrows count as used even when
// stepSchedule drops the step, while Ctrl+F and Escape depend on whether there is a search to
// trigger or a page to pop.
bool MainFrameController::handleKey(int key, int modifiers) {
    const bool onSchedule = m_currentIndex == ScheduleTab;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!onSchedule)
            return false;
        stepSchedule(key == Qt::Key_Left ? -1 : 1);
        return true;
    case Qt::Key_F5:
        if (!onSchedule || !m_scheduleBloc)
            return false;
        m_scheduleBloc->add(RefreshSchedule{});
        return true;
    case Qt::Key_F:
        if (!(modifiers & Qt::ControlModifier))
            return false;
        return m_searchRegistry && m_searchRegistry->triggerSearch();
    case Qt::Key_Escape:
        if (!m_navigation || !m_navigation->canPop())
            return false;
        m_navigation->pop();
        return true;
    default:
        return false;
    }
}

void MainFrameController::stepSchedule(int delta) {
    if (m_currentIndex != ScheduleTab || !m_scheduleBloc)
        return;
    // The window starts with every accepted key, before the state is looked at: a step that the
    // state then ignores still holds the next one back.
    const qint64 now = m_clocks.systemMs();
    if (m_lastScheduleStepMs && now - *m_lastScheduleStepMs < kScheduleStepIntervalMs)
        return;
    m_lastScheduleStepMs = now;
    const auto *loaded = std::get_if<ScheduleLoaded>(&m_scheduleBloc->state());
    if (!loaded)
        return;
    // A wide window steps by whole weeks, a narrow one by single days.
    if (isWide()) {
        m_scheduleBloc->add(ChangeWeekOffset{delta});
        return;
    }
    // A step past either end becomes a week change: with seven days loaded, 6 + 1 gives 7 and asks
    // for the next week, and 0 - 1 asks for the previous one.
    const int day = loaded->activeDayIndex + delta;
    if (day < 0)
        m_scheduleBloc->add(ChangeWeekOffset{-1});
    else if (day >= loaded->week.days.size())
        m_scheduleBloc->add(ChangeWeekOffset{1});
    else
        m_scheduleBloc->add(ChangeDay{day});
}

void MainFrameController::onConnectivity(bool online) {
    // Only changes count: a repeated value shows and records nothing.
    if (m_lastStatus == online)
        return;
    m_lastStatus = online;
    if (!m_disposing) {
        // The first check may have set the flag already. An offline report that then counts as a
        // change shows no toast but is still recorded below.
        if (m_isOnline != online) {
            const ConnectivityToast toast = toastFor(online);
            emit connectivityToastRequested(toast.text, int(toast.kind), toast.durationMs);
        }
        setOnline(online);
    }
    core::Json props = core::Json::object();
    props[pr::toOnline] = online;
    record(ev::connectivityChanged, std::move(props));
}

void MainFrameController::setOnline(bool online) {
    if (m_isOnline == online)
        return;
    m_isOnline = online;
    emit onlineChanged();
}

void MainFrameController::frameShown() {
    // Repeated calls are ignored, so showing the frame again does not repeat the consent check.
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    checkConsent();
}

void MainFrameController::checkConsent() {
    // The prompt is also absent early in the constructor and after its reset in the destructor.
    if (m_disposing || !m_consentPrompt)
        return;
    core::detach(m_consentPrompt->check(), shellLog());
}

void MainFrameController::record(const char *event, core::Json props) { recordUsage(m_analytics, event, std::move(props)); }

void MainFrameController::recordTiming(const char *event, std::chrono::microseconds duration, core::Json props) {
    recordUsageTiming(m_analytics, event, duration, std::move(props));
}

} // namespace pylo::hub
