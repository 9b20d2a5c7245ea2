// The admin page under a real window over the real state holder, the real admin repository
// against the stand-in and a real analytics file: every tab in light and dark (pictures saved),
// a zero counter shown as "0", each tab judged by its own load, a ban and a broadcast that reach
// the stand-in (the broadcast and the news rows pressed by mouse, keyboard and screen reader), a
// blank broadcast refused, the dashboard's period control and header, the teacher editor's sheet,
// and the demonstration caption only over an empty analytics period.
#include <QtTest>

#include <QAccessible>
#include <QPointer>
#include <QTemporaryDir>

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/admin_repository_impl.h"
#include "data/repositories/local_admin_analytics_repository_impl.h"
#include "page_test_support.h"
#include "presentation/admin/bloc/admin_bloc.h"
#include "presentation/admin/view/admin_news_editor_model.h"
#include "repo_test_support.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::test::ViewHarness;

// Brightness is used as a QTest data column, which stores its values in a QVariant, so the type
// has to be known to the metatype system before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(pylo::core::Brightness)

namespace {
// Decodes the bytes as UTF-8, which the Russian messages compared below need. The comparisons are
// exact, so a changed letter or full stop in the program's text fails the case.
QString T(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Each test function and each data row gets its own server, database object and window from
// init(), while open() adds the state holder and the page. The usual order in a case is to script
// the server's answers and insert events first, then call open(), because loading starts with the
// page. Most checks poll with QTRY_ macros, since answers and animations come through the event
// loop. cleanup() takes everything down in an order that keeps the page from outliving what it
// points at.
class TstAdminPage : public QObject {
    Q_OBJECT
    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // The teacher photos come from the stand-in over TLS, as the program's pictures do.
    pylo::test::TrustTestAuthority m_trust;
    std::unique_ptr<pylo::standin::StandinServer> m_server;
    // One directory serves the whole suite, so the database file in it outlives a single case.
    // That is why init() clears the events instead of counting on a new file.
    QTemporaryDir m_dir;
    std::shared_ptr<AnalyticsDatabase> m_db;
    std::shared_ptr<AdminBloc> m_bloc;
    std::unique_ptr<AdminNewsContentSource> m_content;
    std::unique_ptr<ViewHarness> m_h;
    // A raw pointer that this class deletes in cleanup(). It is null between cases and stays null
    // when loading failed, and deleting null does nothing.
    QQuickItem *m_page = nullptr;

    // Builds the chain from the HTTP client up to the page. It reads the server's address, so
    // init() must have run, and a scripted answer meant for the first request has to be in place
    // before the call. The theme is likewise set beforehand where a case depends on it. Returns
    // false when the page could not be loaded, which callers turn into a failure with QVERIFY.
    bool open(QSize size = QSize(900, 860)) {
        // Nothing here waits for a timeout: the limit is long enough that a busy machine's pause
        // in the suite's own thread, where the stand-in answers too, is not taken for a dead server.
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl(), std::chrono::seconds(15));
        ServerAddresses addresses{m_server->baseUrl().toString(), m_server->baseUrl().toString(), {}};
        auto api = std::make_shared<AdminApiServiceImpl>(client, addresses.siteBase);
        auto repo = std::make_shared<AdminRepositoryImpl>(api, std::make_shared<TeacherApiServiceImpl>(client),
                                                          std::make_shared<repo_test::SwitchableNetworkInfo>(), addresses);
        // The state holder has two sources: the admin repository asks the server, while the
        // analytics figures come from m_db on this machine. insertToday() can therefore change the
        // dashboard without any scripted answer.
        m_bloc =
            std::make_shared<AdminBloc>(repo, std::make_shared<LocalAdminAnalyticsRepositoryImpl>(m_db, T("127.0.0.1")));
        // Shares the API service with the repository, so the article contents come from the same
        // server as the list.
        m_content = std::make_unique<AdminNewsContentSource>(api);
        // The page receives bare QObject pointers and owns neither object. Both stay with this
        // class, and the page must be deleted before they are released.
        m_page = m_h->load(QStringLiteral("AdminPage"),
                           {{QStringLiteral("adminBloc"), QVariant::fromValue<QObject *>(m_bloc.get())},
                            {QStringLiteral("newsContent"), QVariant::fromValue<QObject *>(m_content.get())}},
                           size);
        return m_page != nullptr;
    }
    // True while any of these loads or sends is running. cleanup() relies on it to know that no
    // answer is outstanding, so a new loading flag in AdminState belongs here too; without it a
    // case could end in the middle of that request.
    static bool busy(const AdminState &s) {
        return s.usersLoading || s.isBroadcasting || s.analyticsLoading || s.statsLoading || s.addonsLoading ||
               s.teachersLoading || s.newsLoading || s.newsSaving;
    }
    // Switches tabs by a real click on the tab's button. Indexes run from 0 to 6: overview,
    // analytics, news, users, teachers, add-ons, broadcast. It waits for a frame but not for the
    // tab's data, so callers poll for an item of the tab. A failed QVERIFY here leaves this helper
    // and not the calling test, though the failure is still recorded.
    void showTab(int index) {
        m_h->click(m_h->find(QStringLiteral("adminTab_%1").arg(index)));
        QVERIFY(m_h->waitForFrame());
    }
    // Gives an empty string when the item does not exist, so a polling comparison with an expected
    // message simply tries again until the item appears.
    QString text(const QString &name) const {
        QQuickItem *item = m_h->find(name);
        return item ? item->property("text").toString() : QString();
    }
    // The latest snack bar the page asked for.
    QString snack() const { return page_test::snackBars(m_h->engine())->currentText(); }
    // Stores one event through the same DAO the dashboard's data lies behind. The fresh UUID keeps
    // repeated calls distinct, and the time half a minute back keeps the event from lying in the
    // future of the period being read. The platform in the properties is what a breakdown by
    // platform can count.
    void insertToday(const QString &name) {
        AnalyticsEventsCompanion c;
        c.eventUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.name = name;
        c.clientTs = QDateTime::currentDateTime().addSecs(-30);
        c.propsJson = T(R"({"platform": "windows"})");
        c.userId = T("2");
        c.installUuid = T("install");
        c.sessionId = T("session");
        // The insert is waited for, so a load started by the next statement finds the row.
        pylo::test::await(m_db->analyticsDao().insertEvent(c));
    }

    // Presses a control as a mouse, the keyboard alone or a screen reader would.
    void pressAs(const QString &how, QQuickItem *item) {
        // The strings are those listed in pressKinds(). "tap" and "assistive" are matched by name;
        // the last branch takes the rest, where "Return" gets its own key and any other string is
        // pressed as Space.
        if (how == QLatin1String("tap")) {
            m_h->click(item);
        } else if (how == QLatin1String("assistive")) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
            // A control without an accessible interface, or without actions on it, fails here
            // before the pointer is used. The role and the name are checked as well, because a
            // screen reader must announce the control before its user can press it.
            QVERIFY(accessible && accessible->actionInterface());
            QCOMPARE(accessible->role(), QAccessible::Button);
            QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(m_h->waitForFrame());
        } else {
            // Focus is given with the reason the Tab key would give, and then verified, since a
            // key press goes to whichever item has the active focus and would otherwise test a
            // different control.
            item->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(item->hasActiveFocus());
            m_h->pressKey(how == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Space);
        }
    }
    // The shared rows of the two tests that press one control in four ways. The string is both the
    // row's name in the report and the value pressAs() branches on.
    static void pressKinds() {
        QTest::addColumn<QString>("how");
        for (const char *how : {"tap", "Return", "Space", "assistive"})
            QTest::newRow(how) << T(how);
    }

private slots:
    // When this fails, Qt Test runs none of the test functions, so missing certificates show up as
    // one clear failure and not as a failed connection in each case.
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    // Runs before each test function and each data row. The page is not opened here, because many
    // cases first script an answer, choose a theme or insert events.
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        AnalyticsDatabase::Options o;
        o.directory = m_dir.path();
        m_db = std::make_shared<AnalyticsDatabase>(o);
        // Removes what an earlier case left in the shared file. Cases that expect the
        // demonstration figures depend on starting with no events.
        pylo::test::await(m_db->analyticsDao().clearAll());
        m_h = std::make_unique<ViewHarness>();
    }
    void cleanup() {
        // A load still on its way (a case that does not wait for the tab it opened) would meet
        // the stopped stand-in and fail, and its message would land in the next case's time.
        if (m_bloc)
            QTRY_VERIFY_WITH_TIMEOUT(!busy(m_bloc->state()), 30000);
        // The page goes first, while the state holder and the content source it was given as raw
        // pointers still exist.
        delete m_page;
        m_page = nullptr;
        // m_bloc is null when a case ended before open() built it, for example after a failed
        // check at its start.
        if (m_bloc)
            m_bloc->close();
        m_h.reset();
        m_bloc.reset();
        m_content.reset();
        // The database is closed after the state holder that reads it has been released, and the
        // wait lets the close finish before init() opens the same directory for the next case.
        pylo::test::await(m_db->close());
        m_db.reset();
        m_server.reset();
    }

    void everyTabInPictures_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::light;
        QTest::newRow("dark") << Brightness::dark;
    }
    // The two events are inserted before the page opens, so the analytics picture shows measured
    // figures and not the demonstration. The pictures of the two data rows differ by suffix, for
    // example "news_light" and "news_dark", and so do not overwrite each other.
    void everyTabInPictures() {
        QFETCH(Brightness, brightness);
        insertToday(T("session_start"));
        insertToday(T("schedule_loaded"));
        m_h->theme().setTheme(AppTheme::buildThemeData(brightness, pylo::core::ThemePreset::classicBlue, false));
        QVERIFY(open());
        const QString suffix = brightness == Brightness::dark ? T("_dark") : T("_light");
        // The tiles appear with the counters, so a visible sixth tile means the answer has arrived
        // and the zero in statBox_2 can be read at once.
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("statBox_5"))));
        // A zero counter is a measured zero, not a load that never ends.
        QCOMPARE(m_h->find(QStringLiteral("statBox_2"))->property("counter").toString(), T("0"));
        QVERIFY(m_h->waitForFrame());
        m_h->saveScreenshot(T("overview") + suffix);
        // Both lists are indexed by tab number and must stay in step: for i = 3 the loop opens tab
        // 3, waits for ready[3], "userRow_1", and saves "users" plus the suffix. The overview was
        // already photographed above, so the loop starts at 1.
        const QStringList names{T("overview"), T("analytics"), T("news"), T("users"), T("teachers"), T("addons"), T("push")};
        const QStringList ready{T("statBox_0"),    T("analyticsBars"), T("newsRow_n1"), T("userRow_1"),
                                T("teacherRow_0"), T("addonCard_6"),   T("pushSend")};
        for (int i = 1; i < names.size(); ++i) {
            showTab(i);
            // The item is searched for anew on each attempt, since a row may not exist until its
            // list has arrived. The null check comes first for the same reason.
            QTRY_VERIFY2(m_h->find(ready[i]) && ViewHarness::isShown(m_h->find(ready[i])), qPrintable(names[i]));
            QVERIFY(m_h->waitForFrame());
            m_h->saveScreenshot(names[i] + suffix);
        }
    }

    // Another tab's answer says nothing about the overview's own load: its spinner stays, with no
    // error and no retry, until the counters come.
    void overviewWaitsForItsOwnLoad() {
        using namespace std::chrono_literals;
        // A complete answer with all six counters, because this scripted answer replaces the
        // server's own one and the tiles are expected to appear from it.
        const pylo::standin::Json stats = {{"stats",
                                            {{"users", 10},
                                             {"active_sessions", 4},
                                             {"push_subs", 1},
                                             {"schedule_rows", 120},
                                             {"addons_approved", 1},
                                             {"news_published", 1}}}};
        // Scripted before open(), which sends the request. The delay of 2.5 seconds leaves time to
        // visit the news tab and come back while the counters are still on their way.
        m_server->script("GET", T("/api/admin/stats"), pylo::standin::ScriptedAnswer::json(200, stats).after(2500ms));
        QVERIFY(open());
        showTab(2);
        QTRY_VERIFY(m_h->find(QStringLiteral("newsRow_n1")));
        // This is the situation under test: the news answer has moved the shared status to success
        // while no counters exist yet. An overview that went by the status would drop its spinner
        // here.
        QCOMPARE(m_bloc->state().status, AdminStatus::success);
        QVERIFY(!m_bloc->state().stats);
        showTab(0);
        // Checked at once and not polled, since waiting could run past the delayed answer and miss
        // the state in question.
        QVERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("statsSpinner"))));
        QVERIFY(!ViewHarness::isShown(m_h->find(QStringLiteral("statsError"))));
        // The limit has to exceed the scripted delay of 2.5 seconds; 8 seconds leaves a wide
        // margin on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(ViewHarness::isShown(m_h->find(QStringLiteral("statBox_0"))), 8000);
        QVERIFY(!ViewHarness::isShown(m_h->find(QStringLiteral("statsSpinner"))));
    }

    // No counters and no load of them running: the error view with its retry, also after another
    // tab's load succeeded; the retry brings the tiles.
    void overviewWithoutCountersOffersARetry() {
        // The scripted failure answers one request. The first load gets the 500, and the retry
        // further down gets the server's ordinary answer.
        m_server->script("GET", T("/api/admin/stats"),
                         pylo::standin::ScriptedAnswer::json(500, {{"error", "Статистика недоступна"}}));
        // The failed load writes this warning to the log. It is announced before open(), because
        // the request that fails starts there.
        m_h->expectWarning(QRegularExpression(QStringLiteral("Ошибка загрузки статистики")));
        QVERIFY(open());
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("statsError"))));
        QVERIFY(!ViewHarness::isShown(m_h->find(QStringLiteral("statsSpinner"))));
        showTab(2);
        QTRY_VERIFY(m_h->find(QStringLiteral("newsRow_n1")));
        showTab(0);
        QQuickItem *error = m_h->find(QStringLiteral("statsError"));
        QVERIFY(ViewHarness::isShown(error));
        // The tabs' error views use the same object name for their retry button, so it is searched
        // for inside this error view and not over the whole page.
        QQuickItem *retry = childNamed(error, QStringLiteral("adminRetry"));
        QVERIFY(retry);
        m_h->click(retry);
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("statBox_0"))));
        // One request from opening the page and one from the retry. Going to the news tab and back
        // must not add a third.
        QCOMPARE(m_server->count("GET", T("/api/admin/stats")), 2);
    }

    // A list tab judges by its own load, never by the status another tab's answer moved: after
    // its own load failed, the overview's answer leaves its error with the retry; while its own
    // load still runs, that answer leaves its spinner.
    void eachListTabJudgesByItsOwnLoad_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("views"); // <views>Spinner and <views>Error
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("fails"); // its own load fails; else it answers late
        // Holds one tab's constants; the loop below turns each entry into two rows. For the first
        // entry these are "news failed" and "news still loading", which gives eight rows for the
        // four tabs.
        struct Tab {
            const char *name;
            int index;
            const char *path;
            const char *views;
            const char *logged;
        };
        const Tab tabs[] = {
            {"news", 2, "/api/admin/news", "news", "Ошибка загрузки списка новостей"},
            {"users", 3, "/api/admin/users", "users", "Ошибка загрузки пользователей"},
            {"teachers", 4, "/api/teachers", "teachers", "Ошибка загрузки списка преподавателей"},
            {"addons", 5, "/api/admin/addons/all", "addons", "Ошибка загрузки списка расширений"},
        };
        for (const Tab &t : tabs)
            for (bool fails : {true, false})
                QTest::addRow("%s %s", t.name, fails ? "failed" : "still loading")
                    << t.index << T(t.path) << T(t.views) << T(t.logged) << fails;
    }
    // The tab is first brought into its error or its spinner, then the overview loads again, and
    // the tab must look the same afterwards. At the end the list has to arrive through the tab's
    // own request.
    void eachListTabJudgesByItsOwnLoad() {
        using namespace std::chrono_literals;
        QFETCH(int, tab);
        QFETCH(QString, path);
        QFETCH(QString, views);
        QFETCH(QString, logged);
        QFETCH(bool, fails);
        if (fails) {
            // One failing answer, so the retry later in the case succeeds. The logged text is used
            // in these rows alone, because a late answer that succeeds gives no such warning.
            m_server->script("GET", path, pylo::standin::ScriptedAnswer::json(500, {{"error", "Список недоступен"}}));
            m_h->expectWarning(QRegularExpression(logged));
        } else {
            // An empty list that arrives after 3 seconds: long enough for the overview's second
            // answer to come in while this tab's request is still open.
            m_server->script("GET", path, pylo::standin::ScriptedAnswer::json(200, pylo::standin::Json::array()).after(3s));
        }
        QVERIFY(open());
        // The overview's first answer must be in before the second load is asked for, so that the
        // request count goes from 1 to 2 and the status read later belongs to the second load.
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("statBox_0"))));
        showTab(tab);
        // Builds the object names from the row's prefix: "news" gives newsError and newsSpinner.
        // One of the two has to show and the other must not.
        const QString shown = views + (fails ? T("Error") : T("Spinner"));
        const QString hidden = views + (fails ? T("Spinner") : T("Error"));
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(shown)));
        // The overview's counters come again meanwhile.
        m_bloc->loadStats();
        // The count tells that the second request reached the server, and the status that its
        // answer came back. Only after both does it mean anything that the tab has not changed.
        QTRY_COMPARE(m_server->count("GET", T("/api/admin/stats")), 2);
        QTRY_COMPARE(m_bloc->state().status, AdminStatus::success);
        QVERIFY(m_h->waitForFrame());
        QVERIFY2(ViewHarness::isShown(m_h->find(shown)), qPrintable(shown));
        QVERIFY2(!ViewHarness::isShown(m_h->find(hidden)), qPrintable(hidden));
        if (fails) {
            QQuickItem *retry = childNamed(m_h->find(shown), QStringLiteral("adminRetry"));
            QVERIFY(retry && ViewHarness::isShown(retry));
            // The scripted failure is used up, so this press gets a real list. The count of 2 is
            // made up of the failed request and the retry.
            m_h->click(retry);
            QTRY_COMPARE(m_server->count("GET", path), 2);
        }
        // Its own answer brings the list.
        QTRY_VERIFY_WITH_TIMEOUT(!ViewHarness::isShown(m_h->find(shown)) && !ViewHarness::isShown(m_h->find(hidden)), 8000);
    }

    // A sideways swipe over a tab moves to its neighbour; a short one stays.
    void tabsFollowASwipe() {
        QVERIFY(open());
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("statBox_0"))));
        // Drags from the middle of the tab's body in ten moves, 16 ms apart, so that the page sees
        // a continuous gesture and not a jump. For dx = -300 the pointer passes -30, -60 and so on
        // to -300. Positions are mapped to the scene, because QTest sends mouse events in window
        // coordinates.
        const auto swipe = [&](int dx) {
            QQuickItem *body = m_h->find(QStringLiteral("adminTabBody"));
            const QPoint start = body->mapToScene(QPointF(body->width() / 2, body->height() / 2)).toPoint();
            QTest::mousePress(m_h->window(), Qt::LeftButton, {}, start);
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(m_h->window(), start + QPoint(dx * i / 10, 0), 16);
            QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, start + QPoint(dx, 0), 16);
            QVERIFY(m_h->waitForFrame());
        };
        // To the left goes to the next tab. The 30 pixels tried afterwards are too short to count,
        // and 300 to the right goes back.
        swipe(-300);
        QTRY_COMPARE(m_page->property("currentTab").toInt(), 1);
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("analyticsDashboard"))));
        swipe(-30);
        QCOMPARE(m_page->property("currentTab").toInt(), 1);
        swipe(300);
        QTRY_COMPARE(m_page->property("currentTab").toInt(), 0);
        // The first tab has no neighbour on this side, so a swipe of full length leaves the index
        // at 0 and does not wrap round to the last tab.
        swipe(300);
        QCOMPARE(m_page->property("currentTab").toInt(), 0);
    }

    // Every destructive confirmation of the panel is the filled white-on-error action; the
    // question of an action that destroys nothing keeps the plain one.
    void destructiveConfirmationsAreFilled_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("row"); // the item that holds the opener; empty: the tab itself
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("filled");
        QTest::newRow("clear analytics") << 1 << QString() << T("analyticsClear") << T("analyticsClearDialogConfirm")
                                         << true;
        QTest::newRow("delete news") << 2 << T("newsRow_n1") << T("newsDelete") << T("newsDeleteDialogConfirm") << true;
        // This row and the next open the same confirmation dialog with the same button. Together
        // they show that the filled look follows the action being asked about and is not fixed to
        // the dialog.
        QTest::newRow("ban") << 3 << T("userRow_1") << T("userBan") << T("usersConfirmConfirm") << true;
        QTest::newRow("developer role") << 3 << T("userRow_1") << T("userDeveloper") << T("usersConfirmConfirm") << false;
        QTest::newRow("clear teacher") << 4 << T("teacherRow_0") << T("teacherClear") << T("teacherClearDialogConfirm")
                                       << true;
        QTest::newRow("reject add-on") << 5 << T("addonCard_6") << T("addonReject") << T("addonRejectDialogConfirm") << true;
        QTest::newRow("delete add-on") << 5 << T("addonCard_6") << T("addonDelete") << T("addonDeleteDialogConfirm") << true;
        QTest::newRow("approve add-on") << 5 << T("addonCard_6") << T("addonApprove") << T("addonApproveDialogConfirm")
                                        << false;
    }
    void destructiveConfirmationsAreFilled() {
        QFETCH(int, tab);
        QFETCH(QString, row);
        QFETCH(QString, opener);
        QFETCH(QString, confirm);
        QFETCH(bool, filled);
        m_h->theme().setTheme(AppTheme::buildThemeData(Brightness::light, pylo::core::ThemePreset::classicBlue, false));
        QVERIFY(open());
        showTab(tab);
        QQuickItem *button = nullptr;
        // An empty row name means that the opener stands on the tab itself. The others repeat in
        // each row or card, so they are looked up inside the one that is named.
        if (row.isEmpty()) {
            QTRY_VERIFY(m_h->find(opener) && ViewHarness::isShown(m_h->find(opener)));
            button = m_h->find(opener);
        } else {
            QTRY_VERIFY(m_h->find(row));
            button = childNamed(m_h->find(row), opener);
        }
        QVERIFY(button);
        m_h->click(button);
        // Dialog parts are searched for with findInWindow(), which looks beyond the page, because
        // a dialog is shown over the page and not inside it.
        QTRY_VERIFY(ViewHarness::isShown(m_h->findInWindow(confirm)));
        QQuickItem *action = m_h->findInWindow(confirm);
        QCOMPARE(action->property("isFilled").toBool(), filled);
        if (filled)
            QCOMPARE(action->property("fillColor").value<QColor>(), m_h->theme().colors().error);
        // Leaves by Escape, so none of the destructive actions is confirmed.
        m_h->pressKey(Qt::Key_Escape);
    }

    // Starts with an empty database, so the dashboard first shows its captioned demonstration,
    // with 14 bars for the period it opens with. An event and a change to 7 days then bring
    // measured figures in 7 bars, and the caption has to go.
    void analyticsShowsMeasuredFiguresOrACaptionedDemonstration() {
        QVERIFY(open());
        showTab(1);
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("analyticsDashboard"))));
        QVERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("analyticsDemonstration"))));
        QCOMPARE(m_h->find(QStringLiteral("analyticsBars"))->property("barCount").toInt(), 14);
        // The platform rows, the sections and the header's actions draw icons of the kit.
        const QStringList platformIcons{T("desktop"), T("android"), T("deviceOther")};
        // The three rows come from the demonstration figures, so their order is fixed:
        // analyticsPlatform_0 carries the desktop icon, _1 the Android one and _2 the one for
        // other devices.
        for (int i = 0; i < platformIcons.size(); ++i) {
            QQuickItem *icon = childNamed(m_h->find(QStringLiteral("analyticsPlatform_%1").arg(i)), T("platformIcon"));
            QVERIFY(icon && ViewHarness::isShown(icon));
            QCOMPARE(icon->property("name").toString(), platformIcons[i]);
        }
        const QList<std::pair<QString, QString>> sectionIcons{{T("analyticsUsersSection"), T("trendingUp")},
                                                              {T("analyticsTtucSection"), T("speed")},
                                                              {T("analyticsPlatformSection"), T("devices")},
                                                              {T("analyticsFeatureSection"), T("star")},
                                                              {T("analyticsErrorSection"), T("errorOutline")}};
        for (const auto &[section, name] : sectionIcons) {
            QQuickItem *icon = childNamed(m_h->find(section), T("sectionIcon"));
            QVERIFY2(icon && ViewHarness::isShown(icon), qPrintable(section));
            QCOMPARE(icon->property("name").toString(), name);
        }
        for (const QString &action : {T("analyticsClear"), T("analyticsReload")}) {
            QQuickItem *icon = childNamed(m_h->find(action), T("actionIcon"));
            QVERIFY2(icon && ViewHarness::isShown(icon), qPrintable(action));
        }
        // The page is already open and does not see this row by itself. Choosing another period
        // makes it read the database again, which is why the click follows the insert.
        insertToday(T("session_start"));
        m_h->click(m_h->find(QStringLiteral("analyticsPeriod7")));
        QTRY_COMPARE(m_h->find(QStringLiteral("analyticsBars"))->property("barCount").toInt(), 7);
        QTRY_VERIFY(!ViewHarness::isShown(m_h->find(QStringLiteral("analyticsDemonstration"))));
        // The single stored event is a session start, so the measured period has no errors to
        // list.
        QVERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("analyticsNoErrors"))));
    }

    // The period control marks the period of the figures on screen: the chosen one again loads
    // nothing, and after a clearing, whose reload is of 30 days, "30д" is the one marked.
    void thePeriodControlMarksTheFiguresShown() {
        m_h->theme().setTheme(AppTheme::buildThemeData(Brightness::light, pylo::core::ThemePreset::classicBlue, false));
        insertToday(T("session_start"));
        QVERIFY(open());
        // Counts the starts of analytics loads and not the signals, since the state may change
        // several times during one load. The values false, true, true, false count as 1, because a
        // start is a change from not loading to loading.
        int loads = 0;
        bool wasLoading = false;
        // Connected before the analytics tab is opened, so the load that the tab starts is the
        // first one counted.
        connect(m_bloc.get(), &AdminBloc::stateChanged, this, [&] {
            loads += m_bloc->state().analyticsLoading && !wasLoading;
            wasLoading = m_bloc->state().analyticsLoading;
        });
        showTab(1);
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("analyticsDashboard"))));
        QTRY_VERIFY(!m_bloc->state().analyticsLoading);
        const auto marked = [&](int days) {
            return m_h->find(QStringLiteral("analyticsPeriod%1").arg(days))->property("selected").toBool();
        };
        // One load for opening the tab, with the 30-day button marked. The event stored at the
        // start makes these measured figures, so the later clearing has something to remove.
        QCOMPARE(loads, 1);
        QVERIFY(marked(30) && !marked(7));
        m_h->click(m_h->find(QStringLiteral("analyticsPeriod30")));
        // Can be compared directly after the click because a load raises its flag within the press
        // itself; the check for 2 after the next click relies on the same thing.
        QCOMPARE(loads, 1);
        m_h->click(m_h->find(QStringLiteral("analyticsPeriod7")));
        QCOMPARE(loads, 2);
        QTRY_COMPARE(m_h->find(QStringLiteral("analyticsBars"))->property("barCount").toInt(), 7);
        QVERIFY(marked(7) && !marked(30));
        m_h->click(m_h->find(QStringLiteral("analyticsClear")));
        QTRY_VERIFY(ViewHarness::isShown(m_h->findInWindow(QStringLiteral("analyticsClearDialogConfirm"))));
        m_h->click(m_h->findInWindow(QStringLiteral("analyticsClearDialogConfirm")));
        // The message confirms the clearing, but the reload that follows may still be running. The
        // bars and the marked period are therefore read after the loading flag has dropped.
        QTRY_COMPARE(snack(), T("БД аналитики успешно очищена"));
        QTRY_VERIFY(!m_bloc->state().analyticsLoading);
        // The dashboard was at 7 days before the clearing. Back at 30 days it draws 14 bars again,
        // and the marked button must agree with them.
        QCOMPARE(m_h->find(QStringLiteral("analyticsBars"))->property("barCount").toInt(), 14);
        QVERIFY(marked(30) && !marked(7));
        QVERIFY(m_h->waitForFrame());
        m_h->saveScreenshot(T("analytics_after_clearing"));
    }

    // The title and the actions sit at the two ends of one line, or on two lines where the line
    // is too short for both.
    void theDashboardHeaderSpansItsLine_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("wide") << 900 << true;
        QTest::newRow("narrow") << 380 << false;
    }
    void theDashboardHeaderSpansItsLine() {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        QVERIFY(open(QSize(width, 860)));
        showTab(1);
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("analyticsDashboard"))));
        QVERIFY(m_h->waitForFrame());
        QQuickItem *header = m_h->find(QStringLiteral("analyticsHeader"));
        QQuickItem *actions = m_h->find(QStringLiteral("analyticsActions"));
        QVERIFY(header && actions);
        // Both rectangles are mapped into the header's coordinates, so that their edges can be
        // compared with each other and with the header's width. The subtitle stands for the title
        // block here, as its left and bottom edges are the ones needed.
        const QRectF title =
            header->mapRectFromItem(m_h->find(QStringLiteral("analyticsSubtitle")),
                                    QRectF(QPointF(), m_h->find(QStringLiteral("analyticsSubtitle"))->size()));
        const QRectF box = header->mapRectFromItem(actions, QRectF(QPointF(), actions->size()));
        QCOMPARE(title.left(), 0.0);
        if (oneLine) {
            // On one line the actions end at the header's right edge and begin above the
            // subtitle's bottom. On two lines they start at the left edge, no higher than that
            // bottom.
            QCOMPARE(box.right(), header->width());
            QVERIFY(box.top() < title.bottom());
        } else {
            QCOMPARE(box.left(), 0.0);
            QVERIFY(box.top() >= title.bottom());
        }
    }

    // The teacher editor is the kit's sheet: filled from the card, pulled down by its handle it
    // closes and drops the edits; "Сохранить" sends the card, which the server no longer takes.
    void theTeacherEditorIsADraggableSheet_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::light;
        QTest::newRow("dark") << Brightness::dark;
    }
    void theTeacherEditorIsADraggableSheet() {
        QFETCH(Brightness, brightness);
        m_h->theme().setTheme(AppTheme::buildThemeData(brightness, pylo::core::ThemePreset::classicBlue, false));
        QVERIFY(open());
        showTab(4);
        QTRY_VERIFY(m_h->find(QStringLiteral("teacherRow_0")));
        QQuickItem *row = m_h->find(QStringLiteral("teacherRow_0"));
        QVERIFY(childNamed(row, T("teacherName")));
        // The name before any editing. It is compared three times below: with the field when the
        // sheet first opens, with the field after a discarded edit, and with the card after the
        // refused save.
        const QString before = childNamed(row, T("teacherName"))->property("text").toString();
        // The sheet is looked up as a QObject among the view's children and not through find(),
        // which returns visual items. Its state is read through its properties.
        QObject *sheet = m_h->view()->findChild<QObject *>(QStringLiteral("teacherEditor"));
        QVERIFY(sheet);
        const auto risen = [&] { return sheet->property("opened").toBool(); };
        m_h->click(childNamed(row, T("teacherEdit")));
        QTRY_VERIFY(risen());
        QQuickItem *name = m_h->findInWindow(QStringLiteral("teacherFullName"));
        QCOMPARE(name->property("text").toString(), before);
        QCOMPARE(m_h->findInWindow(QStringLiteral("teacherDescription"))->property("maxLines").toInt(), 3);
        QVERIFY(m_h->waitForFrame());
        m_h->saveScreenshot(brightness == Brightness::dark ? T("teacher_editor_dark") : T("teacher_editor_light"));

        // A field's outline that left the window with the sheet is not drawn again: the sheet
        // opened anew draws a new one (the software renderer of Qt 6.4 crashes now and then on a
        // Shape whose node is made again).
        const QPointer<QQuickItem> firstOutline = childNamed(name, T("fieldOutline"));
        // firstOutline is a QPointer, so it turns null when the item is destroyed. The check after
        // the sheet has closed uses that to prove the outline is really gone and not just hidden.
        QVERIFY(firstOutline && ViewHarness::isShown(firstOutline));

        // Pulled down by its handle, it goes and keeps nothing of what was typed.
        m_h->typeInto(name->property("input").value<QQuickItem *>(), T(" (изменено)"));
        QQuickItem *handle = m_h->findInWindow(QStringLiteral("teacherEditorHandle"));
        QVERIFY(handle && ViewHarness::isShown(handle));
        const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        // Two pixels above the lower edge, so that the release still happens inside the window.
        const int bottom = m_h->window()->height() - 2;
        // The handle is pulled down in twelve steps. Multiplying before dividing keeps the integer
        // arithmetic from losing the distance, and at i = 12 the pointer is exactly at the bottom.
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, start);
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(m_h->window(), QPoint(start.x(), start.y() + (bottom - start.y()) * i / 12), 16);
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, QPoint(start.x(), bottom), 16);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QTRY_VERIFY(firstOutline.isNull());
        m_h->click(childNamed(row, T("teacherEdit")));
        QTRY_VERIFY(risen());
        // The field shows the card's name again, without the text typed before the sheet was
        // pulled down.
        QCOMPARE(m_h->findInWindow(QStringLiteral("teacherFullName"))->property("text").toString(), before);
        QQuickItem *outline = childNamed(m_h->findInWindow(QStringLiteral("teacherFullName")), T("fieldOutline"));
        QVERIFY(outline && ViewHarness::isShown(outline));

        // Saved without a new edit. The sheet closes even though the card was not accepted, and
        // the name in the list stays as it was.
        m_h->click(m_h->findInWindow(QStringLiteral("teacherSave")));
        QTRY_COMPARE(snack(), T("Управление информацией о преподавателях больше не поддерживается по API."));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(childNamed(row, T("teacherName"))->property("text").toString(), before);
    }

    void banReachesTheStandin() {
        QVERIFY(open());
        showTab(3);
        QTRY_VERIFY(m_h->find(QStringLiteral("userRow_1")));
        QQuickItem *row = m_h->find(QStringLiteral("userRow_1"));
        QQuickItem *ban = nullptr;
        // The search is limited to this user's row, since the button's name is not tied to a user.
        for (QQuickItem *c : row->findChildren<QQuickItem *>())
            if (c->objectName() == QLatin1String("userBan"))
                ban = c;
        QVERIFY(ban);
        m_h->click(ban);
        QTRY_VERIFY(ViewHarness::isShown(m_h->findInWindow(QStringLiteral("usersConfirmConfirm"))));
        // The question has to name the person, so that the administrator sees whom the pressed row
        // stands for before confirming.
        QCOMPARE(m_h->findInWindow(QStringLiteral("usersConfirmText"))->property("text").toString(),
                 T("Вы уверены, что хотите забанить пользователя Петров Иван?"));
        QCOMPARE(m_h->findInWindow(QStringLiteral("usersConfirmConfirm"))->property("text").toString(), T("Подтвердить"));
        m_h->click(m_h->findInWindow(QStringLiteral("usersConfirmConfirm")));
        // The id in the path must be the one of the row, 1, and a single confirmation must send a
        // single request. The message is waited for separately, as it appears after the answer.
        QTRY_COMPARE(m_server->count("POST", QStringLiteral("/api/admin/users/1/ban")), 1);
        QTRY_COMPARE(snack(), T("Пользователь успешно забанен"));
        QCOMPARE(page_test::snackBars(m_h->engine())->messages().last().kind, pylo::hub::SnackBarHost::Success);
    }

    // Returns the first descendant with this object name, at any depth, or null when there is
    // none. A null parent also gives null, so the result of find() can be passed in unchecked.
    // Although it stands among the slots, Qt Test does not run it as a test, because it takes
    // parameters and returns a value.
    QQuickItem *childNamed(QQuickItem *parent, const QString &name) const {
        if (!parent)
            return nullptr;
        for (QQuickItem *c : parent->findChildren<QQuickItem *>())
            if (c->objectName() == name)
                return c;
        return nullptr;
    }

    void aRejectionSendsTheTypedReason() {
        QVERIFY(open());
        showTab(5);
        QTRY_VERIFY(m_h->find(QStringLiteral("addonCard_6")));
        QQuickItem *reject = childNamed(m_h->find(QStringLiteral("addonCard_6")), QStringLiteral("addonReject"));
        QVERIFY(reject);
        m_h->click(reject);
        QTRY_VERIFY(ViewHarness::isShown(m_h->findInWindow(QStringLiteral("addonRejectReason"))));
        QCOMPARE(m_h->findInWindow(QStringLiteral("addonRejectDialogText"))->property("text").toString(),
                 T("Укажите причину отклонения расширения:"));
        m_h->typeInto(m_h->findInWindow(QStringLiteral("addonRejectReason")), T("Нет описания"));
        m_h->click(m_h->findInWindow(QStringLiteral("addonRejectDialogConfirm")));
        QTRY_COMPARE(m_server->count("POST", QStringLiteral("/api/admin/addons/6/review")), 1);
        const auto sent = m_server->received();
        // The server's record also holds the loads made by the page, so the review is picked out
        // by its path. The count checked above guarantees that the loop meets it and cannot pass
        // without comparing anything.
        for (const auto &r : sent)
            if (r.path == QLatin1String("/api/admin/addons/6/review"))
                QCOMPARE(QString::fromStdString(r.jsonBody().value("reason", std::string())), T("Нет описания"));
        QTRY_COMPARE(snack(), T("Расширение успешно отклонено"));
    }

    void anEmptyNewsFormIsRefusedWithAMessage() {
        QVERIFY(open());
        showTab(2);
        QTRY_VERIFY(m_h->find(QStringLiteral("newsRow_n1")));
        QQuickItem *add = m_h->find(QStringLiteral("newsAdd"));
        QVERIFY(add);
        m_h->click(add);
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("newsSave"))));
        m_h->click(m_h->find(QStringLiteral("newsSave")));
        QTRY_COMPARE(snack(), T("Заголовок и содержимое обязательны для заполнения"));
        QCOMPARE(page_test::snackBars(m_h->engine())->messages().last().kind, pylo::hub::SnackBarHost::Error);
        // Read after the message has appeared, when the press has been dealt with: the form is
        // refused on the client and nothing is sent.
        QCOMPARE(m_server->count("POST", QStringLiteral("/api/admin/news")), 0);
    }

    // A label of the news editor lies inside its empty field and floats onto the outline, in a
    // gap of it, once the field has the focus or holds text.
    void theNewsEditorLabelsFloat_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("floated");
        // The rows separate the two causes of floating: focus with no text, and text with no
        // focus. The first row has neither, and there the label must rest inside the field.
        QTest::newRow("empty") << T("newsTitle") << QString() << false << false;
        QTest::newRow("focused") << T("newsTitle") << QString() << true << true;
        QTest::newRow("holding text") << T("newsCover") << T("https://pylo.example/c.png") << false << true;
        QTest::newRow("content focused") << T("newsContent") << QString() << true << true;
    }
    void theNewsEditorLabelsFloat() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, focused);
        QFETCH(bool, floated);
        QVERIFY(open());
        showTab(2);
        QTRY_VERIFY(m_h->find(QStringLiteral("newsRow_n1")));
        m_h->click(m_h->find(QStringLiteral("newsAdd")));
        QQuickItem *item = m_h->find(field);
        // Waits until the field is enabled as well as visible, since a disabled one would take
        // neither the click nor the typing that follows.
        QTRY_VERIFY(item && ViewHarness::isShown(item) && item->isEnabled());
        QQuickItem *label = childNamed(item, T("fieldLabel"));
        QQuickItem *box = childNamed(item, T("fieldBox"));
        QVERIFY(label && box && ViewHarness::isShown(label));
        QCOMPARE(label->property("text").toString(), item->property("label").toString());
        if (!typed.isEmpty())
            m_h->typeInto(item->property("input").value<QQuickItem *>(), typed);
        // The field is pressed into focus, or left without it.
        if (focused)
            m_h->click(item);
        else
            item->property("input").value<QQuickItem *>()->setFocus(false);
        // Typing needs the focus, so the row with text in it has to lose the focus again before
        // the measurement. Otherwise its label could be floating for the wrong reason.
        QTRY_COMPARE(item->property("input").value<QQuickItem *>()->hasActiveFocus(), focused);
        // The height of the label's middle measured from the top of the field's box. Near 0 the
        // label sits on the upper outline, and above 8 it is clearly inside. Polled below, because
        // the label may still be moving.
        const auto middle = [&] { return box->mapFromItem(label, QPointF(0, label->height() / 2)).y(); };
        if (floated) {
            QTRY_VERIFY2(qAbs(middle()) < 1, qPrintable(QString::number(middle())));
            // The opening in the outline must be at least as wide as the label, or the line would
            // run through its letters. A resting label leaves the outline closed.
            QTRY_VERIFY(box->property("gap").toReal() >= label->width());
        } else {
            QTRY_VERIFY2(middle() > 8, qPrintable(QString::number(middle())));
            QCOMPARE(box->property("gap").toReal(), 0.0);
        }
    }

    // A counter tile is washed in its accent from its top-left corner to its bottom-right one,
    // and the accent glows below it.
    void theCountersAreWashedDiagonallyAndGlow() {
        m_h->theme().setTheme(AppTheme::buildThemeData(Brightness::dark, pylo::core::ThemePreset::classicBlue, false));
        QVERIFY(open());
        QQuickItem *tile = nullptr;
        // The assignment is part of the polled condition, so each attempt looks the tile up again
        // and leaves the pointer ready for the measurements.
        QTRY_VERIFY((tile = m_h->find(QStringLiteral("statBox_4"))) && ViewHarness::isShown(tile));
        QTRY_VERIFY(ViewHarness::isShown(m_h->find(QStringLiteral("statBox_5"))));
        QVERIFY(m_h->waitForFrame());
        const QImage shot = m_h->window()->grabWindow();
        // The grabbed image is in device pixels while items are laid out in logical ones. With a
        // ratio of 2, the scene point (100, 50) is read at pixel (200, 100).
        const qreal dpr = shot.devicePixelRatio();
        const auto at = [&](qreal x, qreal y) {
            return QColor(shot.pixel((tile->mapToScene(QPointF(x, y)) * dpr).toPoint()));
        };
        const qreal w = tile->width();
        const qreal th = tile->height();
        // Compares channel by channel with a tolerance, since two points on a gradient rarely have
        // exactly the same colour.
        const auto near = [](const QColor &a, const QColor &b, int by) {
            return qAbs(a.red() - b.red()) <= by && qAbs(a.green() - b.green()) <= by && qAbs(a.blue() - b.blue()) <= by;
        };
        // Across the diagonal the wash is alike; down the middle it fades.
        const QColor topRight = at(w - 20, 20);
        const QColor bottomLeft = at(20, th - 20);
        // One point is at the top right and the other at the bottom left. A wash running straight
        // down or straight across would colour them differently, so their likeness points to a
        // diagonal one.
        QVERIFY2(near(topRight, bottomLeft, 8), qPrintable(topRight.name() + T(" ") + bottomLeft.name()));
        const QColor top = at(w / 2, 10);
        const QColor bottom = at(w / 2, th - 10);
        // Same column, top against bottom: the accent's green must drop by at least 5, which a
        // tile of one flat colour would fail.
        QVERIFY2(top.green() - bottom.green() >= 5, qPrintable(top.name() + T(" ") + bottom.name()));
        // Below the tile the teal accent glows over the page, which lies bare where no tile is.
        const QColor below = at(w / 2, th + 8);
        // A comparison point at the same height, two tile widths and two gaps of 16 to the right.
        // For a tile 200 wide that is x = 100 + 2 * 216 = 532, measured from the tile's left edge.
        const QColor bare = at(w / 2 + 2 * (w + 16), th + 8);
        // Green has to be stronger than on the bare page and also stronger than red, so a neutral
        // lightening under the tile would not pass as a glow of the accent.
        QVERIFY2(below.green() - bare.green() >= 4 && below.green() > below.red(),
                 qPrintable(below.name() + T(" ") + bare.name()));
    }

    // The tabs and the buttons draw the kit's icon of what they do.
    void theControlsWearTheirIcons_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("icon");
        QTest::newRow("analytics tab") << 0 << T("adminTab_1") << T("analytics");
        QTest::newRow("users tab") << 0 << T("adminTab_3") << T("people");
        QTest::newRow("broadcast tab") << 0 << T("adminTab_6") << T("megaphone");
        QTest::newRow("add news") << 2 << T("newsAdd") << T("add");
        QTest::newRow("send broadcast") << 6 << T("pushSend") << T("send");
    }
    void theControlsWearTheirIcons() {
        QFETCH(int, tab);
        QFETCH(QString, control);
        QFETCH(QString, icon);
        QVERIFY(open());
        showTab(tab);
        QQuickItem *item = nullptr;
        QTRY_VERIFY((item = m_h->find(control)) && ViewHarness::isShown(item));
        // An icon is recognised by its non-empty pathData property, and hidden ones are left out.
        // Comparing the whole list also fails a control that draws a second icon or none.
        QStringList drawn;
        for (QQuickItem *child : item->findChildren<QQuickItem *>())
            if (!child->property("pathData").toString().isEmpty() && ViewHarness::isShown(child))
                drawn << child->property("name").toString();
        QCOMPARE(drawn, QStringList{icon});
    }

    void theBroadcastIsSentByEveryPress_data() { pressKinds(); }
    void theBroadcastIsSentByEveryPress() {
        QFETCH(QString, how);
        QVERIFY(open());
        showTab(6);
        m_h->typeInto(m_h->find(QStringLiteral("pushTitle")), T("Важно"));
        m_h->typeInto(m_h->find(QStringLiteral("pushBody")), T("Текст"));
        pressAs(how, m_h->find(QStringLiteral("pushSend")));
        // Each way of pressing must send the broadcast once, so a control that reacted both to the
        // press and to the release would be caught if its second request had arrived by then.
        QTRY_COMPARE(m_server->count("POST", QStringLiteral("/api/admin/broadcast")), 1);
        QTRY_COMPARE(snack(), T("Рассылка успешно отправлена"));
    }

    void aNewsRowOpensByEveryPress_data() { pressKinds(); }
    void aNewsRowOpensByEveryPress() {
        QFETCH(QString, how);
        QVERIFY(open());
        showTab(2);
        QTRY_VERIFY(m_h->find(QStringLiteral("newsRow_n1")));
        pressAs(how, m_h->find(QStringLiteral("newsRow_n1")));
        auto *editor = m_h->find(QStringLiteral("adminNewsTab"))->findChild<AdminNewsEditorModel *>();
        QVERIFY(editor);
        // The id is set when the row is opened, while the content is loaded separately. Waiting
        // for both makes sure that the title is compared on a finished editor.
        QTRY_COMPARE(editor->editingId(), T("n1"));
        QTRY_COMPARE(editor->contentState(), AdminNewsEditorModel::ContentState::Ready);
        QCOMPARE(m_h->find(QStringLiteral("newsTitle"))->property("text").toString(), editor->title());
        // Without this check the comparison above would also hold for two empty titles.
        QVERIFY(!editor->title().isEmpty());
    }

    // A news row's delete button sits on the row: its press asks about the deletion and opens
    // nothing in the editor, held long or not.
    void aNewsRowsDeleteIsTheDeletesAlone() {
        QVERIFY(open());
        showTab(2);
        QTRY_VERIFY(m_h->find(QStringLiteral("newsRow_n1")));
        QQuickItem *remove = childNamed(m_h->find(QStringLiteral("newsRow_n1")), T("newsDelete"));
        QVERIFY(remove);
        const QPoint centre = remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, Qt::NoModifier, centre);
        // The last argument holds the button for 1.2 seconds before the release, longer than Qt's
        // default press-and-hold time of 800 ms, so a long-press handler of the row underneath
        // would have had its chance to fire.
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, Qt::NoModifier, centre, 1200);
        QTRY_VERIFY(ViewHarness::isShown(m_h->findInWindow(T("newsDeleteDialogConfirm"))));
        auto *editor = m_h->find(QStringLiteral("adminNewsTab"))->findChild<AdminNewsEditorModel *>();
        QVERIFY(editor);
        // An empty id shows that the row did not take the press as its own, and the check of
        // "pressed" shows that the row was not left looking pressed.
        QVERIFY(editor->editingId().isEmpty());
        QVERIFY(!m_h->find(QStringLiteral("newsRow_n1"))->property("pressed").toBool());
        m_h->pressKey(Qt::Key_Escape);
    }

    // Tab goes along the tabs in their order; Return or Space opens the one it is on, a press
    // held 1.2 s opens one too, and each says it is the current one.
    void theTabsOpenFromTheKeyboardAndByALongPress() {
        QVERIFY(open());
        QQuickItem *first = m_h->find(QStringLiteral("adminTab_0"));
        QVERIFY(first);
        first->forceActiveFocus(Qt::TabFocusReason);
        // Six presses starting from tab 0 must put the focus on tabs 1 to 6 in turn, with no other
        // control in between.
        for (int i = 1; i < 7; ++i) {
            m_h->pressKey(Qt::Key_Tab);
            QVERIFY2(m_h->find(QStringLiteral("adminTab_%1").arg(i))->hasActiveFocus(), qPrintable(QString::number(i)));
        }
        m_h->pressKey(Qt::Key_Return);
        QTRY_COMPARE(m_page->property("currentTab").toInt(), 6);
        // Opening the last tab must leave the focus on its button, since Backtab is expected to go
        // from there to tab 5.
        m_h->pressKey(Qt::Key_Backtab);
        QVERIFY(m_h->find(QStringLiteral("adminTab_5"))->hasActiveFocus());
        m_h->pressKey(Qt::Key_Space);
        QTRY_COMPARE(m_page->property("currentTab").toInt(), 5);
        QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(m_h->find(QStringLiteral("adminTab_5")));
        QVERIFY(tab);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        // The current tab is reported through the selected state of a page tab, which is how a
        // screen reader learns which one is open.
        QVERIFY(tab->state().selected);

        QQuickItem *analytics = m_h->find(QStringLiteral("adminTab_1"));
        const QPoint centre = analytics->mapToScene(QPointF(analytics->width() / 2, analytics->height() / 2)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, Qt::NoModifier, centre, 1200);
        QTRY_COMPARE(m_page->property("currentTab").toInt(), 1);
    }

    // Goes through three presses in order: a title of blanks is refused before anything is sent, a
    // failed send keeps the text, and a successful one clears it. Each step builds on what the one
    // before left in the fields.
    void broadcastIsCheckedTrimmedAndKeptUntilSent() {
        QVERIFY(open());
        showTab(6);
        QQuickItem *title = m_h->find(QStringLiteral("pushTitle"));
        QQuickItem *body = m_h->find(QStringLiteral("pushBody"));
        m_h->typeInto(title, T("   "));
        m_h->typeInto(body, T("Текст"));
        m_h->click(m_h->find(QStringLiteral("pushSend")));
        QTRY_COMPARE(text(QStringLiteral("pushTitleError")), T("Введите заголовок"));
        QCOMPARE(m_server->count("POST", QStringLiteral("/api/admin/broadcast")), 0);

        // The failure is scripted for one request, so the second press of the same form reaches
        // the server's normal answer.
        m_server->script("POST", QStringLiteral("/api/admin/broadcast"),
                         pylo::standin::ScriptedAnswer::json(500, {{"error", "Сервис рассылки недоступен"}}));
        m_h->expectWarning(QRegularExpression(QStringLiteral("Ошибка отправки push-рассылки")));
        m_h->typeInto(title, T("Важно"));
        m_h->click(m_h->find(QStringLiteral("pushSend")));
        QTRY_COMPARE(snack(), T("Сервис рассылки недоступен"));
        QCOMPARE(page_test::snackBars(m_h->engine())->messages().last().kind, pylo::hub::SnackBarHost::Error);
        // Compared trimmed, because the blanks typed earlier may still stand around the word. What
        // counts is that the failure did not empty the field.
        QCOMPARE(title->property("text").toString().trimmed(), T("Важно"));

        // Pressed again without typing anything, so the request can succeed only with the text
        // that was kept.
        m_h->click(m_h->find(QStringLiteral("pushSend")));
        QTRY_COMPARE(snack(), T("Рассылка успешно отправлена"));
        // The field is emptied after the success, so this is polled and not read together with the
        // message.
        QTRY_COMPARE(title->property("text").toString(), QString());
        const auto sent = m_server->received();
        // The exact body shows that the title went out without its blanks. It reads the last
        // recorded request, so no other one may follow the broadcast.
        QCOMPARE(QString::fromUtf8(sent.last().body), T(R"({"title":"Важно","body":"Текст"})"));
    }
};

PYLO_VIEW_TEST_MAIN(TstAdminPage)
#include "tst_admin_page.moc"
