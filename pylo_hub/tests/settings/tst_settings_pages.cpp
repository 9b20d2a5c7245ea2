// The four settings pages as a user meets them in a real window: the appearance page over the
// real interface-preferences holder and a real preferences file; the devices page over the real
// settings repository talking HTTPS to the stand-in; the notification preferences with their
// pickers and the reminder dialog; the About page with its counter, links and consent. Each
// page is pictured light and dark at font scale 1.0 and 1.5.
#include <QAccessible>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "auth_test_support.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/services/subgroup_registry_service.h"
#include "di/service_locator.h"
#include "frame_test_support.h"
#include "page_test_support.h"
#include "platform/preferences_store.h"
#include "presentation/schedule/bloc/subgroup_registry_cubit.h"
#include "presentation/settings/bloc/notifications_settings_cubit.h"
#include "presentation/settings/bloc/settings_bloc.h"
#include "presentation/settings/view/about_view_model.h"
#include "presentation/settings/view/appearance_view_model.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "repo_test_support.h"
#include "settings_test_support.h"
#include "update_test_support.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::core::Json;
using pylo::test::spinUntil;
using pylo::test::ViewHarness;

namespace {

// The name is read through the accessibility interface, as a screen reader would get it, not from
// the item's own QML properties. An item that has no such interface gives an empty string, so a
// comparison fails with a readable message and nothing is dereferenced.
QString accessibleName(QQuickItem *item) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A lookup that finds nothing comes back as "<missing name>", so a failed comparison tells which
// object name was absent. The search goes through findInWindow, which this suite also uses to
// reach the parts of dialogs and pickers.
QString textOf(ViewHarness &h, const char *name) {
    QQuickItem *item = h.findInWindow(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// The parts every page of this suite stands on: a preferences file, the interface-preferences
// holder over it, the authentication holder over a fake repository, and a recording analytics
// store registered where state holders look it up.
struct Bench {
    // The order of these members matters: the store takes its path from the directory, the theme
    // holder takes the store and the authentication holder takes the fake repository. Destruction
    // runs the other way round, so the directory goes last, after the objects that use files in
    // it.
    QTemporaryDir dir;
    std::shared_ptr<pylo::core::SettingsPreferencesStore> prefs =
        std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    std::shared_ptr<ThemeBloc> themeBloc = ThemeBloc::create(prefs, nullptr, nullptr);
    std::shared_ptr<auth_test::FakeAuthRepository> authRepo = std::make_shared<auth_test::FakeAuthRepository>();
    std::shared_ptr<AuthBloc> auth = frame_test::authBlocOver(authRepo);
    std::shared_ptr<frame_test::ConsentAnalytics> analytics = std::make_shared<frame_test::ConsentAnalytics>();
    ViewHarness h;
    // An owning raw pointer that the destructor deletes. A test or derived bench that deletes the
    // view earlier must set this to null, or the same item would be deleted twice.
    QQuickItem *view = nullptr;
    // A page's view model outlives its view: the view is deleted first.
    std::unique_ptr<QObject> viewModel;

    // The constructor body runs after the member initialisers, so the holders above are built
    // before the analytics store is registered. They can find it when they record something later,
    // not while they are being constructed.
    Bench() { pylo::core::getIt().registerSingleton<AnalyticsRepository>(analytics); }
    // The view goes first, while the holders its bindings point at still exist. The fake
    // repository then answers what is still pending before the authentication holder closes.
    // Resetting the locator comes last, so the next Bench registers its own analytics store in an
    // empty one.
    ~Bench() {
        delete view;
        authRepo->answerUnanswered();
        auth->close();
        themeBloc->close();
        pylo::core::getIt().reset();
    }
    // Queues the answer for the next session check, starts the check and spins until the holder is
    // authenticated. On a second call the holder may count as authenticated already, so a test
    // that changes the developer flag must also wait for what the new flag brings about. A failed
    // QVERIFY here leaves this helper only, not the test that called it.
    void signIn(bool developer) {
        pylo::hub::User user = frame_test::person();
        user.isDeveloper = developer;
        authRepo->presetChecks.emplace_back(pylo::core::Right(user));
        auth->checkSession();
        QVERIFY(spinUntil([&] { return auth->authenticated(); }));
    }
    // The view model shares the theme and authentication holders with the bench, while QML gets
    // plain pointers that own nothing. Assigning viewModel destroys the previous one, so no view
    // that uses it may be alive at this point. Without a registry argument the view model gets a
    // null one.
    QQuickItem *openAppearance(QSize size = QSize(520, 1600), std::shared_ptr<SubgroupRegistryCubit> registry = nullptr) {
        viewModel = std::make_unique<AppearanceViewModel>(themeBloc, auth, std::move(registry));
        return load(QStringLiteral("AppearancePage"),
                    {{QStringLiteral("themeBloc"), QVariant::fromValue<QObject *>(themeBloc.get())},
                     {QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(viewModel.get())}},
                    size);
    }
    // Remembers the loaded item so that the destructor can delete it. The previous pointer is
    // simply overwritten, so a test that loads a page twice has to delete the first view itself.
    QQuickItem *load(const QString &page, const QVariantMap &properties, QSize size = QSize(480, 900)) {
        view = h.load(page, properties, size);
        return view;
    }
    // The page light and dark at 1.0 and 1.5, in a window tall enough for the whole list.
    void pictures(const QString &name) {
        // Two looks times two scales gives four images for each page. The theme is set on the
        // harness and not through the theme holder, so taking pictures writes nothing to the
        // preferences file.
        const std::pair<pylo::core::Brightness, const char *> looks[] = {{pylo::core::Brightness::light, "light"},
                                                                         {pylo::core::Brightness::dark, "dark"}};
        for (const auto &[brightness, look] : looks) {
            for (double scale : {1.0, 1.5}) {
                h.theme().setTheme(
                    pylo::core::AppTheme::buildThemeData(brightness, pylo::core::ThemePreset::classicBlue, false));
                h.theme().setFontScale(scale);
                // The new theme and scale reach the image only once a frame has been rendered with
                // them, so the wait has to come between the setters and the screenshot.
                h.waitForFrame();
                // The fixed format with one decimal keeps the scale as "1.0" where the default
                // format would shorten it to "1", giving names such as "appearance_light_1.0".
                h.saveScreenshot(QStringLiteral("%1_%2_%3").arg(name, QLatin1String(look), QString::number(scale, 'f', 1)));
            }
        }
        // Only the scale is put back. The dark theme of the last pass stays, so a test that goes
        // on to take another picture must choose its own theme, as notificationsPictures does.
        h.theme().setFontScale(1.0);
    }
};

} // namespace

// Each test function builds its own bench, so preferences, holders, server and window are not
// shared between tests or between data rows. The certificates are the one thing kept for the whole
// run.
class TstSettingsPages : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();

private slots:
    // When initTestCase fails, Qt Test skips the remaining test functions. Missing certificates
    // therefore show up as one clear failure here and not as a series of connection errors in the
    // tests that talk HTTPS.
    void initTestCase() { QVERIFY(m_certs.isValid()); }

    void appearanceControls_data();
    void appearanceControls();
    void appearanceFontScaleSlider();
    void appearanceDeveloperSection_data();
    void appearanceDeveloperSection();
    void appearanceStoredPresetWithoutCard();
    void appearanceMergeSwitchLoadsTheRegistry();
    void appearancePictures();

    void devicesAgainstTheStandin();
    void devicesErrorEmptyAndRetry();
    void devicesSignOut();
    void devicesPictures();

    void notificationsDefaultsAndLock();
    void notificationsReminderDialog_data();
    void notificationsReminderDialog();
    void notificationsQuietHoursPickers();
    void notificationsPictures();

    void aboutTapsLinksAndConsent();
    void aboutConsentUnknownAndFailing_data();
    void aboutConsentUnknownAndFailing();
    void aboutFollowsTheUpdateHolder_data();
    void aboutFollowsTheUpdateHolder();
    void aboutPictures();
};

// ---- appearance ----

void TstSettingsPages::appearanceControls_data() {
    // Each row is one click on a fresh page. "control" is an object name, "stored" is the value
    // expected under "key", and "recorded" is the whole analytics list afterwards. The type of
    // "stored" also tells the test what it clicked: a bool means a switch, a string means a card.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("recorded");
    QTest::newRow("preset card") << "presetCard_sunsetAmber"
                                 << "theme_preset" << QVariant("sunsetAmber")
                                 << QStringList{R"(appearance_changed {"color_preset":"sunsetAmber","dark_mode":"system"})"};
    // This card is already selected on a fresh page, yet the click must still write the key and
    // record an event. The file holds no preset before the click, so finding the key afterwards
    // proves the write.
    QTest::newRow("the selected preset again")
        << "presetCard_classicBlue"
        << "theme_preset" << QVariant("classicBlue")
        << QStringList{R"(appearance_changed {"color_preset":"classicBlue","dark_mode":"system"})"};
    QTest::newRow("mode card Темная") << "modeCard_dark"
                                      << "theme_mode" << QVariant("dark")
                                      << QStringList{
                                             R"(appearance_changed {"color_preset":"classicBlue","dark_mode":"dark"})"};
    QTest::newRow("mode card Светлая") << "modeCard_light"
                                       << "theme_mode" << QVariant("light")
                                       << QStringList{
                                              R"(appearance_changed {"color_preset":"classicBlue","dark_mode":"light"})"};
    // The switch rows expect an empty list: only the preset and mode cards record
    // appearance_changed. Each switch row also expects the opposite of the value a fresh page
    // starts with, since one click flips it.
    QTest::newRow("floating bar off") << "floatingBarSwitch"
                                      << "use_floating_bar" << QVariant(false) << QStringList{};
    QTest::newRow("AMOLED off") << "amoledSwitch"
                                << "use_amoled" << QVariant(false) << QStringList{};
    QTest::newRow("timeline on") << "timelineSwitch"
                                 << "use_timeline_schedule" << QVariant(true) << QStringList{};
    QTest::newRow("merging off") << "mergeSubgroupsSwitch"
                                 << "merge_teacher_subgroups" << QVariant(false) << QStringList{};
    QTest::newRow("full type names on") << "fullTypeNamesSwitch"
                                        << "show_full_lesson_type_names" << QVariant(true) << QStringList{};
}

void TstSettingsPages::appearanceControls() {
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    Bench b;
    QVERIFY(b.openAppearance(QSize(520, 1600)));
    QQuickItem *item = b.h.find(control);
    QVERIFY(item);
    QVERIFY(!accessibleName(item).isEmpty());
    b.h.click(item);
    // The holder stored it, and the page shows the new state.
    QTRY_VERIFY(b.prefs->contains(key));
    // A missing bool is read as the opposite of the expected one, so it can't pass by accident:
    // with false expected and nothing stored, value_or gives true and the comparison fails. A
    // missing string becomes empty, which matches none of the expected names.
    const QVariant now = stored.typeId() == QMetaType::Bool ? QVariant(b.prefs->getBool(key).value_or(!stored.toBool()))
                                                            : QVariant(b.prefs->getString(key).value_or(QString()));
    QCOMPARE(now, stored);
    // Switches show their state as "checked" and cards as "selected", so the property to watch
    // follows from the type of the stored value. Both are polled, as the page may catch up with
    // the holder a little later.
    if (stored.typeId() == QMetaType::Bool)
        QTRY_COMPARE(item->property("checked").toBool(), stored.toBool());
    else
        QTRY_VERIFY(item->property("selected").toBool());
    // The full list is compared, so an extra event fails the row just as a missing one does.
    QTEST(b.analytics->texts(), "recorded");
}

void TstSettingsPages::appearanceFontScaleSlider() {
    Bench b;
    QVERIFY(b.openAppearance(QSize(520, 1600)));
    // The spy is attached after the page has opened, so the count covers what the keys cause and
    // no state that was emitted while the page was loading.
    QSignalSpy states(b.themeBloc.get(), &pylo::core::StateHolderBase::stateChanged);
    QQuickItem *slider = b.h.find(QStringLiteral("fontScaleSlider"));
    QCOMPARE(accessibleName(slider), QStringLiteral("Масштаб шрифта 1.0"));
    // Three steps to the right by keyboard: three events, each a multiple of 0.1.
    slider->forceActiveFocus();
    // The presses take the scale from 1.0 through 1.1 and 1.2 to 1.3. The count of exactly three
    // state changes shows that no press emitted twice or was dropped.
    for (int i = 0; i < 3; ++i)
        b.h.pressKey(Qt::Key_Right);
    QTRY_COMPARE(b.themeBloc->fontScale(), 1.3);
    QCOMPARE(states.count(), 3);
    QCOMPARE(b.prefs->getDouble(QStringLiteral("font_scale")).value_or(0), 1.3);
    QCOMPARE(textOf(b.h, "fontScaleValue"), QStringLiteral("1.3"));
    // Past the end nothing more is sent.
    for (int i = 0; i < 5; ++i)
        b.h.pressKey(Qt::Key_Right);
    // Five presses from 1.3 reach 1.4 and 1.5, and the other three find the slider at its end. The
    // total is therefore 3 + 2 = 5 state changes and not 8.
    QTRY_COMPARE(b.themeBloc->fontScale(), 1.5);
    QCOMPARE(states.count(), 5);
    // Adding 0.1 to 1.1 in binary floating point gives 1.2000000000000002, the kind of value a
    // slider hands over after a few steps. The rounding brings it back to one decimal, and the
    // next line shows that 3.0 is also limited to the largest scale, 1.5.
    QCOMPARE(AppearanceViewModel::roundedFontScale(1.2000000000000002), 1.2);
    QCOMPARE(AppearanceViewModel::roundedFontScale(3.0), 1.5);
}

void TstSettingsPages::appearanceDeveloperSection_data() {
    QTest::addColumn<int>("who"); // 0 signed out, 1 a student, 2 a developer
    QTest::addColumn<bool>("shown");
    QTest::newRow("signed out") << 0 << false;
    QTest::newRow("a user without the developer flag") << 1 << false;
    QTest::newRow("a developer") << 2 << true;
}

void TstSettingsPages::appearanceDeveloperSection() {
    QFETCH(int, who);
    Bench b;
    // The signed-out row runs no session check at all. In the other rows the user is known before
    // the page opens, so the section has its final state from the start.
    if (who > 0)
        b.signIn(who == 2);
    QVERIFY(b.openAppearance(QSize(480, 900)));
    QTEST(ViewHarness::isShown(b.h.find(QStringLiteral("developerSection"))), "shown");
    QTEST(ViewHarness::isShown(b.h.find(QStringLiteral("developerHeading"))), "shown");
    // The same page stays open while a second session check brings a user with the flag set. This
    // proves that the section follows the authentication holder and doesn't merely read it once at
    // construction.
    if (who == 1) {
        // Becoming a developer while the page is open shows the section.
        b.signIn(true);
        QTRY_VERIFY(ViewHarness::isShown(b.h.find(QStringLiteral("developerSection"))));
    }
}

void TstSettingsPages::appearanceStoredPresetWithoutCard() {
    Bench b;
    // The holder reads the file when it is created, so the value is written first and the holder
    // built anew. The page is opened only after that and so gets the second holder.
    b.prefs->setString(QStringLiteral("theme_preset"), QStringLiteral("deepSpace"));
    b.themeBloc->close();
    b.themeBloc = ThemeBloc::create(b.prefs, nullptr, nullptr); // reads the stored preset
    QVERIFY(b.openAppearance(QSize(480, 900)));
    // If the holder had replaced the stored name with the default, the classicBlue card would be
    // selected. That none of the four is selected shows that a preset without a card is kept as it
    // is.
    const QStringList presets{"classicBlue", "emeraldForest", "sunsetAmber", "sakuraDream"};
    for (const QString &preset : presets)
        QVERIFY(!b.h.find(QStringLiteral("presetCard_") + preset)->property("selected").toBool());
    QVERIFY(!b.h.find(QStringLiteral("presetCard_deepSpace")));
    // A stored preset that no card shows must not block the choice: one click selects a card and
    // overwrites the stored name.
    b.h.click(b.h.find(QStringLiteral("presetCard_emeraldForest")));
    QTRY_VERIFY(b.h.find(QStringLiteral("presetCard_emeraldForest"))->property("selected").toBool());
    QCOMPARE(b.prefs->getString(QStringLiteral("theme_preset")).value_or(QString()), QStringLiteral("emeraldForest"));
}

void TstSettingsPages::appearanceMergeSwitchLoadsTheRegistry() {
    using pylo::standin::ScriptedAnswer;
    // The server is declared before the bench and so outlives it, as do the requests the bench's
    // objects may still have open while it is torn down.
    auto server = pylo::test::startStandin(m_certs);
    server->script("GET", QStringLiteral("/api/schedule/faculties"),
                   ScriptedAnswer::json(200, Json{{"faculties", Json::array({Json{{"id", 1}, {"name", "ФИТ"}}})}}), -1);
    server->script("GET", QStringLiteral("/api/schedule/groups"),
                   ScriptedAnswer::json(200, Json{{"groups", Json::array({Json{{"id", 1}, {"name", "ИС-21_1"}},
                                                                          Json{{"id", 2}, {"name", "ИС-21_2"}}})}}),
                   -1);
    Bench b;
    auto storage = std::make_shared<repo_test::CountingStorage>(b.dir.filePath(QStringLiteral("db")));
    // The registry stands on the real chain of service, repository, HTTPS client and file storage.
    // That is why its loading can be observed as requests counted by the server.
    auto repo = std::make_shared<ScheduleRepositoryImpl>(
        std::make_shared<ScheduleApiServiceImpl>(repo_test::makeClient(m_certs, server->baseUrl())), storage);
    // The lambda returns the same number on every call, so whatever the service derives from it is
    // the same in each run and does not depend on the machine's clock.
    auto registry = std::make_shared<SubgroupRegistryCubit>(
        std::make_shared<SubgroupRegistryService>(repo, b.prefs, [] { return qint64(1'800'000'000'000); }));
    QVERIFY(b.openAppearance(QSize(520, 1600), registry));
    QQuickItem *merge = b.h.find(QStringLiteral("mergeSubgroupsSwitch"));
    QVERIFY(merge->property("checked").toBool()); // on by default
    // Off: nothing is loaded.
    b.h.click(merge);
    QTRY_VERIFY(!merge->property("checked").toBool());
    // Pending events get a chance to run before the count. Without this a request that was merely
    // queued by the click would go unnoticed and the zero would prove nothing.
    pylo::test::drainEvents();
    QCOMPARE(server->count("GET", QStringLiteral("/api/schedule/faculties")), 0);
    // On: the registry loads.
    b.h.click(merge);
    QTRY_VERIFY(registry->isLoaded());
    // The base name comes from the scripted group list: "ИС-21_1" and "ИС-21_2" are two subgroups
    // of "ИС-21". The check shows that the answer was processed and not only received.
    QCOMPARE(registry->baseNameOf(QStringLiteral("ИС-21_2")), QStringLiteral("ИС-21"));
    // Off again keeps what is loaded; on again asks nobody.
    b.h.click(merge);
    b.h.click(merge);
    pylo::test::drainEvents();
    QVERIFY(registry->isLoaded());
    // One request in total, from the first time the switch was turned on. The second time finds
    // the registry loaded and adds none.
    QCOMPARE(server->count("GET", QStringLiteral("/api/schedule/faculties")), 1);
    // The registry is closed by this test and not by the bench, so the page has to go before it.
    // Setting the pointer to null keeps the bench's destructor from deleting the view again.
    delete b.view;
    b.view = nullptr;
    registry->close();
}

void TstSettingsPages::appearancePictures() {
    Bench b;
    // A developer is signed in so that the pictures also include the section that other users
    // don't see.
    b.signIn(true);
    QVERIFY(b.openAppearance(QSize(480, 2000)));
    b.pictures(QStringLiteral("appearance"));
}

// ---- devices ----

namespace {

// Adds a server with three sessions and the real settings repository to the common parts. The
// sign-out button works on the bench's authentication holder over the fake repository, so signing
// out does not go through this server.
struct DevicesBench : Bench {
    std::unique_ptr<pylo::standin::StandinServer> server;
    settings_test::SessionStore sessions;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> net = std::make_shared<repo_test::SwitchableNetworkInfo>();
    std::shared_ptr<repo_test::CountingStorage> storage;
    std::shared_ptr<SettingsBloc> bloc;

