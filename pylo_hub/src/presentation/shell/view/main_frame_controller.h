#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

#include "presentation/analytics/view/analytics_consent_dialog.h"
#include "presentation/news/bloc/news_bloc.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/widgets/snack_bar_host.h"
#include "utils/json_read.h"
#include "utils/stream.h"

namespace pylo::core {
class NetworkInfo;
} // namespace pylo::core

namespace pylo::hub {

// "PYLO_HUB_SHELL": the main-tab frame, the menu and the problem-report page.
const QLoggingCategory &shellLog();

class AnalyticsRepository;
class AuthBloc;
class SearchFocusRegistry;
class ThemeBloc;
class ShellNavigation;

// The logic of the main-tab frame; the view (PyloAdaptiveScaffold.qml) lays out and forwards
// input. It owns the schedule's and the news' state holders for as long as the frame exists and
// closes them when it goes, records tab usage, steps the schedule from the keyboard (one step per
// 120 ms at most), tells the user when the connection is lost and back, and asks for consent to
// usage statistics once a user is signed in.
class MainFrameController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main-tab frame's controller comes with the frame")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(NavigationLayout layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ isWide NOTIFY layoutChanged)
    Q_PROPERTY(bool online READ isOnline NOTIFY onlineChanged)
    // The bottom bar floats as a pill, or is docked along the bottom edge: the appearance
    // preference, followed as it changes.
    Q_PROPERTY(bool floatingBottomBar READ isFloatingBottomBar NOTIFY floatingBottomBarChanged)
    Q_PROPERTY(pylo::hub::ScheduleBloc *scheduleBloc READ scheduleBloc CONSTANT)
    Q_PROPERTY(pylo::hub::NewsBloc *newsBloc READ newsBloc CONSTANT)
    Q_PROPERTY(pylo::hub::AnalyticsConsentDialog *consentQuestion READ consentQuestion CONSTANT)

public:
    enum class NavigationLayout { BottomBar, CollapsedSidebar, ExpandedSidebar };
    Q_ENUM(NavigationLayout)

    // Tabs in their order everywhere: sidebar, bottom bar, keyboard, analytics.
    enum Tab { ScheduleTab = 0, NewsTab = 1, MenuTab = 2, TabCount = 3 };
    Q_ENUM(Tab)

    static constexpr qreal kWideFrom = 840;
    static constexpr qreal kExpandedFrom = 1200;
    static constexpr qint64 kScheduleStepIntervalMs = 120;

    struct Clocks {
        // The system clock in milliseconds; the schedule step's 120 ms window is measured on it.
        std::function<qint64()> systemMs;
        // A clock that never goes back, for the time spent on a tab.
        std::function<std::chrono::microseconds()> monotonic;
        static Clocks system();
    };

    struct Dependencies {
        std::shared_ptr<AuthBloc> authBloc;
        std::shared_ptr<ThemeBloc> themeBloc;
        std::shared_ptr<ScheduleBloc> scheduleBloc;
        std::shared_ptr<NewsBloc> newsBloc;
        std::shared_ptr<core::NetworkInfo> networkInfo;
        std::shared_ptr<AnalyticsRepository> analytics;
        std::shared_ptr<ShellNavigation> navigation;
        // Ctrl+F goes here; none: Ctrl+F does nothing.
        QPointer<SearchFocusRegistry> searchRegistry;
        Clocks clocks = Clocks::system();
    };

    // What the frame shows when the connection changes: a message of the window's snack bar
    // host, whose kind gives its colours and icon.
    struct ConnectivityToast {
        QString text;
        SnackBarHost::Kind kind = SnackBarHost::Info;
        int durationMs = 0;
    };
    static ConnectivityToast toastFor(bool online);

    static NavigationLayout layoutFor(qreal windowWidth);

    explicit MainFrameController(Dependencies dependencies, QObject *parent = nullptr);
    // Ends the connectivity watch, records the time on the last tab, then closes both holders.
    ~MainFrameController() override;

    int currentIndex() const { return m_currentIndex; }
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    NavigationLayout layout() const { return layoutFor(m_windowWidth); }
    bool isWide() const { return m_windowWidth >= kWideFrom; }
    bool isOnline() const { return m_isOnline; }
    bool isFloatingBottomBar() const;
    ScheduleBloc *scheduleBloc() const { return m_scheduleBloc.get(); }
    NewsBloc *newsBloc() const { return m_newsBloc.get(); }
    AnalyticsConsentDialog *consentQuestion() const { return m_consentQuestion.get(); }

    // A tab of the sidebar or the bottom bar was tapped. The tab already shown: nothing happens.
    Q_INVOKABLE void selectTab(int index);
    // A key pressed (or repeated) while the focus is inside the frame; answers whether the frame
    // took it. Left/Right step the schedule, F5 refreshes it (both on the schedule tab only),
    // Ctrl+F reaches the page's search field, Esc goes back one page.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // The frame's first frame is on screen: the first consent check.
    Q_INVOKABLE void frameShown();

signals:
    void currentIndexChanged();
    void windowWidthChanged();
    void layoutChanged();
    void onlineChanged();
    void floatingBottomBarChanged();
    // For the window's snack bar host: it replaces every message on screen and shows for
    // durationMs; kind is a SnackBarHost.Kind.
    void connectivityToastRequested(const QString &text, int kind, int durationMs);

private:
    void onBranchShown(int index);
    void stepSchedule(int delta);
    void trackTabView(int index);
    void onConnectivity(bool online);
    void setOnline(bool online);
    void checkConsent();
    void record(const char *event, core::Json props);
    void recordTiming(const char *event, std::chrono::microseconds duration, core::Json props);

    std::shared_ptr<AuthBloc> m_authBloc;
    std::shared_ptr<ThemeBloc> m_themeBloc;
    bool m_floatingBottomBar = true;
    std::shared_ptr<ScheduleBloc> m_scheduleBloc;
    std::shared_ptr<NewsBloc> m_newsBloc;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;
    std::shared_ptr<AnalyticsRepository> m_analytics;
    std::shared_ptr<ShellNavigation> m_navigation;
    QPointer<SearchFocusRegistry> m_searchRegistry;
    Clocks m_clocks;

    int m_currentIndex = ScheduleTab;
    qreal m_windowWidth = 0;
    bool m_isOnline = true;
    std::optional<bool> m_lastStatus;
    core::Subscription m_connectivity;
    core::Subscription m_branches;
    std::chrono::microseconds m_tabStartedAt{0};
    int m_tabStopwatchIndex = ScheduleTab;
    std::optional<qint64> m_lastScheduleStepMs;
    bool m_newsStarted = false;
    bool m_firstFrameSeen = false;
    bool m_disposing = false;
    // Declared in this order so the prompt goes before the question it waits on.
    std::unique_ptr<AnalyticsConsentDialog> m_consentQuestion;
    std::unique_ptr<AnalyticsConsentPrompt> m_consentPrompt;
};

} // namespace pylo::hub
