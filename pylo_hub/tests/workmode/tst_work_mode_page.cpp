// The work-mode page over a real work-mode holder (real repositories, HTTPS to the stand-in, a
// per-user database on disk) in a real window: the tiles, the fields, the selection sheets with
// search and stars, the messages, the confirmation that outlives the page in a window with the
// frame and its schedule tab, and pictures in light and dark.
#include <QTemporaryDir>
#include <QtTest>

#include "di/router_shell_navigation.h"
#include "di/service_locator.h"
#include "frame_test_support.h"
#include "page_test_support.h"
#include "platform/preferences_store.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
#include "presentation/router/app_router.h"
#include "presentation/router/route_table.h"
#include "presentation/schedule/view/schedule_page_model.h"
#include "presentation/shell/view/main_frame_controller.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/theme/view/theme_values.h"
#include "presentation/widgets/snack_bar_host.h"
#include "presentation/workmode/view/selection_list_model.h"
#include "presentation/workmode/view/work_mode_page_presenter.h"
#include "schedule_view_test_support.h"
#include "theme/app_theme.h"
#include "view_harness.h"
#include "workmode_test_support.h"

using namespace pylo::hub;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::test::ViewHarness;
using workmode_test::teacherJson;

namespace {

// Literals are decoded as UTF-8, so the Cyrillic texts compare equal to what the page shows.
QString T(const char *s) { return QString::fromUtf8(s); }
const QString kFit = T("Факультет информационных технологий");
const QString kEcon = T("Экономический факультет");

// A missing item counts as not shown, so !shown() holds both for a hidden item and for one that
// does not exist.
bool shown(const ViewHarness &h, const QString &name) {
    QQuickItem *item = h.findInWindow(name);
    return item && ViewHarness::isShown(item);
}
// The marker makes a comparison with a missing item fail with a readable value instead of
// dereferencing null.
QString textOf(const ViewHarness &h, const QString &name) {
    QQuickItem *item = h.findInWindow(name);
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}
// The titles of the rows a sheet lists, headers as "# title".
QStringList sheetRows(const ViewHarness &h) {
    QStringList rows;
    QQuickItem *list = h.findInWindow(QStringLiteral("selectionList"));
    // The marker differs from an empty result, so a waiting comparison keeps polling until the
    // sheet has made its list.
    if (!list)
        return {QStringLiteral("<no list>")};
    QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
    QList<QQuickItem *> items = content->childItems();
    // The order of child items need not be the order on screen, because a list view creates and
    // reuses its rows as it needs them; y gives the visible order.
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    for (QQuickItem *row : items) {
        // The list's content item can hold children that are not rows. They have no "kind", which
        // reads as a null variant, and are skipped together with hidden rows.
        if (!row->isVisible() || row->property("kind").isNull())
            continue;
        const QString title = row->property("title").toString();
        rows << (row->property("kind").toInt() == int(SelectionListModel::RowKind::Header) ? "# " + title : title);
    }
    return rows;
}

// The window as the program builds it, in small: the router's screens under the one snack-bar
// overlay.
const QByteArray kWindow = R"(
import QtQuick
import Pylo.Hub

Item {
    id: root
    required property AppRouter router
    RouterView { anchors.fill: parent; router: root.router }
    SnackBarOverlay { anchors.fill: parent; z: 5 }
}
)";

