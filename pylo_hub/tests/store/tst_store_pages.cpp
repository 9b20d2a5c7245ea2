// The add-on store and the developer cabinet in a real window, over their real holders and
// repositories talking HTTPS to the stand-in: the sections and the search (Ctrl+F, typing a whole
// word in one field), install and the switch reaching the server, the cabinet's tiles, the
// manifest editor's checks and save, the file view left by back; pictures light and dark.
#include <QtTest>

#include <QQuickItem>

#include "auth_test_support.h"
#include "di/service_locator.h"
#include "page_test_support.h"
#include "presentation/devmode/bloc/dev_mode_bloc.h"
#include "presentation/router/route_entry.h"
#include "presentation/store/bloc/store_bloc.h"
#include "presentation/theme/view/theme_provider.h"
#include "store_test_support.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::spinUntil;
using pylo::test::ViewHarness;

namespace {

// Decodes the literal as UTF-8. The Cyrillic texts below need it: read as Latin-1, each of their
// letters would become two wrong characters and no comparison could match.
QString T(const char *s) { return QString::fromUtf8(s); }

QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

} // namespace

// Each test loads one page into a ViewHarness of its own and drives it with clicks and keys, then
// looks at up to three places: the items in the window, the state of the bloc behind the page, and
// the requests the server recorded. Clicks lead to HTTPS calls that finish later, so their outcome
// is waited for with QTRY_ macros or spinUntil before plain checks follow. The harness is a local
// of the test and is gone before cleanup() releases the blocs the page points to.
class TstStorePages : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // Declared ahead of the blocs because they are built on its repositories: members die in
    // reverse order, so the blocs go first even if cleanup() stops early.
    std::unique_ptr<store_test::Backend> m_b;
    // The pages get these blocs as raw pointers inside a QVariant, which keeps nothing alive. The
    // shared pointers here have to hold them for as long as a page is loaded.
    std::shared_ptr<StoreBloc> m_store;
    std::shared_ptr<DevModeBloc> m_dev;

    // Picks the recorded requests whose path is exactly this one, in the order they arrived:
    // "/api/addons" does not take in "/api/addons/toggle", and query values are read from the
    // request separately. The list is a copy of one moment, so a wait has to call this again each
    // time, as QTRY_COMPARE does with its expression.
    QList<ReceivedRequest> sent(const QString &path) const {
        QList<ReceivedRequest> out;
        for (const auto &r : m_b->server->received())
            if (r.path == path)
                out.append(r);
        return out;
    }
    // Called before the page is loaded, so that the page is built under the theme it will be
    // pictured in.
    static void useTheme(ViewHarness &h, bool dark) {
        h.theme().setTheme(
            AppTheme::buildThemeData(dark ? Brightness::dark : Brightness::light, ThemePreset::classicBlue, false));
    }
    // Gives null when the page does not load or its bloc does not reach Loaded in time, and
    // callers put the call in QVERIFY. A QVERIFY in here would only leave this helper, not the
    // test. Loaded speaks of the bloc alone: the rows of the list may appear a little later, so
    // tests still wait for the row they need.
    QQuickItem *openStore(ViewHarness &h, QSize size = QSize(480, 800)) {
        QQuickItem *page =
            h.load(QStringLiteral("StorePage"), {{QStringLiteral("storeBloc"), QVariant::fromValue(m_store.get())}}, size);
        if (!page || !spinUntil([&] { return m_store->viewKind() == StoreBloc::ViewKind::Loaded; }))
            return nullptr;
        return page;
    }
    // Works as openStore() does, with the cabinet's own loaded state. The route entry is handed
    // over only when given, and only the test of going back needs one. The page keeps a raw
    // pointer to it, so the entry must outlive the harness.
    QQuickItem *openCabinet(ViewHarness &h, RouteEntry *entry = nullptr) {
        QVariantMap props{{QStringLiteral("devModeBloc"), QVariant::fromValue(m_dev.get())}};
        if (entry)
            props.insert(QStringLiteral("routeEntry"), QVariant::fromValue(entry));
        QQuickItem *page = h.load(QStringLiteral("DevModePage"), props, QSize(520, 900));
        if (!page || !spinUntil([&] { return m_dev->stateName() == QLatin1String("DevAddonsLoaded"); }))
            return nullptr;
        return page;
    }