    explicit DevicesBench(const pylo::test::TestCerts &certs) {
        // The server has to run first, because attaching the session store and building the client
        // from the server's address both need it.
        server = pylo::test::startStandin(certs);
        using settings_test::SessionStore;
        // The first session is shown as the current one and the other two as other devices. The
        // third has a long name, to show how the row copes with it, and the system "Unknown",
        // which the page replaces with "Desktop".
        sessions.sessions =
            Json::array({SessionStore::session(1, "Рабочий ПК", "desktop", "Windows 11"),
                         SessionStore::session(2, "Телефон", "mobile", "Android 14"),
                         SessionStore::session(3, "Ноутбук с очень длинным названием устройства", "desktop", "Unknown")});
        // The store is attached once, and tests may still change its fields afterwards: the next
        // request is answered from the new values. The retry test relies on this.
        sessions.attach(*server);
        storage = std::make_shared<repo_test::CountingStorage>(dir.filePath(QStringLiteral("user")));
        storage->initDatabase(QStringLiteral("7"));
        auto client = repo_test::makeClient(certs, server->baseUrl());
        bloc = std::make_shared<SettingsBloc>(std::make_shared<SettingsRepositoryImpl>(
            std::make_shared<SettingsApiServiceImpl>(client), std::make_shared<AuthApiServiceImpl>(client), storage, net));
    }
    // The view is deleted before the holder it is bound to closes, and the database is closed
    // after the holder that works on it. The closing is awaited, so the files are released before
    // the base class removes its directory. The null pointer turns the base destructor's delete
    // into a no-op.
    ~DevicesBench() {
        delete view;
        view = nullptr;
        bloc->close();
        pylo::test::await(storage->closeDatabase());
    }
    bool open(QSize size = QSize(480, 900)) {
        return load(QStringLiteral("DevicesPage"),
                    {{QStringLiteral("settingsBloc"), QVariant::fromValue<QObject *>(bloc.get())},
                     {QStringLiteral("authBloc"), QVariant::fromValue<QObject *>(auth.get())}},
                    size) != nullptr;
    }
    // Returns the visible rows as accessible names, with the current session first and marked by a
    // prefix. Other rows are probed by index from 0 to 9, so a test with more than ten other
    // sessions would not see the rest. Missing and hidden rows are skipped.
    QStringList shownRows() {
        QStringList rows;
        if (QQuickItem *current = h.find(QStringLiteral("currentSessionRow")); current && ViewHarness::isShown(current))
            rows << QStringLiteral("current: ") + accessibleName(current);
        for (int i = 0; i < 10; ++i)
            if (QQuickItem *other = h.find(QStringLiteral("otherSessionRow%1").arg(i)); other && ViewHarness::isShown(other))
                rows << accessibleName(other);
        return rows;
    }
};

} // namespace

void TstSettingsPages::devicesAgainstTheStandin() {
    DevicesBench b(m_certs);
    QVERIFY(b.open());
    QTRY_VERIFY(b.bloc->loaded());
    // The holder may be loaded before the window has laid out the new rows, so a frame is awaited
    // before they are read.
    b.h.waitForFrame();
    QCOMPARE(b.shownRows(), (QStringList{"current: Рабочий ПК, OS: Windows 11", "Телефон, OS: Android 14",
                                         "Ноутбук с очень длинным названием устройства, OS: Desktop"}));
    // Each row contains an item called "sessionIcon", so the search starts from the row and not
    // from the page. The session type decides the icon: "mobile" gives "phone" and "desktop" gives
    // "desktop".
    const auto iconOf = [&b](const char *row) {
        return b.h.find(QString::fromLatin1(row))
            ->findChild<QQuickItem *>(QStringLiteral("sessionIcon"))
            ->property("kind")
            .toString();
    };
    QCOMPARE(iconOf("currentSessionRow"), QStringLiteral("desktop"));
    QCOMPARE(iconOf("otherSessionRow0"), QStringLiteral("phone"));
    QCOMPARE(iconOf("otherSessionRow1"), QStringLiteral("desktop"));
    // The current row does have the button that ends a session, but hidden: this device is left
    // through signing out instead.
    QVERIFY(!b.h.find(QStringLiteral("currentSessionRow"))
                 ->findChild<QQuickItem *>(QStringLiteral("sessionRevoke"))
                 ->isVisible());
    QTRY_COMPARE(b.analytics->texts(), QStringList{} << QStringLiteral("devices_page_opened {}"));

    // One session: the question names it; "Отмена" changes nothing.
    QQuickItem *revoke =
        b.h.find(QStringLiteral("otherSessionRow0"))->findChild<QQuickItem *>(QStringLiteral("sessionRevoke"));
    QCOMPARE(accessibleName(revoke), QStringLiteral("Завершить сеанс"));
    b.h.click(revoke);
    QTRY_VERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("revokeSessionDialogConfirm"))));
    QCOMPARE(textOf(b.h, "revokeSessionDialogText"),
             QStringLiteral("Вы уверены, что хотите завершить сеанс на устройстве \"Телефон\"?"));
    b.h.click(b.h.findInWindow(QStringLiteral("revokeSessionDialogCancel")));
    QTRY_VERIFY(!ViewHarness::isShown(b.h.findInWindow(QStringLiteral("revokeSessionDialogConfirm"))));
    // Cancelling must stop at the dialog. The server's own count shows that no request went out,
    // which the unchanged list alone would not prove.
    QCOMPARE(b.server->count("POST", QStringLiteral("/api/users/sessions/revoke")), 0);
    // "Завершить" ends it on the server and the list comes back without it.
    b.h.click(revoke);
    QTRY_VERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("revokeSessionDialogConfirm"))));
    b.h.click(b.h.findInWindow(QStringLiteral("revokeSessionDialogConfirm")));
    // First wait until the list has shrunk from three rows to two, then compare its content. The
    // long-named laptop has moved up to the first place among the other devices.
    QTRY_COMPARE(b.shownRows().size(), 2);
    QCOMPARE(b.shownRows(), (QStringList{"current: Рабочий ПК, OS: Windows 11",
                                         "Ноутбук с очень длинным названием устройства, OS: Desktop"}));

    // "Завершить другие сеансы" leaves this device only: no other section, no button.
    b.h.click(b.h.find(QStringLiteral("revokeAllButton")));
    QTRY_VERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("revokeAllDialogConfirm"))));
    QCOMPARE(textOf(b.h, "revokeAllDialogText"),
             QStringLiteral("Вы уверены, что хотите завершить все остальные активные сеансы?"));
    b.h.click(b.h.findInWindow(QStringLiteral("revokeAllDialogConfirm")));
    QTRY_COMPARE(b.shownRows(), QStringList{"current: Рабочий ПК, OS: Windows 11"});
    // All other sessions are ended by a single request of their own kind, not by one request per
    // session.
    QCOMPARE(b.server->count("POST", QStringLiteral("/api/users/sessions/revoke-all")), 1);
    QVERIFY(!ViewHarness::isShown(b.h.find(QStringLiteral("revokeAllButton"))));
    QVERIFY(!ViewHarness::isShown(b.h.find(QStringLiteral("otherDevicesCard"))));
    QVERIFY(ViewHarness::isShown(b.h.find(QStringLiteral("signOutButton"))));
    // Id 2 is the phone ended first. The second event carries no id, because it stands for all the
    // others. The cancelled dialog left no event, so there are two and not three.
    QCOMPARE(b.analytics->named(QStringLiteral("session_revoked")),
             (QStringList{R"({"session_id":2,"all_other":false})", R"({"all_other":true})"}));
}