// The main-tab frame over a schedule holder the test puts into a state, with the real schedule
// page in its first tab, and the work-mode page over the given holder.
struct Frame {
    // Holds the theme's settings file. Being declared first, it exists before themeBloc's
    // initializer asks for a path in it, and the directory is removed after the members below are
    // destroyed.
    QTemporaryDir dir;
    std::shared_ptr<auth_test::FakeAuthRepository> authRepo = std::make_shared<auth_test::FakeAuthRepository>();
    // Built from authRepo, so it has to stay below it: members are initialized in the order of
    // declaration. The router further down depends on auth and analytics in the same way.
    std::shared_ptr<AuthBloc> auth = frame_test::authBlocOver(authRepo);
    std::shared_ptr<ThemeBloc> themeBloc = ThemeBloc::create(
        std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("p.json"))), nullptr, nullptr);
    std::shared_ptr<frame_test::PlacedSchedule> schedule = std::make_shared<frame_test::PlacedSchedule>();
    std::shared_ptr<NewsBloc> news = frame_test::quietNewsBloc();
    std::shared_ptr<frame_test::ManualNetworkInfo> network = std::make_shared<frame_test::ManualNetworkInfo>();
    std::shared_ptr<frame_test::ConsentAnalytics> analytics = std::make_shared<frame_test::ConsentAnalytics>();
    // A set moment in place of the current time, so the schedule tab does not depend on the day of
    // the run.
    schedule_view_test::TestClock clock{QDateTime(QDate(2025, 9, 3), QTime(10, 0))};
    std::unique_ptr<AppRouter> router =
        std::make_unique<AppRouter>(auth, std::make_shared<AnalyticsRouterObserver>(analytics, nullptr));

    explicit Frame(std::shared_ptr<WorkModeBloc> workModeBloc) {
        // The recipes keep a plain pointer because a unique_ptr cannot be copied into them; the
        // destructor drops the router before the rest of the frame.
        AppRouter *const r = router.get();
        router->setPageRecipe(routes::shell, [this, r](const RouteArguments &, QObject *scope) {
            MainFrameController::Dependencies d;
            d.authBloc = auth;
            d.themeBloc = themeBloc;
            d.scheduleBloc = schedule;
            d.newsBloc = news;
            d.networkInfo = network;
            d.analytics = analytics;
            d.navigation = std::make_shared<RouterShellNavigation>(r);
            auto *controller = new MainFrameController(std::move(d), scope);
            // The keys are the names of the page's properties. The pages get plain pointers, and
            // the frame keeps ownership of the schedule and news holders, so it has to outlive the
            // window.
            return QVariantMap{{"controller", QVariant::fromValue<QObject *>(controller)},
                               {"scheduleBloc", QVariant::fromValue<QObject *>(schedule.get())},
                               {"newsBloc", QVariant::fromValue<QObject *>(news.get())}};
        });
        router->setPageRecipe(routes::schedule, [this, r](const RouteArguments &, QObject *scope) {
            SchedulePageModel::Dependencies d;
            d.services = schedule_view_test::services(clock, std::make_shared<schedule_view_test::RecordingSink>());
            d.themeBloc = themeBloc;
            d.navigation = std::make_shared<RouterShellNavigation>(r);
            return QVariantMap{{"pageModel", QVariant::fromValue<QObject *>(new SchedulePageModel(std::move(d), scope))}};
        });
        // The recipe's copy of the shared pointer keeps the work-mode holder alive, while the page
        // itself gets a plain pointer.
        router->setPageRecipe(QStringLiteral("/workmode"), [workModeBloc](const RouteArguments &, QObject *) {
            return QVariantMap{{"workModeBloc", QVariant::fromValue<QObject *>(workModeBloc.get())}};
        });
    }
    // The router goes first, while the holders its recipes refer to still exist. Outstanding
    // network and sign-in answers are given next, with the auth holder still open, and the holders
    // are closed last. The work-mode holder is not closed here; the test's cleanup() does that.
    ~Frame() {
        router.reset();
        frame_test::ManualNetworkInfo::settle(network);
        authRepo->answerUnanswered();
        auth->close();
        schedule->close();
        news->close();
        themeBloc->close();
    }
    void signIn() {
        // The answer must be queued before the check starts, because checkSession() is what asks
        // the repository for it. Right is the success side.
        authRepo->presetChecks.emplace_back(pylo::core::Right(frame_test::person()));
        auth->checkSession();
        // A failed QVERIFY leaves just this function: the test is marked as failed, but its caller
        // goes on.
        QVERIFY(pylo::test::spinUntil([&] { return auth->authenticated(); }));
    }
};

} // namespace

// One backend object serves all the tests: init() starts and fills it, and cleanup() closes the
// holder and stops it. A test stores the user's choice on the server first, then opens the page,
// waits with settled() for the answers and with entered() for the animations, and only then
// clicks.
class TstWorkModePage : public QObject {
    Q_OBJECT

    workmode_test::Backend m_backend;
    // A member and not a local, so cleanup() can close it even when a check ends a test early. By
    // then the test's local window, whose page holds a plain pointer to it, is gone.
    std::shared_ptr<WorkModeBloc> m_bloc;