private slots:
    // Runs once, before the first test. If the certificates are not usable, the failure here makes
    // Qt Test skip the test functions instead of letting each of them fail on its connection. The
    // analytics singleton stays registered for the whole run and is dropped in cleanupTestCase().
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        getIt().registerSingleton<AnalyticsRepository>(std::make_shared<auth_test::RecordingAnalytics>());
    }
    void cleanupTestCase() { getIt().reset(); }
    // Runs before each test and also before each data row, so a switched add-on, a scripted answer
    // or a network turned off in one of them is not seen by the next.
    void init() {
        m_b = std::make_unique<store_test::Backend>(m_certs);
        m_store = std::make_shared<StoreBloc>(m_b->store);
        m_dev = std::make_shared<DevModeBloc>(m_b->dev);
    }
    void cleanup() {
        // A test may end while a load is still under way. Both blocs have to leave their loading
        // state before they are closed, so that no answer is cut off halfway.
        QVERIFY(spinUntil([this] {
            return m_store->stateName() != QLatin1String("StoreLoading") &&
                   m_dev->stateKind() != DevModeBloc::StateKind::Loading;
        }));
        m_store->close();
        m_dev->close();
        // Lets the event loop run between closing and releasing, so that what is already queued
        // still finds the blocs and the backend alive.
        pylo::test::drainEvents(10);
        // The blocs go before the backend, since they work on its repositories.
        m_store.reset();
        m_dev.reset();
        m_b.reset();
    }

    void theStoreOpensOnTheInstalledSection() {
        // Rows are named by list and id, so add-on 5, which is in both lists, has the two items
        // "installed_5" and "store_5". Names inside a row, such as "addonActiveText", repeat from
        // row to row. That is why they are looked up from their row and not from the window.
        ViewHarness h;
        QVERIFY(openStore(h));
        QTRY_VERIFY(h.find(QStringLiteral("installed_5")));
        QVERIFY(!ViewHarness::isShown(h.find(QStringLiteral("storeSearch"))));
        QCOMPARE(textOf(h.find(QStringLiteral("installed_5"))->findChild<QQuickItem *>(QStringLiteral("addonActiveText"))),
                 T("Активно"));
        h.click(h.find(QStringLiteral("sectionStore")));
        QTRY_VERIFY(h.find(QStringLiteral("store_7")));
        // An add-on in both lists is "Установлено"; the others offer the install.
        QTRY_VERIFY(ViewHarness::isShown(
            h.find(QStringLiteral("store_5"))->findChild<QQuickItem *>(QStringLiteral("addonInstalled"))));
        QVERIFY(ViewHarness::isShown(
            h.find(QStringLiteral("store_7"))->findChild<QQuickItem *>(QStringLiteral("addonInstall"))));
        QCOMPARE(textOf(h.find(QStringLiteral("store_7"))->findChild<QQuickItem *>(QStringLiteral("addonDownloads"))),
                 T("128 загрузок"));
        // No address, or one that cannot be had: the puzzle piece.
        for (const char *id : {"store_7", "store_9"}) {
            QQuickItem *fallback =
                h.find(QString::fromLatin1(id))->findChild<QQuickItem *>(QStringLiteral("networkImageFallback"));
            // The wait is for the address that cannot be had: its fallback can only appear after
            // the attempt to load has failed, while a row without an address has nothing to wait
            // for.
            QTRY_VERIFY(ViewHarness::isShown(fallback));
        }
        // Markup in a description is shown as it is.
        QCOMPARE(textOf(h.find(QStringLiteral("store_9"))->findChild<QQuickItem *>(QStringLiteral("addonDescription"))),
                 T("<b>Прогноз</b> на время следующей пары"));
    }

    // Ctrl+F goes through the page's search callback: the catalogue, then the field's focus. A
    // whole word typed there stays in the field while each letter reloads the catalogue.
    void searchKeepsTheFieldAndItsFocus() {
        ViewHarness h;
        QVERIFY(openStore(h));
        // Checked before the key is pressed, so that a page which registered no callback is told
        // apart from a shortcut that does not reach it.
        QVERIFY(h.searchRegistry().hasCallback());
        h.pressKey(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("storeSearch"))));
        // The same item is used to the end of the test. If the page built its field anew on each
        // load, the text and the focus checked below would not survive the typing.
        QQuickItem *input = h.find(QStringLiteral("storeSearchInput"));
        // Keys go to whichever item has the focus, so typing has to wait until the field has it.
        QTRY_VERIFY(input->hasActiveFocus());
        // Drops the requests made while the page was opening. The count below is then the letters'
        // alone.
        m_b->server->clearReceived();
        h.typeText(T("Заметки"));
        QTRY_COMPARE(m_store->viewKind(), StoreBloc::ViewKind::Loaded);
        QCOMPARE(textOf(input), T("Заметки"));
        QVERIFY(input->hasActiveFocus());
        const auto searches = sent(QStringLiteral("/api/addons"));
        // One load per letter; they may reach the server in any order.
        QCOMPARE(searches.size(), 7);
        // Looks through all the requests instead of taking the last, because the one for the full
        // word may arrive ahead of one for a shorter beginning.
        QVERIFY(std::any_of(searches.begin(), searches.end(), [](const ReceivedRequest &r) {
            return r.queryValue(QStringLiteral("search")) == std::optional<QString>(T("Заметки"));
        }));
        // Whatever the order of arrival, the state must end on the full word and not on a shorter
        // beginning such as "Замет".
        QCOMPARE(std::get<StoreLoaded>(m_store->state()).query, std::optional<QString>(T("Заметки")));
        // The clear button empties the field and loads without a search.
        h.click(h.find(QStringLiteral("storeSearchClear")));
        QTRY_COMPARE(textOf(input), QString());
        QTRY_COMPARE(m_store->viewKind(), StoreBloc::ViewKind::Loaded);
        // The cleared search must be left out of the query altogether: nullopt means no such
        // parameter, which an empty value would not match.
        QCOMPARE(sent(QStringLiteral("/api/addons")).back().queryValue(QStringLiteral("search")), std::nullopt);
    }

    void installAndSwitchReachTheServer() {
        ViewHarness h;
        QVERIFY(openStore(h));
        QTRY_VERIFY(h.find(QStringLiteral("installed_5")));
        // Add-on 5 starts as active, so one click has to turn it off and send false.
        h.click(h.find(QStringLiteral("installed_5"))->findChild<QQuickItem *>(QStringLiteral("addonSwitch")));
        QTRY_COMPARE(
            textOf(h.find(QStringLiteral("installed_5"))->findChild<QQuickItem *>(QStringLiteral("addonActiveText"))),
            T("Выключено"));
        // Waited for apart from the label above, so the test does not depend on whether the label
        // changes before or after the request arrives.
        QTRY_COMPARE(sent(QStringLiteral("/api/addons/toggle")).size(), 1);
        // The body is compared as compact JSON text. This also fixes the types and the order of
        // the keys: the id must go as the number 5, where "5" in quotes would fail.
        QCOMPARE(QString::fromStdString(sent(QStringLiteral("/api/addons/toggle"))[0].jsonBody().dump()),
                 QStringLiteral(R"({"addon_id":5,"is_active":false})"));

        h.click(h.find(QStringLiteral("sectionStore")));
        QTRY_VERIFY(h.find(QStringLiteral("store_7")));
        h.click(h.find(QStringLiteral("store_7"))->findChild<QQuickItem *>(QStringLiteral("addonInstall")));
        QTRY_COMPARE(sent(QStringLiteral("/api/addons/install")).size(), 1);
        QCOMPARE(QString::fromStdString(sent(QStringLiteral("/api/addons/install"))[0].jsonBody().dump()),
                 QStringLiteral(R"({"addon_id":7})"));
        // Lets the store settle after the install, so the test ends on a loaded state and not in
        // the middle of a reload.
        QTRY_COMPARE(m_store->viewKind(), StoreBloc::ViewKind::Loaded);
    }

    void aFailedSwitchComesBackWithItsMessage() {
        ViewHarness h;
        QVERIFY(openStore(h));
        QTRY_VERIFY(h.find(QStringLiteral("installed_5")));
        // Announced before the click, because the refused request logs its warning while the
        // checks below are already waiting.
        h.expectWarning(QRegularExpression(QStringLiteral("Exception encountered")));
        m_b->server->script("POST", "/api/addons/toggle", ScriptedAnswer::json(500, Json{{"error", "Сервер занят"}}));
        h.click(h.find(QStringLiteral("installed_5"))->findChild<QQuickItem *>(QStringLiteral("addonSwitch")));
        // The message is waited for first because it proves the refusal has arrived. The label
        // reads "Активно" both before the click and after the return, so checking it alone could
        // pass too early.
        QTRY_COMPARE(page_test::snackTexts(h.engine()), QStringList{T("Сервер занят")});
        QCOMPARE(page_test::snackBars(h.engine())->messages().constLast().kind, SnackBarHost::Error);
        QTRY_COMPARE(
            textOf(h.find(QStringLiteral("installed_5"))->findChild<QQuickItem *>(QStringLiteral("addonActiveText"))),
            T("Активно"));
        // The label and the switch are separate items. The switch has to go back as well, or the
        // row would say active beside a switch that is off.
        QCOMPARE(h.find(QStringLiteral("installed_5"))
                     ->findChild<QQuickItem *>(QStringLiteral("addonSwitch"))
                     ->property("checked")
                     .toBool(),
                 true);
    }

    void storeErrorOffersARetry() {
        // Turned off before the page is loaded, so that its first load already fails. The page is
        // loaded directly here because openStore() would wait for a Loaded state that cannot come.
        m_b->net->online = false;
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("StorePage"), {{QStringLiteral("storeBloc"), QVariant::fromValue(m_store.get())}}));
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("storeError"))));
        QCOMPARE(textOf(h.find(QStringLiteral("storeErrorText"))), T("Нет подключения к интернету для загрузки магазина"));
        QVERIFY(!ViewHarness::isShown(h.find(QStringLiteral("storeSections"))));
        // The network has to be back before the retry is pressed, otherwise the new load would end
        // in the same error.
        m_b->net->online = true;
        h.click(h.find(QStringLiteral("storeRetry")));
        QTRY_COMPARE(m_store->viewKind(), StoreBloc::ViewKind::Loaded);
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("storeSections"))));
    }

    // Each row runs the test once with a fresh backend and gives its name to the pictures, as in
    // "store_installed_dark".
    void storePictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void storePictures() {
        QFETCH(bool, dark);
        ViewHarness h;
        useTheme(h, dark);
        QVERIFY(openStore(h, QSize(520, 820)));
        QTRY_VERIFY(h.find(QStringLiteral("installed_5")));
        // A row can exist before it has been drawn. Without this wait the picture could show an
        // earlier frame.
        QVERIFY(h.waitForFrame());
        // Only the saving is checked, by the name that comes back not being empty. The pixels are
        // not compared with anything, so the pictures are for looking at.
        QVERIFY(!h.saveScreenshot(QStringLiteral("store_installed_%1").arg(dark ? "dark" : "light")).isEmpty());
        h.click(h.find(QStringLiteral("sectionStore")));
        // Add-on 9 is the last of the catalogue, so the rows before it can be expected in the
        // picture too.
        QTRY_VERIFY(h.find(QStringLiteral("store_9")));
        QVERIFY(h.waitForFrame());
        QVERIFY(!h.saveScreenshot(QStringLiteral("store_catalogue_%1").arg(dark ? "dark" : "light")).isEmpty());
    }

    void theCabinetListsTheAuthorsAddons() {
        ViewHarness h;
        QVERIFY(openCabinet(h));
        // Waits for the last of the four tiles, since the loop below looks each one up once
        // without waiting.
        QTRY_VERIFY(h.find(QStringLiteral("dev_13")));
        QVERIFY(!ViewHarness::isShown(h.find(QStringLiteral("devEmpty"))));
        QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("devCreate"))));
        struct Tile {
            const char *name;
            const char *chip;
            bool submit;
        };
        // Ties the chip to the submit button: an add-on that is approved or under review offers no
        // submit, a rejected one or a draft does. For example, "dev_12" has the status "rejected",
        // so it shows "Отклонено" and can be submitted again.
        for (const Tile &t : {Tile{"dev_5", "Одобрено", false}, Tile{"dev_11", "На проверке", false},
                              Tile{"dev_12", "Отклонено", true}, Tile{"dev_13", "Черновик", true}}) {
            QQuickItem *tile = h.find(QString::fromLatin1(t.name));
            // Names the missing tile in the failure, which the loop would otherwise hide, and
            // stops before the null pointer is used.
            QVERIFY2(tile, t.name);
            QCOMPARE(textOf(tile->findChild<QQuickItem *>(QStringLiteral("statusChipText"))), T(t.chip));
            QCOMPARE(ViewHarness::isShown(tile->findChild<QQuickItem *>(QStringLiteral("tileSubmit"))), t.submit);
        }
        QCOMPARE(textOf(h.find(QStringLiteral("dev_11"))->findChild<QQuickItem *>(QStringLiteral("tileSlug"))),
                 T("Slug: notes • v0.2"));
    }

    void anAuthorWithoutAddonsIsToldSo() {
        // Has to be replaced before the cabinet opens, because the page asks for its list while
        // opening. Nothing is put back afterwards: the next test gets a new backend.
        m_b->server->route("GET", QStringLiteral("/api/addons/dev/list"), [](const ReceivedRequest &) {
            return ScriptedAnswer::json(200, Json{{"addons", Json::array()}});
        });
        ViewHarness h;
        QVERIFY(openCabinet(h));
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("devEmpty"))));
        QCOMPARE(textOf(h.find(QStringLiteral("devEmpty"))), T("У вас пока нет созданных расширений"));
        QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("devCreate"))));
    }

    // Blank name and slug keep the editor open with their messages; a valid manifest closes it
    // and reaches the server. A save the server refuses opens the editor again with what was
    // typed.
    void theManifestEditorChecksAndSaves() {
        ViewHarness h;
        QVERIFY(openCabinet(h));
        h.click(h.find(QStringLiteral("devCreate")));
        QQuickItem *sheet = nullptr;
        // The assignment sits inside the macro so that the look-up is repeated until the field
        // exists and is shown. The editor is a popup, and Qt Quick puts a popup's items in the
        // window's overlay, outside the page. They are therefore found with findInWindow().
        QTRY_VERIFY((sheet = h.findInWindow(QStringLiteral("manifestName"))) && ViewHarness::isShown(sheet));
        // Its buttons are pressed once it has risen into place.
        const auto risen = [&] {
            // A Qt Quick popup is a QObject and not an item, so it is looked up as one. Its
            // "opened" turns true only when the opening animation has ended, while the fields
            // inside are visible earlier and still moving, and a click could miss them.
            QObject *popup = h.view()->findChild<QObject *>(QStringLiteral("manifestSheet"));
            return popup && popup->property("opened").toBool();
        };
        QTRY_VERIFY(risen());
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("manifestTitle"))), T("Новое расширение"));
        QCOMPARE(h.findInWindow(QStringLiteral("manifestVersion"))->property("text").toString(), QStringLiteral("1.0"));
        // Pressed with both fields blank: both messages must come from this one press, not one
        // after the other, and nothing may be sent.
        h.click(h.findInWindow(QStringLiteral("manifestSave")));
        QTRY_COMPARE(h.findInWindow(QStringLiteral("manifestName"))->property("errorText").toString(),
                     T("Укажите название"));
        QCOMPARE(h.findInWindow(QStringLiteral("manifestSlug"))->property("errorText").toString(), T("Укажите slug"));
        QVERIFY(sent(QStringLiteral("/api/addons/dev/save")).isEmpty());
        QVERIFY(!h.saveScreenshot(QStringLiteral("devmode_manifest_checks")).isEmpty());

        h.expectWarning(QRegularExpression(QStringLiteral("Exception encountered")));
        // The scripted answer serves one request. The first save is refused with 409, and the
        // second one below gets the server's usual answer.
        m_b->server->script("POST", "/api/addons/dev/save", ScriptedAnswer::json(409, Json{{"error", "Slug уже занят"}}));
        // The named item is the whole field with its box and error text. Keys have to go to the
        // input inside it, which the field hands out as "input".
        h.typeInto(h.findInWindow(QStringLiteral("manifestName"))->property("input").value<QQuickItem *>(), T("Заметки"));
        h.typeInto(h.findInWindow(QStringLiteral("manifestSlug"))->property("input").value<QQuickItem *>(), T("notes"));
        h.click(h.findInWindow(QStringLiteral("manifestSave")));
        QTRY_COMPARE(sent(QStringLiteral("/api/addons/dev/save")).size(), 1);
        // A new manifest goes with a null id. The version is the "1.0" the editor was filled with,
        // untouched fields go as empty strings, and the permissions are sent although nothing was
        // chosen here.
        QCOMPARE(QString::fromStdString(sent(QStringLiteral("/api/addons/dev/save"))[0].jsonBody().dump()),
                 T(R"({"id":null,"name":"Заметки","slug":"notes","version":"1.0","description":"","external_url":"",)"
                   R"("permissions":["schedule","storage"]})"));
        QTRY_COMPARE(page_test::snackBars(h.engine())->currentText(), T("Slug уже занят"));
        QCOMPARE(page_test::snackBars(h.engine())->messages().constLast().kind, SnackBarHost::Error);
        // The list stays, and the editor is back with the typed manifest.
        QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("dev_5"))));
        // The fields are looked up afresh, because the editor has been opened a second time and
        // items found earlier may be gone.
        QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("manifestName"))));
        QTRY_VERIFY(risen());
        QCOMPARE(h.findInWindow(QStringLiteral("manifestName"))->property("text").toString(), T("Заметки"));
        QCOMPARE(h.findInWindow(QStringLiteral("manifestSlug"))->property("text").toString(), T("notes"));
        // Saved again without typing anything, so the restored texts must be real values that pass
        // the checks and not just be drawn in the fields.
        h.click(h.findInWindow(QStringLiteral("manifestSave")));
        QTRY_COMPARE(m_dev->stateName(), QStringLiteral("DevAddonsLoaded"));
        QTRY_COMPARE(page_test::snackBars(h.engine())->currentText(), T("Манифест плагина сохранен"));
        // A success of the cabinet is told on the theme's primary colour.
        QCOMPARE(page_test::snackBars(h.engine())->messages().constLast().kind, SnackBarHost::Primary);
        // One refused and one accepted: opening the editor again must not have sent anything by
        // itself.
        QCOMPARE(sent(QStringLiteral("/api/addons/dev/save")).size(), 2);
    }

    // The description wraps and grows up to three lines, then scrolls within them.
    void theManifestDescriptionTakesUpToThreeLines() {
        ViewHarness h;
        QVERIFY(openCabinet(h));
        h.click(h.find(QStringLiteral("devCreate")));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = h.findInWindow(QStringLiteral("manifestDescription"))) && ViewHarness::isShown(field));
        QTRY_VERIFY(h.view()->findChild<QObject *>(QStringLiteral("manifestSheet"))->property("opened").toBool());
        QQuickItem *input = field->property("input").value<QQuickItem *>();
        QQuickItem *box = field->findChild<QQuickItem *>(QStringLiteral("fieldBox"));
        QVERIFY(input && box);
        // The height of the empty field, taken before typing, is the measure for the growth
        // checked below.
        const qreal oneLine = box->height();
        h.typeInto(input, T("Показывает, сколько минут осталось до конца пары, "));
        // Goes on in the same field, which already has the focus from typeInto().
        h.typeText(T("и тихо напоминает о перерыве."));
        // Where the text wraps depends on the font and the width, so the checks ask for at least
        // so many lines and not for an exact number.
        QTRY_VERIFY(input->property("lineCount").toInt() >= 2);
        QVERIFY(box->height() > oneLine);
        h.typeText(T(" Настройки хранятся на устройстве и не уходят на сервер, а цвета берутся из темы."));
        QTRY_VERIFY(input->property("lineCount").toInt() > 3);
        // Measured when the text already has more than three lines, so this is the box at its full
        // height.
        const qreal threeLines = box->height();
        QVERIFY(threeLines > oneLine);
        h.typeText(T(" Ещё строка, и ещё одна, чтобы текст точно вышел за три строки поля описания,"));
        h.typeText(T(" а потом и за четыре: поле остаётся в три строки и листает то, что не поместилось."));
        QTRY_VERIFY(input->property("lineCount").toInt() >= 5);
        // From over three lines to at least five the height must stay exactly the same: the text
        // grows and the box does not.
        QCOMPARE(box->height(), threeLines);
        QVERIFY(!h.saveScreenshot(QStringLiteral("devmode_manifest_description")).isEmpty());
    }

    void theFileViewIsLeftByBack() {
        // Declared before the harness so that it is destroyed after it, as the page holds a
        // pointer to it.
        RouteEntry entry(RouteEntry::Kind::page, QStringLiteral("/devmode"), QStringLiteral("/devmode"), QString(), {});
        ViewHarness h;
        QVERIFY(openCabinet(h, &entry));
        QTRY_VERIFY(h.find(QStringLiteral("dev_5")));
        h.click(h.find(QStringLiteral("dev_5"))->findChild<QQuickItem *>(QStringLiteral("tileFiles")));
        QTRY_COMPARE(textOf(h.find(QStringLiteral("pageTitle"))), T("Файлы: Таймер"));
        // The repository refuses file operations without asking the server, so the message comes
        // at once and the view is left on its loading sign.
        QTRY_COMPARE(page_test::snackBars(h.engine())->currentText(),
                     T("Управление файлами дополнений больше не поддерживается по API."));
        QVERIFY(ViewHarness::isShown(h.find(QStringLiteral("devLoading"))));
        // While the file view is open the route must not be popped, or going back would leave the
        // cabinet instead of returning to its list.
        QVERIFY(entry.refusesPop());
        // A pop of the route is refused and closes the file view.
        emit entry.popRefused();
        QTRY_COMPARE(textOf(h.find(QStringLiteral("pageTitle"))), T("Кабинет разработчика"));
        QTRY_VERIFY(ViewHarness::isShown(h.find(QStringLiteral("dev_5"))));
        // Back on the list, the route can be popped again and the next step back leaves the page.
        QVERIFY(!entry.refusesPop());
        // So does Escape.
        h.click(h.find(QStringLiteral("dev_12"))->findChild<QQuickItem *>(QStringLiteral("tileFiles")));
        QTRY_COMPARE(textOf(h.find(QStringLiteral("pageTitle"))), T("Файлы: Цвет недели"));
        // Tried with another add-on than before, so the title also shows that the view follows the
        // tile that was pressed.
        h.pressKey(Qt::Key_Escape);
        QTRY_COMPARE(textOf(h.find(QStringLiteral("pageTitle"))), T("Кабинет разработчика"));
    }

    void aSearchRequestInTheCabinetChangesNothing() {
        ViewHarness h;
        QVERIFY(openCabinet(h));
        QVERIFY(h.searchRegistry().hasCallback());
        // The call must report true although the cabinet has nothing to search. The title and the
        // state checked next show that it left the page alone.
        QVERIFY(h.searchRegistry().triggerSearch());
        QCOMPARE(textOf(h.find(QStringLiteral("pageTitle"))), T("Кабинет разработчика"));
        QCOMPARE(m_dev->stateName(), QStringLiteral("DevAddonsLoaded"));
    }

    void cabinetPictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void cabinetPictures() {
        QFETCH(bool, dark);
        ViewHarness h;
        useTheme(h, dark);
        QVERIFY(openCabinet(h));
        // The last tile of the list, waited for so that the picture does not catch a half-filled
        // cabinet.
        QTRY_VERIFY(h.find(QStringLiteral("dev_13")));
        QVERIFY(h.waitForFrame());
        QVERIFY(!h.saveScreenshot(QStringLiteral("devmode_list_%1").arg(dark ? "dark" : "light")).isEmpty());
    }
};

// Supplies main() for the test class. The moc file is included after it because a class with
// Q_OBJECT declared in a .cpp file has its meta-object code compiled as part of that same file.
PYLO_VIEW_TEST_MAIN(TstStorePages)
#include "tst_store_pages.moc"
