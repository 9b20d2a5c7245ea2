// The title bar as a user meets it: its buttons and drag area drive the window it is given, and
// over a real window it follows the window's state however it changed.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/desktop_window_manager.h"
#include "platform/preferences_store.h"
#include "presentation/title_bar/title_bar_controller.h"
#include "test_await.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

class TstTitleBar : public QObject {
    Q_OBJECT

private slots:
    void titleBarDrivesTheWindow();
    void titleBarOverARealWindow();
};

namespace {

// Records what the title bar asked of the window; the test plays the window's events.
class RecordingWindow final : public pylo::core::DesktopWindowContract {
public:
    QStringList calls;
    bool maximized = false;
    QCoro::Task<void> initialize(QWindow *) override { co_return; }
    QCoro::Task<void> setUpTray() override { co_return; }
    QCoro::Task<void> restoreGeometry() override { co_return; }
    QCoro::Task<void> persistGeometry() override { co_return; }
    QCoro::Task<void> minimizeToTray() override {
        calls << QStringLiteral("tray");
        co_return;
    }
    QCoro::Task<void> showFromTray() override { co_return; }
    bool isMaximized() const override { return maximized; }
    void maximize() override { calls << QStringLiteral("maximize"); }
    void unmaximize() override { calls << QStringLiteral("unmaximize"); }
    void minimize() override { calls << QStringLiteral("minimize"); }
    void startSystemMove() override { calls << QStringLiteral("move"); }
    void report(bool now) {
        maximized = now;
        emit maximizedChanged(now);
    }
};

} // namespace

void TstTitleBar::titleBarDrivesTheWindow() {
    auto window = std::make_shared<RecordingWindow>();
    TitleBarController controller(window);
    ViewHarness h; // goes before the controller it shows
    QQuickItem *bar = h.load(QStringLiteral("PyloTitleBar"),
                             {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&controller)}}, QSize(640, 36));
    QVERIFY(bar);
    QCOMPARE(bar->height(), 36.0);
    QQuickItem *maximize = h.find(QStringLiteral("titleBarMaximizeButton"));
    QCOMPARE(maximize->property("iconName").toString(), QStringLiteral("maximize"));

    h.click(h.find(QStringLiteral("titleBarMinimizeButton")));
    h.click(maximize);
    QCOMPARE(window->calls, QStringList({"minimize", "maximize"}));
    // The icon follows the window, not the click.
    QCOMPARE(maximize->property("iconName").toString(), QStringLiteral("maximize"));
    window->report(true);
    QCOMPARE(maximize->property("iconName").toString(), QStringLiteral("restore"));
    QCOMPARE(maximize->property("accessibleName").toString(), QStringLiteral("Восстановить"));
    h.click(maximize);
    QCOMPARE(window->calls.last(), QStringLiteral("unmaximize"));

    // Double-clicking the drag area toggles; dragging it moves the window.
    window->calls.clear();
    QQuickItem *drag = h.find(QStringLiteral("titleBarDragArea"));
    const QPoint inDrag = drag->mapToScene(QPointF(200, 18)).toPoint();
    // The test's clock puts each double click well apart from the one before (QTest's mouse
    // events carry their own time stamps), so no real time needs to pass between them.
    QTest::mouseDClick(h.window(), Qt::LeftButton, Qt::NoModifier, inDrag);
    window->report(false);
    QTest::mouseDClick(h.window(), Qt::LeftButton, Qt::NoModifier, inDrag);
    QCOMPARE(window->calls, QStringList({"unmaximize", "maximize"}));
    window->calls.clear();
    QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, inDrag);
    for (int dx = 5; dx <= 60; dx += 5)
        QTest::mouseMove(h.window(), inDrag + QPoint(dx, 0));
    QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, inDrag + QPoint(60, 0));
    QCOMPARE(window->calls, QStringList({"move"}));

    window->calls.clear();
    h.click(h.find(QStringLiteral("titleBarCloseButton")));
    QCOMPARE(window->calls, QStringList({"tray"}));
    h.saveScreenshot(QStringLiteral("title_bar_light"));
}

void TstTitleBar::titleBarOverARealWindow() {
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("without a window manager an X server keeps the window's state as it is");
    QTemporaryDir dir;
    auto preferences = std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("p.json")));
    QWindow window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window service the tray uses; here, without a QApplication, it has no tray.
    auto manager = std::make_shared<pylo::core::DesktopWindowManager>(preferences);
    pylo::test::await(manager->initialize(&window));
    TitleBarController controller(manager);
    QSignalSpy changes(&controller, &TitleBarController::maximizedChanged);
    controller.toggleMaximize();
    QVERIFY(QTest::qWaitFor([&] { return controller.isMaximized(); }));
    controller.toggleMaximize();
    QVERIFY(QTest::qWaitFor([&] { return !controller.isMaximized(); }));
    QCOMPARE(changes.count(), 2);
    // Maximised by other means, the title bar follows too.
    window.showMaximized();
    QVERIFY(QTest::qWaitFor([&] { return controller.isMaximized(); }));
    window.showNormal();
    QVERIFY(QTest::qWaitFor([&] { return !controller.isMaximized(); }));

    // Without a tray, closing minimises: a hidden window could not come back.
    controller.close();
    QVERIFY(QTest::qWaitFor([&] { return window.windowStates().testFlag(Qt::WindowMinimized); }));
    QVERIFY(window.isVisible());
}

PYLO_VIEW_TEST_MAIN(TstTitleBar)
#include "tst_title_bar.moc"