    // Each call makes a new holder. The default height of 860 is also the base of the sheet
    // heights expected in theSelectionSheetMovesWithItsList().
    QQuickItem *openPage(ViewHarness &h, QSize size = QSize(480, 860)) {
        m_bloc = m_backend.makeBloc();
        return h.load(QStringLiteral("WorkModePage"), {{"workModeBloc", QVariant::fromValue<QObject *>(m_bloc.get())}},
                      size);
    }
    // Counts list answers: a student with a stored faculty needs 2 (the faculties and that
    // faculty's groups), a teacher 1, and no stored mode 0, where just the stored choice is
    // awaited. The counters can be ahead of the page, so checks on its fields still wait with
    // QTRY.
    bool settled(int lists) {
        return pylo::test::spinUntil(
            [&] { return m_backend.answers->choiceReads >= 1 && m_backend.answers->lists >= lists; });
    }
    // The entry animations have ended (the fields shown have theirs too).
    static bool entered(const ViewHarness &h) {
        for (const char *name : {"saveWorkMode", "facultyField", "groupField", "teacherField"}) {
            QQuickItem *item = h.find(QString::fromLatin1(name));
            // The fields depend on the mode and may be missing, but the save button may not.
            // Without this check a window with no page yet would pass, as all four lookups would
            // give null.
            if (QString::fromLatin1(name) == QLatin1String("saveWorkMode") && !item)
                return false;
            if (item && !qFuzzyCompare(item->opacity(), 1.0))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() {
        // Registered once for the whole run, unlike the backend, which is started again for each
        // test.
        pylo::core::getIt().registerSingleton<AnalyticsRepository>(std::make_shared<auth_test::RecordingAnalytics>());
    }
    void cleanupTestCase() { pylo::core::getIt().reset(); }
    void init() {
        // Runs before each data row too, so the light and dark rows both begin with these lists.
        // If the server does not start, Qt Test skips the test function.
        QVERIFY(m_backend.start());
        m_backend.faculties = {kFit, kEcon};
        // Three groups in the first faculty leave two under "Все" when one is a favourite.
        m_backend.groupsByFaculty = {{kFit, {T("ИС-21"), T("ИС-22"), T("ПИ-23")}}, {kEcon, {T("ЭК-11")}}};
        // One teacher has a photo, one has none, and the last has no name, which the sheet shows
        // as "Без имени".
        m_backend.teacherList = workmode_test::Json::array(
            {teacherJson("Иванов И.И.", "Иванов Иван Иванович", "Кафедра высшей математики", "http://127.0.0.1:9/i.jpg"),
             teacherJson("Петрова А.С.", "Петрова Анна Сергеевна", "Кафедра программирования"), teacherJson(nullptr)});
    }
    void cleanup() {
        // Null when a test ended before it made a holder. The holder is closed before the server
        // it talks to is stopped.
        if (m_bloc)
            m_bloc->close();
        m_bloc.reset();
        m_backend.stop();
    }

    // First use: no tile chosen and no fields; saving says "Выберите режим работы".
    void firstUse() {
        ViewHarness h;
        QVERIFY(openPage(h));
        QVERIFY(settled(0));
        QTRY_VERIFY(entered(h));
        QCOMPARE(textOf(h, "pageTitle"), T("Режим работы"));
        QCOMPARE(textOf(h, "studentTileLabel"), T("Студент"));
        QCOMPARE(textOf(h, "teacherTileLabel"), T("Преподаватель"));
        // The holder starts on the student tile for a moment, so this has to wait; once it holds,
        // the teacher tile can be checked directly.
        QTRY_VERIFY(!h.find("studentTile")->property("selected").toBool());
        QVERIFY(!h.find("teacherTile")->property("selected").toBool());
        QVERIFY(!shown(h, "facultyField"));
        QVERIFY(!shown(h, "teacherField"));
        h.click(h.find("saveWorkMode"));
        QTRY_COMPARE(page_test::snackTexts(h.engine()), QStringList{T("Выберите режим работы")});
        QCOMPARE(page_test::snackBars(h.engine())->messages().constLast().kind, SnackBarHost::Error);
    }

    // A stored student choice shows in the fields; the group sheet lists the favourite first,
    // a search text hides the sections, a star moves the row at once and is stored, a picked
    // group fills the field; saving says so.
    void studentChoosesAGroup() {
        m_backend.storeOnServer("work_mode", "student");
        m_backend.storeOnServer("faculty_name", kFit);
        m_backend.storeOnServer("group_name", T("ИС-21"));
        m_backend.storeOnServer("favorite_groups", T("ПИ-23"));
        ViewHarness h;
        QVERIFY(openPage(h));
        QVERIFY(settled(2));
        QTRY_VERIFY(entered(h));
        QTRY_VERIFY(h.find("studentTile")->property("selected").toBool());
        QTRY_COMPARE(textOf(h, "facultyFieldValue"), kFit);
        QCOMPARE(textOf(h, "groupFieldValue"), T("ИС-21"));
        QTRY_VERIFY(!h.find("groupField")->property("disabled").toBool());

        h.click(h.find("groupFieldBox"));
        QTRY_VERIFY(shown(h, "selectionSheet"));
        QCOMPARE(textOf(h, "selectionTitle"), T("Группа"));
        // A favourite is not repeated under "Все": two headers and three groups make the five rows
        // that clearing the search brings back below.
        QTRY_COMPARE(sheetRows(h), (QStringList{T("# Избранное"), T("ПИ-23"), T("# Все"), T("ИС-21"), T("ИС-22")}));
        h.saveScreenshot(QStringLiteral("group_sheet"));
        // Lower case on purpose of the check: "ис-2" has to find ИС-21 and ИС-22, and the headers
        // go away.
        h.typeInto(h.findInWindow("selectionSearch"), T("ис-2"));
        QTRY_COMPARE(sheetRows(h), (QStringList{T("ИС-21"), T("ИС-22")}));
        h.typeInto(h.findInWindow("selectionSearch"), T("zz"));
        QTRY_VERIFY(shown(h, "selectionEmpty"));
        QCOMPARE(textOf(h, "selectionEmpty"), T("Ничего не найдено"));
        h.click(h.findInWindow("selectionSearchClear"));
        QTRY_COMPARE(sheetRows(h).size(), 5);

        // The star of ИС-22 makes it a favourite at once, and the holder stores it.
        QQuickItem *row = h.findInWindow(T("selectionItem_ИС-22"));
        QVERIFY(row);
        // Searched inside the row, because the other rows have stars with the same object name.
        h.click(row->findChild<QQuickItem *>("selectionStar"));
        // The sheet puts ИС-22 before ПИ-23, as in the faculty's list, while the holder and the
        // stored text keep the order of adding: ПИ-23, then ИС-22.
        QTRY_COMPARE(sheetRows(h), (QStringList{T("# Избранное"), T("ИС-22"), T("ПИ-23"), T("# Все"), T("ИС-21")}));
        QTRY_COMPARE(m_bloc->favoriteGroups(), (QStringList{T("ПИ-23"), T("ИС-22")}));
        QCOMPARE(pylo::test::await(m_backend.storage->real->getSetting(QStringLiteral("favorite_groups"))),
                 std::optional<QString>(T("ПИ-23,ИС-22")));

        // Looked up again, because the star moved the row and the item found earlier may no longer
        // stand for it.
        h.click(h.findInWindow(T("selectionItem_ИС-22")));
        QTRY_VERIFY(!shown(h, "selectionSheet"));
        QTRY_COMPARE(textOf(h, "groupFieldValue"), T("ИС-22"));
        h.click(h.find("saveWorkMode"));
        QTRY_COMPARE(page_test::snackTexts(h.engine()), QStringList{T("Режим работы сохранен ✓")});
        QCOMPARE(page_test::snackBars(h.engine())->messages().constLast().kind, SnackBarHost::Primary);
        QCOMPARE(m_backend.onServer("group_name"), T("ИС-22"));
    }

    // A drag on the sheet's list moves the sheet first: up, it grows to 95 % and the list
    // scrolls with the rest of the drag; down, the list goes back to its top before the sheet
    // shrinks, and pulled far enough down the sheet goes away. A click on a row still picks it.
    void theSelectionSheetMovesWithItsList() {
        QStringList many;
        // Thirty rows, ГР-01 to ГР-30, are more than the sheet can hold, so the list has something
        // to scroll.
        for (int i = 1; i <= 30; ++i)
            many << T("ГР-%1").arg(i, 2, 10, QLatin1Char('0'));
        m_backend.groupsByFaculty[kFit] = many;
        m_backend.storeOnServer("work_mode", "student");
        m_backend.storeOnServer("faculty_name", kFit);
        ViewHarness h;
        QVERIFY(openPage(h));
        QVERIFY(settled(2));
        QTRY_VERIFY(entered(h));
        QTRY_VERIFY(!h.find("groupField")->property("disabled").toBool());
        const auto openSheet = [&] {
            h.click(h.find("groupFieldBox"));
            QTRY_VERIFY(shown(h, "selectionSheet"));
        };
        openSheet();
        QQuickItem *body = h.findInWindow("selectionSheet");
        QQuickItem *list = h.findInWindow("selectionList");
        // 860 * 9 / 16.0 = 483.75, the measure the sheet's shares are taken from: it opens at 0.75
        // of it (about 362.8) and grows to at most 0.95 (about 459.6). The 16.0 keeps the
        // fraction.
        const double full = 860 * 9 / 16.0;
        const auto height = [&] { return body->height(); };
        // How far the list is from its top. At rest there contentY equals originY minus topMargin,
        // so the sum is 0, even if the view has shifted its origin.
        const auto scrolled = [&] {
            return list->property("contentY").toDouble() - list->property("originY").toDouble() +
                   list->property("topMargin").toDouble();
        };
        QTRY_COMPARE(height(), 0.75 * full);
        QCOMPARE(scrolled(), 0.0);
        // Mouse events take window coordinates, so the middle of the list is mapped to the scene.
        QPoint at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint();
        // Moves in steps of 8, so dy must be a multiple of 8 or the loop would step past its end:
        // -160 is 20 moves, 120 is 15. The point is kept between calls, so the second drag goes on
        // from where the first stopped.
        const auto dragBy = [&](int dy) {
            const int step = dy > 0 ? 8 : -8;
            for (int moved = 0; moved != dy; moved += step) {
                at += QPoint(0, step);
                QTest::mouseMove(h.window(), at);
            }
        };
        // The button stays down over both drags, which makes them one gesture with a change of
        // direction.
        QTest::mousePress(h.window(), Qt::LeftButton, {}, at);
        dragBy(-160);
        QCOMPARE(height(), 0.95 * full);
        // Growing from 0.75 to 0.95 takes 0.2 * 483.75 = 96.75 of the 160 pixels; the other 63.25
        // scroll the list. Two pixels of tolerance are allowed.
        QVERIFY2(qAbs(scrolled() - (160 - 0.2 * full)) <= 2, qPrintable(QString::number(scrolled())));
        dragBy(120);
        QCOMPARE(scrolled(), 0.0);
        // Of the 120 pixels down, 63.25 bring the list back to its top and 56.75 shrink the sheet,
        // from about 459.6 to about 402.8.
        QVERIFY2(qAbs(height() - (0.95 * full - (120 - (160 - 0.2 * full)))) <= 2, qPrintable(QString::number(height())));
        QTest::mouseRelease(h.window(), Qt::LeftButton, {}, at);
        QVERIFY(shown(h, "selectionSheet"));
        h.saveScreenshot(QStringLiteral("group_sheet_dragged"));

        // Far down from near the list's top: away, with nothing picked.
        at = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
        QTest::mousePress(h.window(), Qt::LeftButton, {}, at);
        // At most 40 moves of 8, or 320 pixels. The loop stops once the sheet is gone, so no
        // further moves reach the page below.
        for (int i = 0; i < 40 && shown(h, "selectionSheet"); ++i) {
            at += QPoint(0, 8);
            QTest::mouseMove(h.window(), at);
        }
        // Released even if the sheet has already gone, so that the next click does not start with
        // the button held.
        QTest::mouseRelease(h.window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!shown(h, "selectionSheet"));
        QCOMPARE(textOf(h, "groupFieldValue"), T("Выберите группу..."));

        // Open again: a click picks a row.
        openSheet();
        QTRY_VERIFY(h.findInWindow(T("selectionItem_ГР-02")));
        h.click(h.findInWindow(T("selectionItem_ГР-02")));
        QTRY_VERIFY(!shown(h, "selectionSheet"));
        QTRY_COMPARE(textOf(h, "groupFieldValue"), T("ГР-02"));
    }

    // Picking another faculty clears the group and the group field waits for that faculty.
    void anotherFacultyFromTheSheet() {
        m_backend.storeOnServer("work_mode", "student");
        m_backend.storeOnServer("faculty_name", kFit);
        m_backend.storeOnServer("group_name", T("ИС-21"));
        ViewHarness h;
        QVERIFY(openPage(h));
        QVERIFY(settled(2));
        QTRY_VERIFY(entered(h));
        QTRY_VERIFY(!h.find("groupField")->property("disabled").toBool());
        h.click(h.find("facultyFieldBox"));
        QTRY_VERIFY(shown(h, "selectionSheet"));
        // Faculties have no favourites, so the rows come without headers.
        QTRY_COMPARE(sheetRows(h), (QStringList{kFit, kEcon}));
        QVERIFY(!shown(h, "selectionSearch"));
        h.click(h.findInWindow("selectionItem_" + kEcon));
        QTRY_COMPARE(textOf(h, "facultyFieldValue"), kEcon);
        // Checked without waiting, as the loading text lasts just until the new groups arrive. The
        // next line waits for that, and also shows that the stored ИС-21 does not come back.
        QCOMPARE(textOf(h, "groupFieldValue"), T("Загрузка групп..."));
        QTRY_COMPARE(textOf(h, "groupFieldValue"), T("Выберите группу..."));
    }

    // The teacher tile shows the teacher field; the sheet lists the names (or "Без имени", with
    // no star) with departments, and a picked teacher fills the field.
    void teacherChoosesATeacher() {
        ViewHarness h;
        QVERIFY(openPage(h));
        QVERIFY(settled(0));
        QTRY_VERIFY(entered(h));
        h.click(h.find("teacherTile"));
        QTRY_VERIFY(shown(h, "teacherField"));
        // Waits a second time, because the field that the tile has just brought in has an entry
        // animation of its own.
        QTRY_VERIFY(entered(h));
        // The inputs' area has grown to hold the field.
        QQuickItem *area = h.find("workModeInputs");
        QQuickItem *box = h.find("teacherFieldBox");
        // The lower edge of the box, in the area's coordinates, must lie within the area; half a
        // pixel allows for rounding.
        QTRY_VERIFY(box->mapToItem(area, QPointF(0, box->height())).y() <= area->height() + 0.5);
        QTRY_COMPARE(textOf(h, "teacherFieldValue"), T("Выберите преподавателя..."));
        h.click(h.find("teacherFieldBox"));
        QTRY_VERIFY(shown(h, "selectionSheet"));
        QTRY_COMPARE(sheetRows(h), (QStringList{T("Иванов И.И."), T("Петрова А.С."), T("Без имени")}));
        QQuickItem *nameless = h.findInWindow(T("selectionItem_Без имени"));
        // There is no name to keep as a favourite, so the star is hidden.
        QVERIFY(!ViewHarness::isShown(nameless->findChild<QQuickItem *>("selectionStar")));
        // "программ" is in the department "Кафедра программирования" and in none of the names, so
        // this match shows that the search covers departments too.
        h.typeInto(h.findInWindow("selectionSearch"), T("программ"));
        QTRY_COMPARE(sheetRows(h), QStringList{T("Петрова А.С.")});
        h.click(h.findInWindow(T("selectionItem_Петрова А.С.")));
        QTRY_COMPARE(textOf(h, "teacherFieldValue"), T("Петрова А.С."));
    }

    // Opened from the schedule tab's invitation and saved: the page closes, and the confirmation
    // stays up over the schedule on the primary colour, in the window's snack bar.
    void theConfirmationStaysOverTheSchedule_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::light;
        QTest::newRow("dark") << Brightness::dark;
    }
    void theConfirmationStaysOverTheSchedule() {
        QFETCH(Brightness, brightness);
        m_backend.storeOnServer("work_mode", "student");
        m_backend.storeOnServer("faculty_name", kFit);
        m_backend.storeOnServer("group_name", T("ИС-21"));
        // Made here and not by openPage(), because in this test the router opens the page.
        m_bloc = m_backend.makeBloc();
        // Declared before the harness, so the window and its pages are destroyed first, while the
        // holders they point to still exist.
        Frame frame(m_bloc);
        ViewHarness h;
        const pylo::core::ThemeData theme = AppTheme::buildThemeData(brightness, ThemePreset::classicBlue, false);
        h.theme().setTheme(theme);
        // The router is a required property of the window's root item, so it has to be passed when
        // the QML is loaded.
        QVERIFY(h.loadQml(kWindow, {{"router", QVariant::fromValue<QObject *>(frame.router.get())}}, QSize(480, 860)));
        frame.signIn();
        // This state makes the schedule tab show the invitation whose button opens the work-mode
        // page.
        frame.schedule->put(ScheduleUnconfigured{});
        QTRY_VERIFY(shown(h, "chooseWorkMode"));
        h.click(h.find("chooseWorkMode"));
        QTRY_VERIFY(shown(h, "workModePage"));
        QVERIFY(settled(2));
        QTRY_VERIFY(entered(h));
        QTRY_COMPARE(textOf(h, "groupFieldValue"), T("ИС-21"));

        h.click(h.find("saveWorkMode"));
        // Waits for the page item to be gone, not just hidden. The bar checked below belongs to
        // the window's overlay, outside the router's view, which is why it can outlast the page.
        QTRY_VERIFY(!h.find("workModePage"));
        QVERIFY(shown(h, "schedulePage"));
        QQuickItem *bar = h.find("snackBarOverlayBar");
        QVERIFY(bar);
        QTRY_VERIFY(ViewHarness::isShown(bar));
        QCOMPARE(bar->property("text").toString(), T("Режим работы сохранен ✓"));
        QCOMPARE(bar->property("color").value<QColor>(), toQColor(theme.colorScheme.primary));
        QCOMPARE(m_backend.onServer("group_name"), T("ИС-21"));
        QVERIFY(h.waitForFrame());
        h.saveScreenshot(QStringLiteral("saved_over_schedule_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void pictures_data() {
        // The row names become the picture names. Nothing compares the pictures; the checks around
        // them just bring the page to a settled state.
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<bool>("teacherSheet");
        QTest::newRow("student_light") << Brightness::light << false;
        QTest::newRow("student_dark") << Brightness::dark << false;
        QTest::newRow("teacher_sheet_light") << Brightness::light << true;
        QTest::newRow("teacher_sheet_dark") << Brightness::dark << true;
    }
    void pictures() {
        QFETCH(Brightness, brightness);
        QFETCH(bool, teacherSheet);
        m_backend.storeOnServer("work_mode", teacherSheet ? "teacher" : "student");
        // Longer than the other names and not among the served faculties, so the picture shows how
        // the field fits a long stored name.
        m_backend.storeOnServer("faculty_name", T("Факультет информационных технологий и очень длинного названия"));
        m_backend.storeOnServer("group_name", T("ИС-21"));
        m_backend.storeOnServer("teacher_name", T("Петрова А.С."));
        m_backend.storeOnServer("favorite_teachers", T("Петрова А.С."));
        ViewHarness h;
        h.theme().setTheme(AppTheme::buildThemeData(brightness, ThemePreset::classicBlue, false));
        QVERIFY(openPage(h));
        QVERIFY(settled(teacherSheet ? 1 : 2));
        QTRY_VERIFY(entered(h));
        if (teacherSheet) {
            QTRY_VERIFY(!h.find("teacherField")->property("disabled").toBool());
            h.click(h.find("teacherFieldBox"));
            QTRY_VERIFY(shown(h, "selectionSheet"));
            QQuickItem *sheetRoot = h.findInWindow("selectionSheet");
            // The sheet can count as shown while it is still growing, so its height is awaited
            // before the picture is taken.
            QTRY_VERIFY(sheetRoot->height() > 300);
        }
        QVERIFY(h.waitForFrame());
        h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()));
    }
};

PYLO_VIEW_TEST_MAIN(TstWorkModePage)
#include "tst_work_mode_page.moc"