void TstSettingsPages::devicesErrorEmptyAndRetry() {
    DevicesBench b(m_certs);
    // Opening the page starts the first load, so the failure has to be arranged before that.
    b.sessions.listFails = true;
    // The repository notes the server's failure on its channel.
    b.h.expectWarning(QRegularExpression(QStringLiteral("Сервис сессий недоступен")));
    QVERIFY(b.open());
    QTRY_VERIFY(ViewHarness::isShown(b.h.find(QStringLiteral("devicesError"))));
    // The page shows the message the server sent, not a general one. This sets it apart from the
    // offline case below, where the text comes from the repository.
    QCOMPARE(textOf(b.h, "devicesErrorText"), QStringLiteral("Сервис сессий недоступен"));
    QVERIFY(!ViewHarness::isShown(b.h.find(QStringLiteral("signOutButton"))));
    // "Повторить" loads again; the server now has no sessions.
    b.sessions.listFails = false;
    b.sessions.sessions = Json::array();
    b.h.click(b.h.find(QStringLiteral("devicesRetry")));
    // Two list requests in total: the one that failed when the page opened and the one from the
    // retry. A retry that loaded twice, or not at all, would not give this number.
    QTRY_COMPARE(b.server->count("GET", QStringLiteral("/api/users/sessions")), 2);
    QTRY_VERIFY(b.bloc->loaded());
    QTRY_VERIFY(ViewHarness::isShown(b.h.find(QStringLiteral("devicesEmpty"))));
    QCOMPARE(textOf(b.h, "devicesEmpty"), QStringLiteral("Нет активных сессий"));
    // An empty answer counts as loaded, yet there is no current session to leave, so the sign-out
    // button stays hidden as it was in the error state.
    QVERIFY(!ViewHarness::isShown(b.h.find(QStringLiteral("signOutButton"))));
    QVERIFY(b.shownRows().isEmpty());
    // Offline: the repository's own words.
    b.net->online = false;
    // The method is called by name through the meta-object, the way QML would call it. The network
    // is switched off just before, so the repository's text must replace the empty state.
    QMetaObject::invokeMethod(b.bloc.get(), "load");
    QTRY_COMPARE(textOf(b.h, "devicesErrorText"), QStringLiteral("Нет подключения к интернету для загрузки сессий"));
}

