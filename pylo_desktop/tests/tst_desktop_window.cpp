// The window service over a real QQuickWindow on the offscreen platform, which has no system tray:
// geometry restore and the debounced save into the real preferences file, close handling without
// a tray, the title bar's operations and the service's registration. The tray itself is exercised
// under X11 with a tray host in tst_desktop_tray.
#include <QtTest>

#include <QQuickWindow>

#include "di/pylo_desktop_package_module.h"
#include "di/service_locator.h"
#include "error/exceptions.h"
#include "log_capture.h"
#include "platform/desktop_window_manager.h"
#include "platform/preferences_store.h"
#include "test_await.h"

using namespace pylo::core;
using pylo::test::await;
using pylo::test::spinUntil;
using namespace std::chrono_literals;

namespace {
// The real store, with a count of geometry writes and of the rewrites of its file.
class CountingStore final : public PreferencesStore {
public:
    explicit CountingStore(const QString &path) : m_real(path) {}
    int geometryWrites = 0;
    int rewrites = 0;

    std::optional<bool> getBool(const QString &k) const override { return m_real.getBool(k); }
    std::optional<qint64> getInt(const QString &k) const override { return m_real.getInt(k); }
    std::optional<double> getDouble(const QString &k) const override { return m_real.getDouble(k); }
    std::optional<QString> getString(const QString &k) const override { return m_real.getString(k); }
    std::optional<QStringList> getStringList(const QString &k) const override { return m_real.getStringList(k); }
    bool setBool(const QString &k, bool v) override { return write(PreferencesBatch().setBool(k, v)); }
    bool setInt(const QString &k, qint64 v) override { return write(PreferencesBatch().setInt(k, v)); }
    bool setDouble(const QString &k, double v) override { return write(PreferencesBatch().setDouble(k, v)); }
    bool setString(const QString &k, const QString &v) override { return write(PreferencesBatch().setString(k, v)); }
    bool setStringList(const QString &k, const QStringList &v) override {
        return write(PreferencesBatch().setStringList(k, v));
    }
    bool remove(const QString &k) override { return write(PreferencesBatch().remove(k)); }
    bool write(const PreferencesBatch &batch) override {
        ++rewrites;
        for (const auto &c : batch.changes())
            if (c.key == DesktopWindowManager::kXKey)
                ++geometryWrites;
        return m_real.write(batch);
    }
    bool contains(const QString &k) const override { return m_real.contains(k); }
    QStringList keys() const override { return m_real.keys(); }

private:
    SettingsPreferencesStore m_real;
};
} // namespace

class TstDesktopWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<CountingStore> m_prefs;
    std::unique_ptr<QQuickWindow> m_window;
    const QRect m_startGeometry{150, 100, 400, 300};

    QString prefsPath() const { return m_dir.filePath(QStringLiteral("preferences.json")); }

    void showWindow() {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setFlag(Qt::FramelessWindowHint);
        m_window->setGeometry(m_startGeometry);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    std::unique_ptr<DesktopWindowManager> initialized() {
        auto manager = std::make_unique<DesktopWindowManager>(m_prefs);
        await(manager->initialize(m_window.get()));
        return manager;
    }

    void storeGeometry(const QVariantList &values) {
        const QStringList keys{DesktopWindowManager::kXKey, DesktopWindowManager::kYKey, DesktopWindowManager::kWidthKey,
                               DesktopWindowManager::kHeightKey};
        for (int i = 0; i < values.size() && i < keys.size(); ++i)
            if (values.at(i).isValid())
                m_prefs->setDouble(keys.at(i), values.at(i).toDouble());
    }

    QRect storedGeometry() const {
        SettingsPreferencesStore s(prefsPath());
        return QRect(int(s.getDouble(DesktopWindowManager::kXKey).value_or(-1)),
                     int(s.getDouble(DesktopWindowManager::kYKey).value_or(-1)),
                     int(s.getDouble(DesktopWindowManager::kWidthKey).value_or(-1)),
                     int(s.getDouble(DesktopWindowManager::kHeightKey).value_or(-1)));
    }

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void init() {
        QFile::remove(prefsPath());
        m_prefs = std::make_shared<CountingStore>(prefsPath());
    }
    void cleanup() { m_window.reset(); }

    void restoresOnlyAReachableGeometry_data() {
        QTest::addColumn<QVariantList>("stored");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QString>("logged");
        const QRect start{150, 100, 400, 300};
        QTest::newRow("first run") << QVariantList{} << start << "";
        QTest::newRow("three of four keys") << QVariantList{10.0, 20.0, 500.0} << start << "";
        QTest::newRow("saved place") << QVariantList{40.0, 30.0, 520.0, 380.0} << QRect(40, 30, 520, 380) << "";
        QTest::newRow("fractions round") << QVariantList{40.4, 30.6, 520.5, 380.2} << QRect(40, 31, 521, 380) << "";
        QTest::newRow("partly off the left edge")
            << QVariantList{-200.0, 50.0, 400.0, 300.0} << QRect(-200, 50, 400, 300) << "";
        QTest::newRow("on an unplugged monitor") << QVariantList{2500.0, 100.0, 400.0, 300.0} << start
                                                 << "⚠️ Saved window geometry lies outside every screen";
        QTest::newRow("no area") << QVariantList{40.0, 30.0, 0.0, 380.0} << start
                                 << "⚠️ Failed to restore window geometry: the saved geometry has no area";
        QTest::newRow("absurd numbers")
            << QVariantList{1e12, 30.0, 400.0, 300.0} << start
            << "⚠️ Failed to restore window geometry: the saved geometry holds an impossible value";
    }
    void restoresOnlyAReachableGeometry() {
        QFETCH(QVariantList, stored);
        QFETCH(QRect, expected);
        QFETCH(QString, logged);
        storeGeometry(stored);
        showWindow();
        pylo::test::LogCapture log;
        auto manager = initialized();
        QCOMPARE(m_window->geometry(), expected);
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.all()));
    }

    // Until no save is pending: whatever moved the window before has been saved by then.
    static void waitUntilSaved(const DesktopWindowManager &manager) {
        QVERIFY(spinUntil([&] { return !manager.hasPendingSave(); }, 10s));
    }

    void aBurstOfMovesIsSavedOnceAfterItEnds() {
        showWindow();
        auto manager = initialized();
        waitUntilSaved(*manager);
        const int before = m_prefs->geometryWrites;

        // A drag: a move every 40 ms for one and a half seconds, three times the save's delay.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longestGap = 0;
        int step = 0;
        int writesAtLastMove = before;
        QTimer pace;
        QObject::connect(&pace, &QTimer::timeout, [&] {
            ++step;
            m_window->setPosition(m_startGeometry.topLeft() + QPoint(step * 3, step));
            writesAtLastMove = m_prefs->geometryWrites;
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
        });
        pace.start(40);
        QVERIFY(spinUntil([&] { return clock.elapsed() >= 1500; }, 10s));
        pace.stop();
        QVERIFY(spinUntil([&] { return m_prefs->geometryWrites > writesAtLastMove; }, 10s));
        waitUntilSaved(*manager);
        // Exactly one save after the last move. A burst whose moves came closer than the delay
        // saves nothing while it lasts; a loaded machine may leave a longer gap, and a save then
        // comes in between, which is right too.
        QCOMPARE(m_prefs->geometryWrites, writesAtLastMove + 1);
        if (longestGap < DesktopWindowManager::kSaveDelay.count())
            QCOMPARE(writesAtLastMove, before);
        QCOMPARE(storedGeometry(), m_window->geometry());
    }

    // The four numbers of a place are one rewrite of the preferences file, not four.
    void aSaveIsOneRewriteOfTheFile() {
        showWindow();
        auto manager = initialized();
        waitUntilSaved(*manager);
        const int saves = m_prefs->geometryWrites;
        const int rewrites = m_prefs->rewrites;
        m_window->setPosition(m_startGeometry.topLeft() + QPoint(30, 20));
        QVERIFY(spinUntil([&] { return m_prefs->geometryWrites > saves; }, 10s));
        waitUntilSaved(*manager);
        QCOMPARE(m_prefs->geometryWrites, saves + 1);
        QCOMPARE(m_prefs->rewrites, rewrites + 1);
        QCOMPARE(storedGeometry(), m_window->geometry());
    }

    void aMinimisedWindowIsNotSaved() {
        showWindow();
        auto manager = initialized();
        waitUntilSaved(*manager);
        const int before = m_prefs->geometryWrites;
        m_window->showMinimized();
        m_window->setPosition(-32000, -32000);
        // The window system's events are delivered by now; a save that the move made due has
        // run once none is pending, and a minimised window's place is not kept.
        pylo::test::drainEvents();
        waitUntilSaved(*manager);
        QCOMPARE(m_prefs->geometryWrites, before);
        await(manager->persistGeometry());
        QCOMPARE(m_prefs->geometryWrites, before);
    }

    void withoutATrayCloseMinimisesAndSaysSoOnce() {
        showWindow();
        pylo::test::LogCapture log;
        auto manager = initialized();
        QVERIFY(!log.contains("System tray initialization failed")); // the tray is a step of its own
        await(manager->setUpTray());
        QVERIFY2(log.contains("⚠️ System tray initialization failed: no system tray on this desktop"),
                 qPrintable(log.all()));
        QVERIFY(!manager->trayIcon());
        QVERIFY(!manager->hasTray());

        for (int i = 0; i < 2; ++i) {
            QVERIFY(!m_window->close()); // the close request is refused
            QVERIFY(m_window->isVisible());
            QVERIFY(m_window->windowStates() & Qt::WindowMinimized);
            await(manager->showFromTray());
            QVERIFY(!(m_window->windowStates() & Qt::WindowMinimized));
            QVERIFY(m_window->isVisible());
        }
        await(manager->minimizeToTray()); // the title bar's close button takes the same way
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->windowStates() & Qt::WindowMinimized);
        QCOMPARE(log.count("⚠️ No system tray: the window is minimised instead of hidden"), 1);
    }

    void showFromTrayKeepsAMaximisedWindowMaximised() {
        showWindow();
        auto manager = initialized();
        m_window->setWindowStates(Qt::WindowMaximized | Qt::WindowMinimized);
        await(manager->showFromTray());
        QCOMPARE(m_window->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
    }

    void initializeWithoutAWindowFails() {
        DesktopWindowManager manager(m_prefs);
        QVERIFY_THROWS_EXCEPTION(StateError, await(manager.initialize(nullptr)));
    }

    void theTitleBarsOperationsActOnTheWindowTakenOver() {
        DesktopWindowManager manager(m_prefs);
        QSignalSpy maximized(&manager, &DesktopWindowContract::maximizedChanged);
        // Before a window is taken over there is nothing to act on.
        manager.maximize();
        manager.minimize();
        manager.startSystemMove();
        QVERIFY(!manager.isMaximized());
        showWindow();
        m_window->showMaximized();
        QVERIFY(spinUntil([&] { return m_window->windowStates().testFlag(Qt::WindowMaximized); }));
        await(manager.initialize(m_window.get()));
        // Taken over maximised: said at once.
        QVERIFY(manager.isMaximized());
        QCOMPARE(maximized.count(), 1);
        manager.unmaximize();
        QVERIFY(spinUntil([&] { return !manager.isMaximized(); }));
        QCOMPARE(maximized.count(), 2);
        QCOMPARE(maximized.at(1).at(0).toBool(), false);
        manager.minimize();
        QVERIFY(spinUntil([&] { return m_window->windowStates().testFlag(Qt::WindowMinimized); }));
        QVERIFY(!manager.isMaximized());
        QCOMPARE(maximized.count(), 2);
    }

    void theDesktopModuleRegistersTheWindowServiceLazily() {
        ServiceLocator locator;
        PyloDesktopPackageModule().init(locator);
        QVERIFY(locator.isRegistered<DesktopWindowContract>());
        QVERIFY(!locator.isBuilt<DesktopWindowContract>());
        // It needs the preferences store that the application registers later.
        QVERIFY_THROWS_EXCEPTION(StateError, locator.get<DesktopWindowContract>());
        locator.registerSingleton<PreferencesStore>(m_prefs);
        const auto service = locator.get<DesktopWindowContract>();
        QVERIFY(std::dynamic_pointer_cast<DesktopWindowManager>(service));
        QCOMPARE(locator.get<DesktopWindowContract>(), service);
        locator.reset();
    }
};

QTEST_MAIN(TstDesktopWindow)
#include "tst_desktop_window.moc"
