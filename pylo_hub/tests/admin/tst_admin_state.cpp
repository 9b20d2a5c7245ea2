// The admin state holder over the real admin repository against the stand-in: each load and
// action from loading to its answer (the server's message kept on a failure, the list reloaded
// only after an action succeeded); the chart geometry and share texts of the dashboard; and the
// news editor's flows, whose save never sends a preview in place of the full article, never
// creates twice and knows the id of the item it created.
#include <QtTest>

#include <QTemporaryDir>

#include <algorithm>

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "presentation/admin/view/admin_analytics_model.h"

#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/admin_repository_impl.h"
#include "data/repositories/local_admin_analytics_repository_impl.h"
#include "presentation/admin/bloc/admin_bloc.h"
#include "presentation/admin/view/admin_news_editor_model.h"
#include "presentation/admin/view/analytics_chart_geometry.h"
#include "repo_test_support.h"

using namespace pylo::hub;
using namespace pylo::hub::admin;
using pylo::standin::ScriptedAnswer;
namespace chart = pylo::hub::analytics_chart;

Q_DECLARE_METATYPE(pylo::hub::AdminEvent)

namespace {
// The literals hold Cyrillic text in UTF-8. Decoding them as Latin-1 would turn each letter into
// two wrong characters and break the comparisons with the server's text.
QString T(const char *s) { return QString::fromUtf8(s); }

// Gives one point per value on consecutive days from 1 March 2025, with the same number in all
// three figures. So {10, 5} is 10 on 01.03 and 5 on 02.03. The day is not carried into the next
// month, so a list must stay within 31 values.
QList<DauWauMauPoint> dauPoints(std::initializer_list<qint64> values) {
    QList<DauWauMauPoint> out;
    int day = 1;
    for (qint64 v : values)
        out.append(DauWauMauPoint{QDateTime(QDate(2025, 3, day++), QTime(12, 0)), v, v, v});
    return out;
}
} // namespace

// Qt Test uses one object of this class for the whole run, so whatever the members hold would pass
// from one test to the next if init and cleanup did not replace it.
class TstAdminState : public QObject {
    Q_OBJECT
    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // Tests script answers on it and count the requests it received. It has to outlive the bloc
    // and the API service, which may still talk to it.
    std::unique_ptr<pylo::standin::StandinServer> m_server;
    std::shared_ptr<AdminApiServiceImpl> m_api;
    std::shared_ptr<AdminBloc> m_bloc;
    // The status of each state change since init, in order. The short loading state can be checked
    // here after the bloc has moved on.
    QList<AdminStatus> m_statuses;
    // One entry for each state change that carried a success message, so comparing with a list of
    // one also proves that the message was not shown twice.
    QStringList m_successes;