void TstSettingsPages::devicesSignOut() {
    DevicesBench b(m_certs);
    // Keeps only the current session, and does so before the page loads its list. With no other
    // device there is nothing to end, so the button for the other sessions has to be hidden.
    b.sessions.sessions = Json::array({b.sessions.sessions[0]});
    QVERIFY(b.open());
    QTRY_VERIFY(b.bloc->loaded());
    QVERIFY(!ViewHarness::isShown(b.h.find(QStringLiteral("revokeAllButton"))));
    b.h.click(b.h.find(QStringLiteral("signOutButton")));
    QTRY_VERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("signOutDialogConfirm"))));
    QCOMPARE(textOf(b.h, "signOutDialogTitle"), QStringLiteral("Выход из аккаунта"));
    QCOMPARE(accessibleName(b.h.findInWindow(QStringLiteral("signOutDialogConfirm"))), QStringLiteral("Выйти"));
    b.h.click(b.h.findInWindow(QStringLiteral("signOutDialogConfirm")));
    // Confirming goes through the authentication holder to the fake repository, which records the
    // call. Exactly one is expected, so a confirmation that fired twice would fail.
    QTRY_COMPARE(b.authRepo->logoutCalls.size(), std::size_t(1));
}

void TstSettingsPages::devicesPictures() {
    DevicesBench b(m_certs);
    QVERIFY(b.open(QSize(480, 1000)));
    QTRY_VERIFY(b.bloc->loaded());
    b.pictures(QStringLiteral("devices"));
}

