// The start-up's steps around the first frame: the API client's timing callback, the launch
// events and the end of the cold start, and the window's hand-over to the window service.
#include <QtTest>

#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "app/launch_steps.h"
#include "app/main_window.h"
#include "auth_test_support.h"
#include "di/service_locator.h"
#include "log_capture.h"
#include "network/analytics_interceptor.h"
#include "platform/desktop_window_manager.h"
#include "platform/preferences_store.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "test_await.h"
#include "utils/detach.h"

using namespace pylo::hub;
using namespace pylo::core;
using auth_test::RecordingAnalytics;
using pylo::test::await;

// Calls the start-up steps directly, with a recording analytics double and throwaway services in
// place of the running program. Steps that return a task are awaited to their end; API timings are
// recorded in the background, so those tests turn the event loop before they look at the result.
// Failure cases are judged by what is logged and by which state stays unchanged. The window tests
// use real windows and therefore need a GUI application.
class TstStartup : public QObject {
    Q_OBJECT

private slots:
    void timingsBecomeRequestOrErrorEvents_data();
    void timingsBecomeRequestOrErrorEvents();
    void aFailingRecorderIsNotHeardOfByTheClient();
    void theLaunchStepRecordsAndEndsTheColdStart();
    void aFailedLaunchRecordingKeepsTheColdStart();
    void theWindowStepHandsTheWindowOver();
    void withoutAWindowServiceTheWindowStepOnlyLogs();
    void theWindowIsShapedBeforeTheServices();
    void aLaterLaunchBringsAMinimisedWindowBack();
    void softwareDrawsOnlyWithoutADeviceOrAChoice_data();
    void softwareDrawsOnlyWithoutADeviceOrAChoice();
};

// An expected text is the event's name, a space and its parameters as JSON.
void TstStartup::timingsBecomeRequestOrErrorEvents_data() {
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("answered")
        << false
        << R"(api_request {"endpoint":"/api/news/:id","method":"GET","status_code":200,"duration_ms":42,"is_retry":false})";
    // The status is 200 in this row too, so the status cannot be what selects api_error. The same
    // flag also turns is_retry to true.
    QTest::newRow("failed")
        << true
        << R"(api_error {"endpoint":"/api/news/:id","method":"GET","status_code":200,"duration_ms":42,"is_retry":true,"error_type":"timeout"})";
}

void TstStartup::timingsBecomeRequestOrErrorEvents() {
    QFETCH(bool, failed);
    QFETCH(QString, expected);
    auto analytics = std::make_shared<RecordingAnalytics>();
    ApiTimingRecord record{QStringLiteral("/api/news/:id"),
                           QStringLiteral("GET"),
                           200,
                           42,
                           failed,
                           failed ? std::optional<QString>(QStringLiteral("timeout")) : std::nullopt};
    recordApiTiming(analytics, record);
    // Recording finishes after the call has returned, hence the retrying comparison. Comparing the
    // whole list also catches a second event for the same request.
    QTRY_COMPARE(analytics->texts(), QStringList{expected});
}

void TstStartup::aFailingRecorderIsNotHeardOfByTheClient() {
    auto analytics = std::make_shared<RecordingAnalytics>();
    analytics->failing = true;
    int reported = 0;
    // The sink receives errors that escape from detached work; here it only counts them.
    setUnhandledErrorSink([&](std::exception_ptr) { ++reported; });
    recordApiTiming(analytics, ApiTimingRecord{QStringLiteral("/api/x"), QStringLiteral("POST"), 500, 3, false, {}});
    // Lets the failing recording run to its end; without this, a count of zero would prove
    // nothing.
    pylo::test::drainEvents();
    QCOMPARE(reported, 0);
    setUnhandledErrorSink({});
}

void TstStartup::theLaunchStepRecordsAndEndsTheColdStart() {
    auto analytics = std::make_shared<RecordingAnalytics>();
    auto ttuc = std::make_shared<TtucTracker>(analytics);
    QVERIFY(ttuc->isColdStart());
    // 1234 ms and 567 µs make 1234567 µs. The odd microseconds show that the duration is not cut
    // to whole milliseconds on its way to the event.
    await(runLaunchStep(analytics, ttuc, std::chrono::milliseconds(1234) + std::chrono::microseconds(567)));
    // The inner parentheses keep the commas of the list from being read as separate macro
    // arguments.
    QCOMPARE(analytics->texts(), (QStringList{R"(app_launch {"cold":true})", R"(app_cold_start_duration {"warm":false})"}));
    QCOMPARE(analytics->events.back().durationUs, std::optional<qint64>(1234567));
    QVERIFY(!ttuc->isColdStart());
}

void TstStartup::aFailedLaunchRecordingKeepsTheColdStart() {
    auto analytics = std::make_shared<RecordingAnalytics>();
    auto ttuc = std::make_shared<TtucTracker>(analytics);
    analytics->failing = true;
    pylo::test::LogCapture log;
    // The step still comes to its end when recording fails; the failure is left in the log.
    await(runLaunchStep(analytics, ttuc, std::chrono::seconds(1)));
    QVERIFY(log.contains(QStringLiteral("analytics: launch track failed")));
    // The cold start is ended only by a launch that was recorded, so the tracker still reports one
    // here.
    QVERIFY(ttuc->isColdStart());
}

