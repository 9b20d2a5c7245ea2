// The window and its tray icon in a real process on a real X server: the session's display with
// its XEmbed tray host (trayer, started by scripts/test-session.sh), and a private X server of
// this suite's own with no tray host at all. The window probe (helpers/window_probe.cpp) is
// the program under test; the suite drives it over stdin and reads its JSON answers.
#include <QtTest>

#include "platform/desktop_window_manager.h"
#include "platform/preferences_store.h"
#include "test_await.h"

using namespace pylo::core;
using pylo::test::spinUntil;
using namespace std::chrono_literals;

namespace {

class Probe {
public:
    Probe(const QString &display, const QString &prefsPath, const QStringList &options = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(PYLO_WINDOW_PROBE), QStringList{prefsPath} + options);
    }
    ~Probe() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The next answer, or an empty object when none came in time.
    QJsonObject next(std::chrono::milliseconds deadline = 15s) {
        spinUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, deadline);
        if (!m_process.canReadLine())
            return {};
        return QJsonDocument::fromJson(m_process.readLine()).object();
    }
    QJsonObject command(const QByteArray &what) {
        m_process.write(what + '\n');
        return next();
    }
    // Asks for the state until it shows what `shows` wants (the X server and the tray host act
    // in their own time) or the deadline passes; answers the last state seen.
    template <typename P> QJsonObject stateWhere(P &&shows, std::chrono::milliseconds deadline = 20s) {
        QDeadlineTimer timer(deadline);
        QJsonObject s = command("state");
        while (!shows(s) && !timer.hasExpired() && m_process.state() == QProcess::Running)
            s = command("state");
        return s;
    }
    QProcess &process() { return m_process; }
    // Everything the probe logged so far.
    QString errors() {
        m_errors += m_process.readAllStandardError();
        return QString::fromUtf8(m_errors);
    }

private:
    QProcess m_process;
    QByteArray m_errors;
};

QRect rectOf(const QJsonObject &o) {
    return QRect(o.value("x").toInt(), o.value("y").toInt(), o.value("w").toInt(), o.value("h").toInt());
}

} // namespace

class TstDesktopTray : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString prefsPath() const { return m_dir.filePath(QStringLiteral("preferences.json")); }

    void saveGeometry(const QRect &r) {
        SettingsPreferencesStore prefs(prefsPath());
        prefs.setDouble(DesktopWindowManager::kXKey, r.x());
        prefs.setDouble(DesktopWindowManager::kYKey, r.y());
        prefs.setDouble(DesktopWindowManager::kWidthKey, r.width());
        prefs.setDouble(DesktopWindowManager::kHeightKey, r.height());
    }

private slots:
    void init() { QFile::remove(prefsPath()); }

    void withATrayHostCloseHidesAndTheTrayBringsItBack() {
        const QString display = qEnvironmentVariable("DISPLAY");
        if (display.isEmpty() || qEnvironmentVariable("PYLO_TRAY_HOST") != QLatin1String("1"))
            QSKIP("needs the X display and tray host of scripts/test-session.sh (./test.sh)");
        const QRect saved(230, 140, 820, 520);
        saveGeometry(saved);

        Probe probe(display, prefsPath(), {QStringLiteral("--wait-for-tray")});
        QJsonObject s = probe.next(30s);
        QVERIFY2(s.value("after") == QLatin1String("ready"), qPrintable(probe.errors()));
        QVERIFY(s.value("trayAvailable").toBool());
        QVERIFY(s.value("tray").toBool());
        QCOMPARE(s.value("menu").toString(), QStringLiteral("Показать Pylo Hub|Выход"));
        // The window opened at the saved place, as the X server itself reports it, and the tray
        // host took the icon in.
        s = probe.stateWhere([&](const QJsonObject &o) {
            return rectOf(o.value("geometry").toObject()) == saved && rectOf(o.value("server").toObject()) == saved &&
                   o.value("server").toObject().value("mapped").toBool() && o.value("trayIconEmbedded").toBool();
        });
        QCOMPARE(rectOf(s.value("geometry").toObject()), saved);
        QCOMPARE(rectOf(s.value("server").toObject()), saved);
        QVERIFY(s.value("server").toObject().value("mapped").toBool());
        QVERIFY(s.value("trayIconEmbedded").toBool());

        const auto hidden = [](const QJsonObject &o) {
            return !o.value("visible").toBool() && !o.value("server").toObject().value("mapped").toBool();
        };
        const auto shownAtTheSavedPlace = [&](const QJsonObject &o) {
            return o.value("visible").toBool() && o.value("server").toObject().value("mapped").toBool() &&
                   rectOf(o.value("server").toObject()) == saved;
        };
        s = probe.command("close");
        QCOMPARE(s.value("visible").toBool(), false);
        s = probe.stateWhere(hidden);
        QCOMPARE(s.value("server").toObject().value("mapped").toBool(), false);
        QCOMPARE(probe.process().state(), QProcess::Running);

        s = probe.command("show");
        QCOMPARE(s.value("visible").toBool(), true);
        s = probe.stateWhere(shownAtTheSavedPlace);
        QVERIFY(s.value("server").toObject().value("mapped").toBool());
        QCOMPARE(rectOf(s.value("server").toObject()), saved);

        s = probe.command("close");
        QCOMPARE(s.value("visible").toBool(), false);
        QVERIFY(hidden(probe.stateWhere(hidden)));
        s = probe.command("click");
        QCOMPARE(s.value("visible").toBool(), true);
        QVERIFY(shownAtTheSavedPlace(probe.stateWhere(shownAtTheSavedPlace)));

        probe.process().write("exit\n");
        QVERIFY(probe.process().waitForFinished(10000));
        QCOMPARE(probe.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.process().exitCode(), 0);
    }

    void withoutATrayHostCloseMinimises() {
        // An X server of our own, on which no tray host runs.
        QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(5000))
            QSKIP("Xvfb is not installed");
        auto stopXvfb = qScopeGuard([&] {
            xvfb.terminate();
            if (!xvfb.waitForFinished(5000))
                xvfb.kill();
        });
        QVERIFY(spinUntil([&] { return xvfb.canReadLine(); }));
        const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();

        Probe probe(display, prefsPath());
        QJsonObject s = probe.next();
        QVERIFY2(s.value("after") == QLatin1String("ready"), qPrintable(probe.errors()));
        QCOMPARE(s.value("trayAvailable").toBool(), false);
        QCOMPARE(s.value("tray").toBool(), false);
        // No saved geometry: the start-up place stays, centred on the screen.
        const QRect centred(190, 100, 900, 600);
        s = probe.stateWhere([&](const QJsonObject &o) { return rectOf(o.value("server").toObject()) == centred; });
        QCOMPARE(rectOf(s.value("server").toObject()), centred);

        for (int i = 0; i < 2; ++i) {
            s = probe.command("close");
            QCOMPARE(s.value("visible").toBool(), true);
            QCOMPARE(s.value("minimized").toBool(), true);
            QCOMPARE(probe.process().state(), QProcess::Running);
        }
        const QString log = probe.errors();
        QVERIFY2(log.contains("⚠️ System tray initialization failed: no system tray on this desktop"), qPrintable(log));
        QCOMPARE(log.count("⚠️ No system tray: the window is minimised instead of hidden"), 1);
    }
};

QTEST_GUILESS_MAIN(TstDesktopTray)
#include "tst_desktop_tray.moc"