// ---- notifications ----

namespace {

// Answers with an empty object, so the server contributes no values and the page shows what the
// preferences file or the defaults give. The other calls keep the behaviour of the base class.
class QuietNotificationApi final : public NotificationApiService {
public:
    QCoro::Task<Json> getSettings() override { co_return Json::object(); }
};

// The cubit uses the same preferences file as the bench. Tests can therefore write a value before
// opening the page, or read it back after a click.
struct NotificationsBench : Bench {
    std::shared_ptr<NotificationsSettingsCubit> cubit =
        std::make_shared<NotificationsSettingsCubit>(std::make_shared<QuietNotificationApi>(), prefs, nullptr);
    ~NotificationsBench() {
        delete view;
        view = nullptr;
        cubit->close();
    }
    bool open(QSize size = QSize(480, 1800)) {
        // The settings are awaited before the page is loaded, so its first frame already has final
        // values. A test that wants other starting values must store them before calling open().
        pylo::test::await(cubit->loadSettings());
        return load(QStringLiteral("NotificationsSettingsPage"),
                    {{QStringLiteral("notificationsSettingsCubit"), QVariant::fromValue<QObject *>(cubit.get())}},
                    size) != nullptr;
    }
};

} // namespace

void TstSettingsPages::notificationsDefaultsAndLock() {
    NotificationsBench b;
    QVERIFY(b.open());
    // An empty store: every switch on but the night mode; 15 "минут"; the digest at 07:30.
    for (const char *name : {"masterSwitch", "pairReminderSwitch", "auditoryChangeSwitch", "pairCancellationSwitch",
                             "dailyDigestSwitch", "examsSwitch", "appNewsSwitch", "securitySwitch", "broadcastSwitch"})
        QVERIFY2(b.h.find(QString::fromLatin1(name))->property("checked").toBool(), name);
    QVERIFY(!b.h.find(QStringLiteral("quietSwitch"))->property("checked").toBool());
    QVERIFY(!ViewHarness::isShown(b.h.find(QStringLiteral("quietIntervalRow"))));
    QCOMPARE(textOf(b.h, "reminderSubtitle"), QStringLiteral("За 15 минут до начала пары"));
    QCOMPARE(textOf(b.h, "reminderButtonText"), QStringLiteral("15 мин"));
    QCOMPARE(textOf(b.h, "dailyDigestSwitchSubtitle"), QStringLiteral("Краткий обзор занятий на сегодня в 07:30"));
    QCOMPARE(textOf(b.h, "digestTimeRowValue"), QStringLiteral("07:30"));

    // The master switch off greys out and locks every section.
    QQuickItem *sections = b.h.find(QStringLiteral("notificationSections"));
    b.h.click(b.h.find(QStringLiteral("masterSwitch")));
    // Comparing with an optional tells a stored false from a missing key: both would leave the
    // switch looking off to a careless reader, but only the first is a write.
    QCOMPARE(b.prefs->getBool(QStringLiteral("notif_master_enabled")), std::optional<bool>(false));
    QTRY_COMPARE(sections->opacity(), 0.4);
    // Disabling the container is enough, since Qt Quick items inside a disabled parent receive no
    // input. The click that follows goes to such a switch and must change neither the cubit nor
    // the file.
    QVERIFY(!sections->isEnabled());
    b.h.click(b.h.find(QStringLiteral("appNewsSwitch")));
    QVERIFY(b.cubit->isAppNewsEnabled());
    QVERIFY(!b.prefs->contains(QStringLiteral("notif_app_news_enabled")));
    // On again: unlocked.
    b.h.click(b.h.find(QStringLiteral("masterSwitch")));
    QTRY_COMPARE(sections->opacity(), 1.0);
    // The same click now works. This proves that the lock stopped the earlier one, and not a
    // switch that was out of reach or broken.
    b.h.click(b.h.find(QStringLiteral("appNewsSwitch")));
    QCOMPARE(b.prefs->getBool(QStringLiteral("notif_app_news_enabled")), std::optional<bool>(false));
    // The rows that belong to a switch come and go with it.
    b.h.click(b.h.find(QStringLiteral("pairReminderSwitch")));
    QTRY_VERIFY(!ViewHarness::isShown(b.h.find(QStringLiteral("reminderRow"))));
    b.h.click(b.h.find(QStringLiteral("dailyDigestSwitch")));
    QTRY_VERIFY(!ViewHarness::isShown(b.h.find(QStringLiteral("digestTimeRow"))));
}

