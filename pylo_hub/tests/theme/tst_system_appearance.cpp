// The desktop's dark or light look, as the "system" theme mode follows it while the program runs:
// the desktop portal's colour scheme over the session bus (a stand-in of the portal's settings
// interface on the test session's bus), and the application palette where the portal says
// nothing; then the look of the interface preferences' holder following it.
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QtTest>

#include "desktop_portal_standin.h"
#include "presentation/theme/view/system_appearance.h"
#include "presentation/theme/view/theme_provider.h"
#include "themes_test_support.h"

using namespace pylo::hub;

namespace {

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    return p;
}

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf4));
    p.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    return p;
}

} // namespace

class TstSystemAppearance : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::setPalette(lightPalette()); }
    void cleanup() { QGuiApplication::setPalette(lightPalette()); }

    // What the portal answers at start decides; where it says nothing, the palette does.
    void theLookAtStart_data() {
        QTest::addColumn<int>("scheme"); // -1: the setting is not there
        QTest::addColumn<bool>("paletteDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("prefers dark, light palette") << 1 << false << true;
        QTest::newRow("prefers light, dark palette") << 2 << true << false;
        QTest::newRow("no preference, dark palette") << 0 << true << true;
        QTest::newRow("no preference, light palette") << 0 << false << false;
        QTest::newRow("no such setting, dark palette") << -1 << true << true;
        QTest::newRow("a value it does not know, light palette") << 7 << false << false;
    }
    void theLookAtStart() {
        QFETCH(int, scheme);
        QFETCH(bool, paletteDark);
        QFETCH(bool, dark);
        DesktopPortalStandin portal;
        QVERIFY(portal.registered());
        portal.setColorScheme(scheme < 0 ? std::nullopt : std::optional<uint>(uint(scheme)), false);
        QGuiApplication::setPalette(paletteDark ? darkPalette() : lightPalette());
        SystemAppearance system({portal.busName()});
        system.start();
        QTRY_COMPARE(portal.reads(), 1);
        QTRY_COMPARE(system.isDark(), dark);
        // Settled: nothing more comes.
        QTest::qWait(100);
        QCOMPARE(system.isDark(), dark);
    }

    // Switching the desktop between dark and light while the program runs: each change the portal
    // announces is taken at once, another setting's change is not; once the portal has no
    // preference, the palette decides again.
    void followsThePortal() {
        DesktopPortalStandin portal;
        QVERIFY(portal.registered());
        portal.setColorScheme(2, false);
        SystemAppearance system({portal.busName()});
        QSignalSpy changed(&system, &SystemAppearance::changed);
        system.start();
        QTRY_COMPARE(portal.reads(), 1);
        QVERIFY(!system.isDark());
        // The portal counts the question when it comes, before its answer is back; the bus may
        // still be taking the program's match rule then, on its own thread. The first change is
        // announced until it is heard; it is taken once.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!system.isDark())
                    portal.setColorScheme(1);
                return system.isDark();
            },
            10000));
        QCOMPARE(changed.size(), 1);
        portal.announceOther(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"), 2);
        portal.announceOther(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 2);
        QTest::qWait(200);
        QVERIFY(system.isDark());
        portal.setColorScheme(2);
        QTRY_VERIFY(!system.isDark());
        QCOMPARE(changed.size(), 2);
        // No preference: the (dark) palette stands.
        QGuiApplication::setPalette(darkPalette());
        QVERIFY(!system.isDark());
        portal.setColorScheme(0);
        QTRY_VERIFY(system.isDark());
        QCOMPARE(changed.size(), 3);
    }

    // Without a portal on the bus the platform theme's palette is followed as it changes.
    void followsThePaletteWithoutAPortal() {
        SystemAppearance system({QStringLiteral("org.pylo.test.no_such_portal")});
        QSignalSpy changed(&system, &SystemAppearance::changed);
        system.start();
        QVERIFY(!system.isDark());
        QGuiApplication::setPalette(darkPalette());
        QVERIFY(system.isDark());
        QGuiApplication::setPalette(lightPalette());
        QVERIFY(!system.isDark());
        QCOMPARE(changed.size(), 2);
    }

    // The look the views bind to follows: in "system" mode a switch of the desktop changes the
    // theme at once; in a chosen mode, or under a custom theme, it changes nothing.
    void theViewsLookFollows() {
        DesktopPortalStandin portal;
        QVERIFY(portal.registered());
        portal.setColorScheme(2, false);
        SystemAppearance system({portal.busName()});
        system.start();
        QTRY_COMPARE(portal.reads(), 1);
        themes_test::UserThemes u;
        ThemeProvider theme;
        theme.setSystemAppearance(&system);
        theme.follow(u.themeBloc);
        QCOMPARE(u.themeBloc->state().themeMode, ThemeMode::system);
        QVERIFY(!theme.isDark());
        portal.setColorScheme(1);
        QTRY_VERIFY(theme.isDark());
        portal.setColorScheme(2);
        QTRY_VERIFY(!theme.isDark());

        u.themeBloc->add(SetThemeModeEvent{ThemeMode::light});
        QTRY_COMPARE(u.themeBloc->state().themeMode, ThemeMode::light);
        portal.setColorScheme(1);
        QTRY_VERIFY(system.isDark());
        QVERIFY(!theme.isDark());
    }
};

QTEST_MAIN(TstSystemAppearance)
#include "tst_system_appearance.moc"