void TstStartup::theWindowStepHandsTheWindowOver() {
    // Declared first so that it is destroyed last, after the store whose file lies in it.
    QTemporaryDir dir;
    ServiceLocator locator;
    auto prefs = std::make_shared<SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    auto manager = std::make_shared<DesktopWindowManager>(prefs);
    // Registered under the contract's type, which is how the window step finds it; the step is
    // given only the locator and the window.
    locator.registerSingleton<DesktopWindowContract>(manager);
    QWindow window;
    window.resize(640, 480);
    window.show();
    pylo::test::LogCapture log;
    // A QPointer turns null if its window is destroyed, so a step that runs asynchronously does
    // not have to hold a dangling pointer.
    await(runWindowStep(&locator, QPointer<QWindow>(&window)));
    QCOMPARE(manager->window(), &window);
    QVERIFY(!log.contains(QStringLiteral("Failed to initialize desktop window manager")));
}

void TstStartup::withoutAWindowServiceTheWindowStepOnlyLogs() {
    ServiceLocator locator;
    QWindow window;
    pylo::test::LogCapture log;
    // The locator is empty. The step must still finish, because a missing window service costs the
    // tray and the listeners but not the start.
    await(runWindowStep(&locator, QPointer<QWindow>(&window)));
    QVERIFY(log.contains(QStringLiteral("DesktopWindowContract not registered in DI — tray/listeners disabled")));
}

void TstStartup::theWindowIsShapedBeforeTheServices() {
    QQuickView window;
    // Starts from a maximised state so that the later check on window states shows it being
    // cleared, not merely never set.
    window.setWindowStates(Qt::WindowMaximized);
    prepareMainWindow(window);
    // Shown with its root view in it, not as an empty window.
    QVERIFY(!window.isVisible());
    showMainWindow(window);
    QVERIFY(window.isVisible());
    QVERIFY(window.flags() & Qt::FramelessWindowHint);
    QCOMPARE(window.type(), Qt::Window); // a normal window, shown in the taskbar
    QVERIFY(!(window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)));
    QCOMPARE(window.size(), QSize(1280, 800));
    QCOMPARE(window.minimumSize(), QSize(400, 600));
    // A fresh QWindow supplies Qt's default maximum, so the test does not spell out that number.
    QCOMPARE(window.maximumSize(), QWindow().maximumSize()); // none set
    const QRect area = window.screen()->availableGeometry();
    // The available area leaves out panels and taskbars. On a free area of 1920 by 1080 at the
    // origin, a window of 1280 by 800 stands at 320, 140, and both centres are 959, 539.
    QCOMPARE(window.geometry().center(), area.center());
}

void TstStartup::aLaterLaunchBringsAMinimisedWindowBack() {
    QQuickView window;
    prepareMainWindow(window);
    window.showMinimized();
    // The window must be seen minimised first; otherwise the check after bringToFront could pass
    // without that call having done anything. State changes may arrive later from the window
    // system, hence the retries.
    QTRY_VERIFY(window.windowStates() & Qt::WindowMinimized);
    bringToFront(&window);
    QTRY_VERIFY(!(window.windowStates() & Qt::WindowMinimized));
    QVERIFY(window.isVisible());
    // A hidden window is a separate case from a minimised one: it has to be shown again.
    window.hide();
    bringToFront(&window);
    QVERIFY(window.isVisible());
    // A null window is accepted and does nothing; the test passes by getting past this call.
    bringToFront(nullptr);
}

void TstStartup::softwareDrawsOnlyWithoutADeviceOrAChoice_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("software");
    const QStringList none;
    QTest::newRow("no device") << none << none << true;
    QTest::newRow("a render node") << none << QStringList{"/dev/dri/renderD128"} << false;
    // One kind of device node is enough: neither a render node nor a card has to be accompanied by
    // the other.
    QTest::newRow("a card only") << none << QStringList{"/dev/dri/card0"} << false;
    QTest::newRow("the vendor's own node") << none << QStringList{"/dev/nvidiactl"} << false;
    // There is no device here either, yet the answer is false: a choice already made in the
    // environment is left to stand, even when it names software itself.
    QTest::newRow("a renderer asked for") << QStringList{"QT_QUICK_BACKEND=software"} << none << false;
    QTest::newRow("a graphics API asked for") << QStringList{"QSG_RHI_BACKEND=opengl"} << none << false;
    // The variable is present but has no value, which counts the same as not being set.
    QTest::newRow("an empty choice is none") << QStringList{"QT_QUICK_BACKEND="} << none << true;
}

void TstStartup::softwareDrawsOnlyWithoutADeviceOrAChoice() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, devices);
    QFETCH(bool, software);
    QProcessEnvironment env;
    // An unrelated variable keeps the environment from being empty, so the rows without a choice
    // test the relevant names and not mere emptiness.
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/someone"));
    // Each pair is split at its first "=": "QSG_RHI_BACKEND=opengl" gives that name and "opengl",
    // while "QT_QUICK_BACKEND=" gives the name and an empty value.
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QCOMPARE(drawsInSoftware(env, devices), software);
}

// Creates a GUI application, without which no QWindow or QQuickView can be made.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