void TstSettingsPages::notificationsReminderDialog_data() {
    // Each row uses either the field or a chip. Rows that stay open expect the old 15 in the cubit
    // and in the subtitle, while the unit word still follows what stands in the field.
    QTest::addColumn<QString>("typed"); // "" types nothing
    QTest::addColumn<QString>("chip");  // "" taps none
    QTest::addColumn<QString>("unit");  // the unit word the dialog shows before saving
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("typing 200") << "200"
                                << ""
                                << "минут" << true << 200 << "За 200 минут до начала пары";
    // The word for minutes depends on the number in Russian: 21 takes the singular "минуту", while
    // 15, 45 and 200 take "минут". This row catches a form chosen only by whether the number is
    // greater than one.
    QTest::newRow("typing 21") << "21"
                               << ""
                               << "минуту" << true << 21 << "За 21 минуту до начала пары";
    // A number that is too large is not cut down to the limit. The dialog refuses it and stays
    // open, so that the user can correct it.
    QTest::newRow("typing 1500 stays open") << "1500"
                                            << ""
                                            << "минут" << false << 15 << "За 15 минут до начала пары";
    QTest::newRow("an empty field stays open") << ""
                                               << ""
                                               << "минут" << false << 15 << "За 15 минут до начала пары";
    QTest::newRow("the chip for 45") << ""
                                     << "45"
                                     << "минут" << true << 45 << "За 45 минут до начала пары";
}

void TstSettingsPages::notificationsReminderDialog() {
    QFETCH(QString, typed);
    QFETCH(QString, chip);
    QFETCH(bool, closes);
    NotificationsBench b;
    QVERIFY(b.open());
    b.h.click(b.h.find(QStringLiteral("reminderButton")));
    QTRY_VERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("reminderSave"))));
    QQuickItem *field = b.h.findInWindow(QStringLiteral("reminderField"));
    // The two Backspace presses below depend on this starting text having two characters. A
    // default of another length would need another number of presses.
    QCOMPARE(field->property("text").toString(), QStringLiteral("15"));
    QVERIFY(b.h.findInWindow(QStringLiteral("reminderChips_15"))->property("selected").toBool());
    if (!chip.isEmpty()) {
        b.h.click(b.h.findInWindow(QStringLiteral("reminderChips_") + chip));
        QCOMPARE(field->property("text").toString(), chip);
        // Tapping a chip must move the field and the slider together, because they show one and
        // the same value.
        QCOMPARE(b.h.findInWindow(QStringLiteral("reminderSlider"))->property("value").toInt(), chip.toInt());
    } else {
        // Clear the field, then type.
        field->forceActiveFocus();
        // The caret has to stand after the last digit, since Backspace deletes to the left. With
        // the caret elsewhere part of the old number would stay and mix with the typed one.
        b.h.pressKey(Qt::Key_End);
        b.h.pressKey(Qt::Key_Backspace);
        b.h.pressKey(Qt::Key_Backspace);
        b.h.typeText(typed);
        // For the row that types nothing this proves that the field really is empty, so the
        // refusal that follows is caused by the empty field and not by leftover digits.
        QCOMPARE(field->property("text").toString(), typed);
        // The slider ends at 180, but the field may hold more: the slider stops at its end while
        // 200 stays in the field and is what gets saved.
        if (typed == QLatin1String("200"))
            QCOMPARE(b.h.findInWindow(QStringLiteral("reminderSlider"))->property("value").toInt(), 180);
    }
    QTEST(textOf(b.h, "reminderUnit"), "unit");
    b.h.click(b.h.findInWindow(QStringLiteral("reminderSave")));
    if (closes)
        QTRY_VERIFY(!ViewHarness::isShown(b.h.findInWindow(QStringLiteral("reminderSave"))));
    else
        QVERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("reminderSave"))));
    QTEST(b.cubit->pairReminderMinutes(), "stored");
    QTEST(textOf(b.h, "reminderSubtitle"), "subtitle");
    // An accepted number is written to the file and equals the cubit's value. A refused one must
    // not create the key at all, not even with the default of 15.
    if (closes)
        QCOMPARE(b.prefs->getInt(QStringLiteral("notif_pair_minutes")),
                 std::optional<qint64>(b.cubit->pairReminderMinutes()));
    else
        QVERIFY(!b.prefs->contains(QStringLiteral("notif_pair_minutes")));
}