    // The body of the last request sent with this method and path.
    pylo::core::Json lastBody(const QByteArray &method, const QString &path) const {
        // The list is kept in a local because both reverse iterators must come from the same
        // container.
        const auto sent = m_server->received();
        // Searching from the back finds the newest match, which matters when the same path was
        // asked more than once. With no match the caller gets an empty Json.
        const auto last = std::find_if(sent.crbegin(), sent.crend(), [&](const pylo::standin::ReceivedRequest &request) {
            return request.method == method && request.path == path;
        });
        return last == sent.crend() ? pylo::core::Json{} : last->jsonBody();
    }

private slots:
    // When this check fails Qt Test runs none of the test functions, so missing certificates show
    // up as one clear failure.
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    // Runs before each test function and again before each data row, so a row such as "ban fails"
    // never sees the requests or scripts of "ban answers".
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl());
        ServerAddresses addresses{m_server->baseUrl().toString(), m_server->baseUrl().toString(), {}};
        m_api = std::make_shared<AdminApiServiceImpl>(client, addresses.siteBase);
        auto repo = std::make_shared<AdminRepositoryImpl>(m_api, std::make_shared<TeacherApiServiceImpl>(client),
                                                          std::make_shared<repo_test::SwitchableNetworkInfo>(), addresses);
        // The dashboard is not asked here; its file would only be opened on a load.
        m_bloc = std::make_shared<AdminBloc>(repo, std::make_shared<LocalAdminAnalyticsRepositoryImpl>(nullptr));
        // Emptied before the slot is connected, so that the first entry of a test really is the
        // first state of its own bloc.
        m_statuses.clear();
        m_successes.clear();
        // A success message lasts one state: the reload that follows clears it.
        connect(m_bloc.get(), &AdminBloc::stateChanged, this, [this] {
            // Appended on each signal, even when the status is the same as before. The tests
            // therefore look at the first and last entries and do not compare the whole list.
            m_statuses.append(m_bloc->state().status);
            if (m_bloc->state().successMessage)
                m_successes.append(*m_bloc->state().successMessage);
        });
    }
    // Runs after a failed test too. The order goes from user to used: the bloc is closed and
    // released first, then the API service, and the server last. Editor models are locals of their
    // test, so they are already gone when the bloc they point to is released.
    void cleanup() {
        m_bloc->close();
        m_bloc.reset();
        m_api.reset();
        m_server.reset();
    }

    // ---- the state holder ----

    void eachOperation_data() {
        // An AdminEvent can travel in a test column because it is declared as a metatype at the
        // top.
        QTest::addColumn<AdminEvent>("event");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("success");    // empty for a load
        QTest::addColumn<QString>("reloadPath"); // the list asked again after the action succeeded
        QTest::addColumn<bool>("fails");
        // Holds what the two variants of an operation share. The outcome is not part of it, since
        // the loop below adds that.
        struct Row {
            const char *name;
            AdminEvent event;
            QByteArray method;
            QString path;
            QString success;
            QString reload;
        };
        // The two empty fields at the end sort the operations into kinds. A load has neither a
        // success text nor a reload, a change to a list has both, and the broadcast has a text but
        // no list to ask again. Approve and reject go to the same path and are told apart by their
        // success text.
        const QList<Row> rows{
            {"stats", LoadStats{}, "GET", T("/api/admin/stats"), {}, {}},
            {"users", LoadUsers{}, "GET", T("/api/admin/users"), {}, {}},
            {"addons", LoadAddons{}, "GET", T("/api/admin/addons/all"), {}, {}},
            {"news", LoadAdminNews{}, "GET", T("/api/admin/news"), {}, {}},
            {"ban", BanUser{1}, "POST", T("/api/admin/users/1/ban"), AdminBloc::kBanned, T("/api/admin/users")},
            {"unban", UnbanUser{1}, "POST", T("/api/admin/users/1/unban"), AdminBloc::kUnbanned, T("/api/admin/users")},
            {"grant", GrantDeveloper{1}, "POST", T("/api/admin/users/1/grant-developer"), AdminBloc::kDeveloperGranted,
             T("/api/admin/users")},
            {"approve", ReviewAddonEvent{T("6"), T("approve"), QString()}, "POST", T("/api/admin/addons/6/review"),
             T("Расширение успешно одобрено"), T("/api/admin/addons/all")},
            {"reject", ReviewAddonEvent{T("6"), T("reject"), T("Нет описания")}, "POST", T("/api/admin/addons/6/review"),
             T("Расширение успешно отклонено"), T("/api/admin/addons/all")},
            {"delete addon", DeleteAddonEvent{T("6")}, "DELETE", T("/api/admin/addons/6"), AdminBloc::kAddonDeleted,
             T("/api/admin/addons/all")},
            {"delete news", DeleteNewsEvent{T("n1")}, "DELETE", T("/api/admin/news/n1"), AdminBloc::kNewsDeleted,
             T("/api/admin/news")},
            {"broadcast",
             BroadcastEvent{T("Важно"), T("Текст")},
             "POST",
             T("/api/admin/broadcast"),
             AdminBloc::kBroadcastSent,
             {}},
        };
        // Doubles the table: 12 operations give 24 rows, named for example "ban answers" and "ban
        // fails".
        for (const Row &r : rows) {
            for (bool fails : {false, true})
                QTest::addRow("%s %s", r.name, fails ? "fails" : "answers")
                    << r.event << r.method << r.path << r.success << r.reload << fails;
        }
    }
    // Checks one event from end to end: the request it sends, loading as the first state, the
    // outcome, and whether the list is asked again.
    void eachOperation() {
        QFETCH(AdminEvent, event);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, success);
        QFETCH(QString, reloadPath);
        QFETCH(bool, fails);
        if (fails)
            m_server->script(method, path, ScriptedAnswer::json(500, {{"error", "Сервер занят"}}));
        m_bloc->add(event);
        // Proves that the event was turned into the expected method and path, and that it was sent
        // once.
        QTRY_COMPARE(m_server->count(method, path), 1);
        // The list must be checked for emptiness first, because last() on an empty list is not
        // allowed. For an action this can pass before its reload has ended, which is why the
        // reload is waited for separately below.
        QTRY_VERIFY(!m_statuses.isEmpty() && m_statuses.last() != AdminStatus::loading);
        QCOMPARE(m_statuses.first(), AdminStatus::loading);
        const AdminState &s = m_bloc->state();
        if (fails) {
            QCOMPARE(s.status, AdminStatus::failure);
            // The server's own words must reach the state. A general text put in their place would
            // fail here.
            QCOMPARE(s.errorMessage.value_or(QString()), T("Сервер занят"));
            QVERIFY(m_successes.isEmpty());
        } else {
            // Compared with the recorded messages and not with the current state, because the
            // reload may already have cleared the message there.
            QCOMPARE(m_successes, success.isEmpty() ? QStringList() : QStringList{success});
            QVERIFY(!s.errorMessage);
        }
        if (!reloadPath.isEmpty()) {
            if (!fails) {
                // The request alone is not enough: the status must also come back to success once
                // the list has arrived.
                QTRY_COMPARE(m_server->count("GET", reloadPath), 1);
                QTRY_COMPARE(m_bloc->state().status, AdminStatus::success);
            } else {
                // Nothing changed on the server: the list is not asked again.
                QCOMPARE(m_server->count("GET", reloadPath), 0);
            }
        }
        // For a load the answer itself is the end, so its status can be checked at once. An action
        // with a list had its final status checked after the reload.
        if (!fails && success.isEmpty())
            QCOMPARE(s.status, AdminStatus::success);
    }

    void aFailedLoadKeepsTheListItHad() {
        m_bloc->add(LoadUsers{});
        QTRY_VERIFY(m_bloc->state().users && !m_bloc->state().users->isEmpty());
        const qsizetype shown = m_bloc->state().users->size();
        m_server->script("GET", T("/api/admin/users"), ScriptedAnswer::json(503, {{"error", "Недоступно"}}));
        m_bloc->add(LoadUsers{});
        // Waiting for failure cannot be satisfied by the first load, which ended with a list, so
        // this is surely the second answer.
        QTRY_COMPARE(m_bloc->state().status, AdminStatus::failure);
        QVERIFY(!m_bloc->state().usersLoading);
        QCOMPARE(m_bloc->state().users->size(), shown);
    }

    // The flag is up only between sending and answer, so it is caught in a slot that remembers
    // once having seen it raised. Reading the state at the end alone could not show that it was
    // ever up.
    void aBroadcastRaisesItsFlagUntilItAnswers() {
        bool raised = false;
        connect(m_bloc.get(), &AdminBloc::stateChanged, this, [&] { raised = raised || m_bloc->state().isBroadcasting; });
        m_bloc->add(BroadcastEvent{T("Важно"), T("Текст")});
        QTRY_COMPARE(m_bloc->state().successMessage.value_or(QString()), AdminBloc::kBroadcastSent);
        QVERIFY(raised);
        // Read right after the success message was seen, so the flag must already be down when the
        // message is shown.
        QVERIFY(!m_bloc->state().isBroadcasting);
    }

    // ---- the dashboard's geometry ----

    void bars_data() {
        // The days share the width equally, and a bar leaves 2 pixels free on each side of its
        // slot. Width 100 with two days gives slots of 50 and bars 46 wide at x = 2 and 52. The
        // height is the value's part of the largest: 5 of 10 in a room of 100 is 50, so that bar's
        // top is 114 - 50 = 64.
        QTest::addColumn<QList<DauWauMauPoint>>("points");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<QRectF>>("expected");
        // Room for bars: 127 - 14 - 13 = 100; bars stand on 127 - 13 = 114.
        QTest::newRow("largest fills the room")
            << dauPoints({10, 5}) << 100.0 << 127.0 << QList<QRectF>{QRectF(2, 14, 46, 100), QRectF(52, 64, 46, 50)};
        // The value 1 of 100 would be 1 pixel high. It is lifted to a tenth of the room, 10
        // pixels, so its top is 114 - 10 = 104. The zero gets the same height.
        QTest::newRow("a tenth at least") << dauPoints({100, 1, 0}) << 30.0 << 127.0
                                          << QList<QRectF>{QRectF(2, 14, 6, 100), QRectF(12, 104, 6, 10),
                                                           QRectF(22, 104, 6, 10)};
        // The largest value is 0 here, so a height cannot be found by dividing by it. Both bars
        // get the least height.
        QTest::newRow("only zeros still show")
            << dauPoints({0, 0}) << 20.0 << 127.0 << QList<QRectF>{QRectF(2, 104, 6, 10), QRectF(12, 104, 6, 10)};
        // Room 20: a tenth is 2, so the bar's 4 pixels hold.
        QTest::newRow("four pixels at least")
            << dauPoints({50, 1}) << 20.0 << 47.0 << QList<QRectF>{QRectF(2, 14, 6, 20), QRectF(12, 30, 6, 4)};
        // Height 20 less 14 and 13 is negative, so the room counts as 0 and the bar stands flat on
        // 20 - 13 = 7. The least height of 4 pixels does not apply when there is no room.
        QTest::newRow("no room") << dauPoints({3}) << 10.0 << 20.0 << QList<QRectF>{QRectF(2, 7, 6, 0)};
        // A slot is 6 / 2 = 3 pixels and the gaps need 4, so the width stops at 0 and does not
        // turn negative. The left edges still follow the slots: 2 and 3 + 2 = 5.
        QTest::newRow("slots narrower than the gaps")
            << dauPoints({1, 1}) << 6.0 << 127.0 << QList<QRectF>{QRectF(2, 14, 0, 100), QRectF(5, 14, 0, 100)};
        QTest::newRow("no days") << QList<DauWauMauPoint>{} << 100.0 << 127.0 << QList<QRectF>{};
    }
    void bars() {
        QFETCH(QList<DauWauMauPoint>, points);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QList<QRectF>, expected);
        const QList<chart::Bar> got = chart::bars(points, width, height);
        // Ends the test on a difference, which keeps the indexing into expected and points below
        // within range.
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].bar, expected[i]);
            QCOMPARE(got[i].value, QString::number(points[i].dau));
            QCOMPARE(got[i].date, points[i].date.toString(T("dd.MM")));
            // The slot spans the full height of the chart whatever the height of its bar.
            QCOMPARE(got[i].slot.height(), height);
        }
    }

    // The top of the scale lies a fifth above the largest figure: 1000 gives 1200. Heights are
    // measured down from 120, so 500 stands at 120 - 500 / 1200 * 120 = 70. Days are spread evenly
    // from 0 to 200, and a day without a figure keeps its place: with the middle one of three
    // missing, the others stay at x = 0 and 200.
    void lines_data() {
        QTest::addColumn<QList<TtucTrendPoint>>("points");
        QTest::addColumn<double>("top");
        QTest::addColumn<QList<QPointF>>("schedule");
        QTest::addColumn<QList<QPointF>>("login");
        const QDateTime d(QDate(2025, 3, 1), QTime(12, 0));
        // Width 200, height 120.
        QTest::newRow("small values keep the scale at 120")
            << QList<TtucTrendPoint>{{d, 60, 0, 0}, {d, 0, 0, 100}} << 120.0 << QList<QPointF>{{0, 60}, {200, 120}}
            << QList<QPointF>{{0, 120}, {200, 20}};
        QTest::newRow("the largest value sets the scale")
            << QList<TtucTrendPoint>{{d, 500, 0, 0}, {d, 250, 0, 0}, {d, 0, 0, 1000}} << 1200.0
            << QList<QPointF>{{0, 70}, {100, 95}, {200, 120}} << QList<QPointF>{{0, 120}, {100, 120}, {200, 20}};
        // A day without a figure has no point: no line drawn on the floor for what nobody measured.
        QTest::newRow("days without a figure are left out")
            << QList<TtucTrendPoint>{{d, 60, std::nullopt, std::nullopt},
                                     {d, std::nullopt, 0, 100},
                                     {d, 30, 0, std::nullopt}}
            << 120.0 << QList<QPointF>{{0, 60}, {200, 90}} << QList<QPointF>{{100, 20}};
        // With a single day there is no distance to divide the width by, so the point stands at 0.
        // The top is 120 * 1.2 = 144, which puts 120 at y = 120 - 100 = 20.
        QTest::newRow("one day stands at the left")
            << QList<TtucTrendPoint>{{d, 120, 0, 0}} << 144.0 << QList<QPointF>{{0, 20}} << QList<QPointF>{{0, 120}};
        // Without points the top is 0, so whoever divides by it must check for that first.
        QTest::newRow("no days") << QList<TtucTrendPoint>{} << 0.0 << QList<QPointF>{} << QList<QPointF>{};
    }
    void lines() {
        QFETCH(QList<TtucTrendPoint>, points);
        QFETCH(double, top);
        QFETCH(QList<QPointF>, schedule);
        QFETCH(QList<QPointF>, login);
        const chart::Lines got = chart::lines(points, 200, 120);
        QCOMPARE(got.top, top);
        QCOMPARE(got.schedule, schedule);
        QCOMPARE(got.login, login);
        // The news line is checked by its number of points. A measured 0 counts as a figure and a
        // missing value does not.
        qsizetype measuredNews = 0;
        for (const TtucTrendPoint &p : points)
            measuredNews += p.newsMs.has_value();
        QCOMPARE(got.news.size(), measuredNews);
    }

    void shares_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        // A total of 0 must give a text too, not the result of a division by zero.
        QTest::newRow("none of none") << qint64(0) << qint64(0) << T("0.0");
        QTest::newRow("all") << qint64(7) << qint64(7) << T("100.0");
        QTest::newRow("a third") << qint64(1) << qint64(3) << T("33.3");
        QTest::newRow("two thirds round up") << qint64(2) << qint64(3) << T("66.7");
        // One in 100000 is 0.001 percent, which one decimal shows as 0.0, the same text as for
        // nothing at all.
        QTest::newRow("a small part") << qint64(1) << qint64(100000) << T("0.0");
    }
    void shares() {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(chart::share(count, total), text);
    }

    // ---- the dashboard's texts ----

    void dashboardTextsFromARealFile() {
        // Declared before the database so that it is destroyed after it. The folder is removed
        // only once the file in it is closed.
        QTemporaryDir dir;
        AnalyticsDatabase::Options options;
        options.directory = dir.path();
        auto db = std::make_shared<AnalyticsDatabase>(options);
        // The repository gets this fixed noon as its clock, which makes the time in the subtitle
        // predictable. The records all lie between 11:00 and 11:13 of the same day, so none is in
        // the future.
        const QDateTime now(QDate::currentDate(), QTime(12, 0));
        int n = 0;
        // Stores one event at 11:minute. User, install and session are the same for all records,
        // so they count as one user however many events there are. Each insert is awaited, so the
        // rows are in the file before the dashboard reads it.
        const auto record = [&](const char *name, const char *props, int minute) {
            AnalyticsEventsCompanion c;
            c.eventUuid = QStringLiteral("e%1").arg(n++);
            c.name = QString::fromLatin1(name);
            c.clientTs = QDateTime(now.date(), QTime(11, minute));
            c.propsJson = T(props);
            c.userId = T("7");
            c.installUuid = T("install");
            c.sessionId = T("session");
            pylo::test::await(db->analyticsDao().insertEvent(c));
        };
        // "windows" and "Windows 11" must fall into one row, and macos into the row for others.
        // That makes 2, 1 and 1 of 4 sessions: 50.0, 25.0 and 25.0 percent.
        record("session_start", R"({"platform":"windows"})", 0);
        record("session_start", R"({"platform":"Windows 11"})", 1);
        record("session_start", R"({"platform":"android"})", 2);
        record("session_start", R"({"platform":"macos"})", 3);
        // Three openings of the schedule and one of the news make 4 in all, hence 75.0 and 25.0
        // percent further down.
        record("schedule_opened", "{}", 4);
        record("schedule_opened", "{}", 5);
        record("schedule_opened", "{}", 6);
        record("news_opened", "{}", 7);
        // The same error twice must become one row with a count of 2 and the time of the later
        // event, 11:10.
        record("api_error", R"({"error":"<b>Сбой</b>"})", 8);
        record("api_error", R"({"error":"<b>Сбой</b>"})", 10);
        record("ttuc_schedule_ready", R"({"duration_ms":300})", 11);
        record("ttuc_schedule_ready", R"({"duration_ms":"много"})", 12);
        // Chosen so that the treatment of the unreadable duration shows: counted as zero the mean
        // is 801 / 3 = 267, while leaving it out would give 400.5.
        record("ttuc_schedule_ready", R"({"duration_ms":501})", 13);

        // A separate bloc is needed because the shared one was given no database. The teacher
        // service may be null and the addresses empty, since this test asks for the analytics
        // alone.
        const auto dashboardBloc = std::make_shared<AdminBloc>(
            std::make_shared<AdminRepositoryImpl>(m_api, nullptr, std::make_shared<repo_test::SwitchableNetworkInfo>(),
                                                  ServerAddresses{}),
            // The clock is asked again and again: its time is copied out, never moved.
            // NOLINTNEXTLINE(performance-no-automatic-move)
            std::make_shared<LocalAdminAnalyticsRepositoryImpl>(db, T("127.0.0.1"), [now] { return now; }));
        AdminAnalyticsModel model;
        // The test adds no event itself: attaching the bloc is enough to bring the model to the
        // dashboard.
        model.setBloc(dashboardBloc.get());
        QTRY_COMPARE(model.view(), AdminTabModel::View::Dashboard);
        QVERIFY(!model.demonstration());
        QCOMPARE(model.subtitle(), T("Обновлено в 12:00:00 (Локальный анализ)"));

        // Takes one key out of each row as text, so a whole column can be compared at once. A bool
        // becomes "true" or "false", and a missing key an empty string.
        const auto field = [](const QVariantList &rows, const char *key) {
            QStringList out;
            for (const QVariant &r : rows)
                out << r.toMap().value(QString::fromLatin1(key)).toString();
            return out;
        };
        QCOMPARE(field(model.userTiles(), "value"), (QStringList{T("1"), T("1"), T("1")}));
        // The unreadable duration counts as zero in the mean: (300 + 0 + 501) / 3, rounded; what
        // nothing measured has no figure.
        QCOMPARE(field(model.ttucItems(), "value"), (QStringList{T("267 мс"), T("—"), T("—")}));
        QCOMPARE(field(model.ttucItems(), "measured"), (QStringList{T("true"), T("false"), T("false")}));
        QCOMPARE(field(model.platformRows(), "label"),
                 (QStringList{T("Windows"), T("Android"), T("Другие (macOS / Linux)")}));
        QCOMPARE(field(model.platformRows(), "figures"),
                 (QStringList{T("2 сессий (50.0%)"), T("1 сессий (25.0%)"), T("1 сессий (25.0%)")}));
        // Compares the first three rows and leaves any further ones open. The third was never
        // opened, yet it is listed with 0.
        QCOMPARE(field(model.featureRows(), "figures").mid(0, 3),
                 (QStringList{T("3 переходов (75.0%)"), T("1 переходов (25.0%)"), T("0 переходов (0.0%)")}));
        QCOMPARE(field(model.featureRows(), "label").mid(0, 2), (QStringList{T("Расписание"), T("Новости")}));
        QCOMPARE(field(model.errorRows(), "count"), QStringList{T("2×")});
        QCOMPARE(field(model.errorRows(), "message"), QStringList{T("<b>Сбой</b>")});
        QCOMPARE(
            field(model.errorRows(), "details"),
            QStringList{T("Категория: api_error • ") + QDateTime(now.date(), QTime(11, 10)).toString(T("dd.MM HH:mm"))});
        // The bloc is closed before the database it reads from, and the close is awaited so that
        // the file is released before its folder is removed.
        dashboardBloc->close();
        pylo::test::await(db->close());
    }

    // ---- the news editor ----

    void anExistingItemSavesOnlyWithItsFullContent_data() {
        QTest::addColumn<bool>("contentLoads");
        QTest::newRow("content loads") << true;
        QTest::newRow("content fails") << false;
    }
    void anExistingItemSavesOnlyWithItsFullContent() {
        QFETCH(bool, contentLoads);
        AdminNewsContentSource source(m_api);
        AdminNewsEditorModel editor;
        editor.setContentSource(&source);
        editor.setBloc(m_bloc.get());
        // The test loads no news itself: attaching the editor to the bloc brings the list. It must
        // be there before an item of it is opened.
        QTRY_VERIFY(m_bloc->state().news && !m_bloc->state().news->isEmpty());
        // The full text comes from this record and not from the admin list, so its answer can be
        // scripted apart from the list's.
        const QString path = T("/api/collections/site_news/records/n1");
        if (contentLoads)
            m_server->script("GET", path,
                             ScriptedAnswer::json(200, {{"id", "n1"}, {"content", "<p>Полный <b>текст</b></p>"}}));
        else
            m_server->script("GET", path, ScriptedAnswer::json(500, {{"error", "Нет записи"}}));
        editor.open(T("n1"));
        // While the full text is on its way the field is empty and saving is off.
        QCOMPARE(editor.contentState(), AdminNewsEditorModel::ContentState::Loading);
        QCOMPARE(editor.content(), QString());
        QVERIFY(!editor.saveEnabled());
        // A refused save returns an empty text here, just as an accepted one does below. Whether
        // something was sent can be told only from the server's count.
        QCOMPARE(editor.save(1200), QString());
        QTRY_VERIFY(editor.contentState() != AdminNewsEditorModel::ContentState::Loading);
        if (!contentLoads) {
            QCOMPARE(editor.contentState(), AdminNewsEditorModel::ContentState::Failed);
            QVERIFY(!editor.saveEnabled());
            // Even text typed after the failed load must not be sent: it would replace the whole
            // article with a fragment, as the editor never had the rest.
            editor.setContent(T("что-то набранное"));
            editor.save(1200);
            QCOMPARE(m_server->count("PATCH", T("/api/admin/news/n1")), 0);
            return;
        }
        QCOMPARE(editor.content(), T("<p>Полный <b>текст</b></p>"));
        QVERIFY(editor.saveEnabled());
        QCOMPARE(editor.save(1200), QString());
        QTRY_COMPARE(m_server->count("PATCH", T("/api/admin/news/n1")), 1);
        // The body must hold the fetched text with its markup unchanged, which shows that the full
        // article was sent and not the shorter text of the list.
        QCOMPARE(lastBody("PATCH", T("/api/admin/news/n1")).value("content", std::string()),
                 std::string("<p>Полный <b>текст</b></p>"));
        QCOMPARE(m_server->count("POST", T("/api/admin/news")), 0);
    }

    // Follows one new item through an empty form, the create with a second press during it, and a
    // later change that must go to the id from the server's answer.
    void aNewItemIsCreatedOnceAndThenChanged() {
        AdminNewsContentSource source(m_api);
        AdminNewsEditorModel editor;
        editor.setContentSource(&source);
        editor.setBloc(m_bloc.get());
        editor.addNew();
        // An empty form is refused with a message and sends nothing. The single POST counted below
        // covers this press too.
        QCOMPARE(editor.save(1200), AdminNewsEditorModel::kRequired);
        editor.setTitle(T("  Новость <b>дня</b>  "));
        editor.setContent(T("<p>Текст</p>"));
        // The id in this answer is how the editor can learn which item it created.
        m_server->script("POST", T("/api/admin/news"), ScriptedAnswer::json(200, {{"id", "n42"}}));
        QCOMPARE(editor.save(1200), QString());
        // A second press while the first save runs sends nothing more.
        QVERIFY(!editor.saveEnabled());
        editor.save(1200);
        QTRY_COMPARE(m_successes, QStringList{AdminBloc::kNewsSaved});
        QCOMPARE(m_server->count("POST", T("/api/admin/news")), 1);
        // The spaces around the title are cut off before sending, while the markup inside it stays
        // as typed.
        QCOMPARE(lastBody("POST", T("/api/admin/news")).value("title", std::string()), std::string("Новость <b>дня</b>"));
        // Waited for on its own, since the success message may be seen before the editor has taken
        // over the id.
        QTRY_COMPARE(editor.editingId(), T("n42"));
        QVERIFY(!editor.creating());
        // Saving again changes the created item.
        QTRY_VERIFY(editor.saveEnabled());
        editor.setContent(T("<p>Текст, поправленный</p>"));
        editor.save(1200);
        QTRY_COMPARE(m_server->count("PATCH", T("/api/admin/news/n42")), 1);
        // Still one POST after three presses with a filled form: the first created, the second was
        // ignored and the third became a PATCH.
        QCOMPARE(m_server->count("POST", T("/api/admin/news")), 1);
    }

    // No content source is set, as a new item has no stored text to fetch. After the failure the
    // form must hold what was typed and still count as creating, so that another press tries the
    // create again.
    void aFailedCreateKeepsTheForm() {
        AdminNewsEditorModel editor;
        editor.setBloc(m_bloc.get());
        editor.addNew();
        editor.setTitle(T("Заголовок"));
        editor.setContent(T("<p>Текст</p>"));
        m_server->script("POST", T("/api/admin/news"), ScriptedAnswer::json(500, {{"error", "Сбой сохранения"}}));
        editor.save(1200);
        QTRY_COMPARE(m_bloc->state().errorMessage.value_or(QString()), T("Сбой сохранения"));
        // Saving must come back on after the failure, or the typed text could not be sent again.
        QTRY_VERIFY(editor.saveEnabled());
        QCOMPARE(editor.title(), T("Заголовок"));
        QCOMPARE(editor.content(), T("<p>Текст</p>"));
        QCOMPARE(editor.editingId(), QString());
        QVERIFY(editor.creating());
    }
};

// Starts without a GUI application, which is enough because the models are used here without a
// view.
QTEST_GUILESS_MAIN(TstAdminState)
#include "tst_admin_state.moc"