void TstSettingsPages::notificationsQuietHoursPickers() {
    NotificationsBench b;
    QVERIFY(b.open());
    b.h.click(b.h.find(QStringLiteral("quietSwitch")));
    QTRY_VERIFY(ViewHarness::isShown(b.h.find(QStringLiteral("quietIntervalRow"))));
    QCOMPARE(textOf(b.h, "quietIntervalRowValue"), QStringLiteral("22:00 — 07:00"));
    // Cancelling the start changes nothing.
    b.h.click(b.h.find(QStringLiteral("quietIntervalRow")));
    QTRY_VERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("quietStartPickerCancel"))));
    QCOMPARE(textOf(b.h, "quietStartPickerHelp"), QStringLiteral("Выберите время начала тишины"));
    b.h.click(b.h.findInWindow(QStringLiteral("quietStartPickerCancel")));
    QTRY_VERIFY(!ViewHarness::isShown(b.h.findInWindow(QStringLiteral("quietStartPickerCancel"))));
    // The end picker follows only a confirmed start. Cancelling the first step ends the whole
    // exchange, so the second one must not appear.
    QVERIFY(!ViewHarness::isShown(b.h.findInWindow(QStringLiteral("quietEndPickerCancel"))));
    // 23:00 to 06:30, an interval over midnight.
    b.h.click(b.h.find(QStringLiteral("quietIntervalRow")));
    // Keys go to the item that has the focus, so the test waits until the hours have it. Down
    // moves to the next value, which takes the start from 22 to 23.
    QTRY_VERIFY(b.h.findInWindow(QStringLiteral("quietStartPickerHours"))->hasActiveFocus());
    b.h.pressKey(Qt::Key_Down);
    b.h.click(b.h.findInWindow(QStringLiteral("quietStartPickerConfirm")));
    QTRY_VERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("quietEndPickerConfirm"))));
    QCOMPARE(textOf(b.h, "quietEndPickerHelp"), QStringLiteral("Выберите время окончания тишины"));
    QTRY_VERIFY(b.h.findInWindow(QStringLiteral("quietEndPickerHours"))->hasActiveFocus());
    // Up goes back one hour, from 07 to 06. The minutes then need the focus set by hand, and
    // thirty steps down take them from 00 to 30.
    b.h.pressKey(Qt::Key_Up);
    b.h.findInWindow(QStringLiteral("quietEndPickerMinutes"))->forceActiveFocus();
    for (int i = 0; i < 30; ++i)
        b.h.pressKey(Qt::Key_Down);
    b.h.click(b.h.findInWindow(QStringLiteral("quietEndPickerConfirm")));
    // The end is earlier in the day than the start, and the interval must be kept in just that
    // order, neither swapped nor refused.
    QTRY_COMPARE(textOf(b.h, "quietIntervalRowValue"), QStringLiteral("23:00 — 06:30"));
    QCOMPARE(b.prefs->getString(QStringLiteral("notif_quiet_start")), std::optional<QString>(QStringLiteral("23:00")));
    QCOMPARE(b.prefs->getString(QStringLiteral("notif_quiet_end")), std::optional<QString>(QStringLiteral("06:30")));
    // The digest time has a picker of its own.
    b.h.click(b.h.find(QStringLiteral("digestTimeRow")));
    QTRY_VERIFY(b.h.findInWindow(QStringLiteral("digestPickerHours"))->hasActiveFocus());
    QCOMPARE(textOf(b.h, "digestPickerHelp"), QStringLiteral("Выберите время утреннего дайджеста"));
    // One step down in the hours turns 07:30 into 08:30. The minutes keep their value although the
    // test never touches them.
    b.h.pressKey(Qt::Key_Down);
    b.h.click(b.h.findInWindow(QStringLiteral("digestPickerConfirm")));
    QTRY_COMPARE(textOf(b.h, "dailyDigestSwitchSubtitle"), QStringLiteral("Краткий обзор занятий на сегодня в 08:30"));
}

void TstSettingsPages::notificationsPictures() {
    NotificationsBench b;
    // Stored before open(), because the settings are read there. It makes the interval row visible
    // in the pictures, which is why the window is taller than in the other tests.
    b.prefs->setBool(QStringLiteral("notif_quiet_enabled"), true);
    QVERIFY(b.open(QSize(480, 2300)));
    b.pictures(QStringLiteral("notifications"));
    // The series of pictures ends in the dark theme, so the light one is set again for the single
    // picture of the dialog.
    b.h.theme().setTheme(
        pylo::core::AppTheme::buildThemeData(pylo::core::Brightness::light, pylo::core::ThemePreset::classicBlue, false));
    b.h.click(b.h.find(QStringLiteral("reminderButton")));
    QTRY_VERIFY(ViewHarness::isShown(b.h.findInWindow(QStringLiteral("reminderSave"))));
    b.h.waitForFrame();
    b.h.saveScreenshot(QStringLiteral("notifications_reminder_dialog"));
}

// ---- about ----

namespace {

// Keeps the view model under its own type in place of the base class's QObject pointer, as the
// tests call its methods. Members of this class are destroyed before the base destructor runs, so
// the view must already be deleted in the destructor here.
struct AboutBench : Bench {
    std::unique_ptr<AboutViewModel> model;
    std::shared_ptr<page_test::RecordingUrlOpener> opener;
    ~AboutBench() {
        delete view;
        view = nullptr;
    }
    // Builds a new view model without an update holder and puts a recorder in place of the browser
    // before the page loads. When it is called again the old view has to be deleted first, because
    // the model it is bound to is replaced here.
    bool open(QSize size = QSize(480, 1400)) {
        model = std::make_unique<AboutViewModel>(nullptr, analytics, QUrl(QStringLiteral("https://web.test")));
        opener = page_test::recordUrls(h.engine());
        return load(QStringLiteral("AboutPage"),
                    {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model.get())}}, size) != nullptr;
    }
};

} // namespace

void TstSettingsPages::aboutTapsLinksAndConsent() {
    AboutBench b;
    // The page reads the consent when it opens, so the value has to be in place before that.
    b.analytics->consent = AnalyticsConsent::granted;
    QVERIFY(b.open());
    QQuickItem *version = b.h.find(QStringLiteral("versionText"));
    QCOMPARE(version->property("text").toString(), QStringLiteral("Version 3.1.0"));
    // Five taps: the easter egg once; ten: twice.
    for (int i = 0; i < 4; ++i)
        b.h.click(version);
    QVERIFY(page_test::snackTexts(b.h.engine()).isEmpty());
    b.h.click(version);
    QCOMPARE(page_test::snackTexts(b.h.engine()), QStringList{"Вы нашли пасхалку! Вы восхитительны!"});
    QCOMPARE(page_test::snackBars(b.h.engine())->messages().constLast().durationMs, 4000);
    for (int i = 0; i < 5; ++i)
        b.h.click(version);
    // After the fifth tap the count starts from zero again. Five more taps give a second message,
    // where a count that simply ran on would have shown one for each further tap or none.
    QCOMPARE(page_test::snackTexts(b.h.engine()).size(), 2);
    // Four taps, the page anew, four taps: nothing.
    for (int i = 0; i < 4; ++i)
        b.h.click(version);
    // Four taps before and four after make eight, so a count that survived the page would pass
    // five. The messages belong to the engine and not to the view, which is why the total of two
    // is still there to compare.
    delete b.view;
    b.view = nullptr;
    QVERIFY(b.open());
    for (int i = 0; i < 4; ++i)
        b.h.click(b.h.find(QStringLiteral("versionText")));
    QCOMPARE(page_test::snackTexts(b.h.engine()).size(), 2);

    // The links open the web site's pages in the browser.
    for (const char *row : {"siteRow", "agreementRow", "privacyRow"})
        b.h.click(b.h.find(QString::fromLatin1(row)));
    QCOMPARE(b.opener->opened, (QList<QUrl>{QUrl(QStringLiteral("https://web.test/")),
                                            QUrl(QStringLiteral("https://web.test/articles/?id=_user-agreement")),
                                            QUrl(QStringLiteral("https://web.test/privacy"))}));
    QCOMPARE(accessibleName(b.h.find(QStringLiteral("updateRow"))), QStringLiteral("Проверить обновления"));

    // The consent: granted shows the switch on; off stores denied at once.
    QQuickItem *consent = b.h.find(QStringLiteral("consentSwitch"));
    // The stored consent arrives after the page is shown, so the switch is polled rather than read
    // once.
    QTRY_VERIFY(consent->property("checked").toBool());
    QCOMPARE(textOf(b.h, "consentSwitchSubtitle"), QStringLiteral("Помогите улучшить приложение"));
    b.h.click(consent);
    // The switch turns off at once, without waiting for the store. The write itself may finish
    // later and is polled on the next line.
    QVERIFY(!consent->property("checked").toBool());
    QTRY_COMPARE(b.analytics->stored.size(), std::size_t(1));
    QCOMPARE(b.analytics->stored.back(), AnalyticsConsent::denied);
}

void TstSettingsPages::aboutConsentUnknownAndFailing_data() {
    // Both rows expect the same page: a consent that can't be read is treated like one that was
    // never given.
    QTest::addColumn<bool>("readFails");
    QTest::newRow("nothing stored") << false;
    QTest::newRow("the store fails") << true;
}

void TstSettingsPages::aboutConsentUnknownAndFailing() {
    QFETCH(bool, readFails);
    AboutBench b;
    b.analytics->consent = AnalyticsConsent::unknown;
    b.analytics->consentReadFails = readFails;
    QVERIFY(b.open());
    QQuickItem *consent = b.h.find(QStringLiteral("consentSwitch"));
    // The switch stays disabled until the read has ended, with or without success. A click before
    // that would be lost, so the test waits here first.
    QTRY_VERIFY(consent->isEnabled());
    QVERIFY(!consent->property("checked").toBool());
    QCOMPARE(textOf(b.h, "consentSwitchSubtitle"), QStringLiteral("Не определено (unknown)"));
    QCOMPARE(accessibleName(consent), QStringLiteral("Анонимная аналитика"));
    // A click on the undecided switch is a clear yes: it stores granted, and the subtitle changes
    // from the undecided text to the usual one.
    b.h.click(consent);
    QTRY_VERIFY(consent->property("checked").toBool());
    QCOMPARE(textOf(b.h, "consentSwitchSubtitle"), QStringLiteral("Помогите улучшить приложение"));
    QTRY_COMPARE(b.analytics->stored.size(), std::size_t(1));
    QCOMPARE(b.analytics->stored.back(), AnalyticsConsent::granted);
}

void TstSettingsPages::aboutFollowsTheUpdateHolder_data() {
    QTest::addColumn<int>("answer"); // 0 nothing newer, 1 a newer release, 2 a failure
    QTest::addColumn<bool>("manual");
    // The list holds what this page itself may show. Only a manual check reports its outcome here;
    // the same answers to the hourly check must leave the list empty.
    QTest::addColumn<QStringList>("snacks"); // "!" marks the error colour
    QTest::newRow("a manual check finds nothing")
        << 0 << true << QStringList{"У вас установлена последняя версия приложения"};
    QTest::newRow("a manual check finds a release: the root view's one dialog, no snack bar here")
        << 1 << true << QStringList{};
    QTest::newRow("a manual check fails") << 2 << true << QStringList{"!Нет подключения к интернету"};
    QTest::newRow("the hourly check finds nothing") << 0 << false << QStringList{};
    QTest::newRow("the hourly check fails") << 2 << false << QStringList{};
}

void TstSettingsPages::aboutFollowsTheUpdateHolder() {
    QFETCH(int, answer);
    QFETCH(bool, manual);
    // The rig is declared before the bench so that it outlives it, as the page's view model uses
    // the rig's update holder. The answer is set before any check starts; for 0 the rig keeps its
    // own preset answer.
    update_test::Rig rig;
    if (answer == 1)
        rig.repository->latest = pylo::core::Right(std::optional<AppRelease>(update_test::release()));
    else if (answer == 2)
        rig.repository->latest = pylo::core::Left(pylo::core::NetworkFailure(QStringLiteral("Нет подключения к интернету")));
    AboutBench b;
    // open() is not used here, since it would build a view model without an update holder. The
    // view is stored in the bench, so the destructor still deletes it before the model.
    b.model = std::make_unique<AboutViewModel>(rig.bloc, b.analytics, QUrl(QStringLiteral("https://web.test")));
    b.view = b.h.load(QStringLiteral("AboutPage"),
                      {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(b.model.get())}}, QSize(480, 1300));
    QVERIFY(b.view);
    QQuickItem *row = b.h.find(QStringLiteral("updateRow"));
    if (manual)
        b.h.click(row); // the row asks for a manual check
    else
        rig.send(CheckForUpdatesRequested{false});
    // The check gets a chance to start before its end is awaited. Otherwise the flag could still
    // be false because nothing had begun, and the wait would end too early.
    pylo::test::drainEvents();
    QTRY_VERIFY(!b.model->checkingUpdates());
    QCOMPARE(accessibleName(row), QStringLiteral("Проверить обновления"));
    QStringList shown;
    // The kind is folded into the text, so one string list checks wording and colour together: a
    // failed manual check gives "!Нет подключения к интернету", a plain message has no mark.
    for (const SnackBarHost::Message &m : page_test::snackBars(b.h.engine())->messages())
        shown << (m.kind == SnackBarHost::Error ? QStringLiteral("!") : QString()) + m.text;
    QTEST(shown, "snacks");
    // The page sent the manual request: the holder's last state carries the flag.
    QVERIFY(rig.last().contains(manual ? QStringLiteral("isManual: true") : QStringLiteral("isManual: false")));
}

void TstSettingsPages::aboutPictures() {
    AboutBench b;
    QVERIFY(b.open(QSize(480, 1300)));
    // The consent and the two pictures arrive after the page has loaded. Waiting for all three
    // keeps half-loaded states out of the screenshots.
    QTRY_VERIFY(b.h.find(QStringLiteral("consentSwitch"))->isEnabled());
    QTRY_VERIFY(b.h.find(QStringLiteral("developerKorvel"))->property("pictureReady").toBool());
    QTRY_VERIFY(b.h.find(QStringLiteral("developerLindrae"))->property("pictureReady").toBool());
    b.pictures(QStringLiteral("about"));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included at the end, after the class.
PYLO_VIEW_TEST_MAIN(TstSettingsPages)
#include "tst_settings_pages.moc"
