// The remote services against the stand-in over HTTPS: method, path, query, body, bearer token
// and retry behaviour of every request; values inserted into paths stay one segment; the release
// filter's channel cannot rewrite the filter.
#include <QtTest>

#include <functional>

#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/dev_api_service.h"
#include "data/datasources/remote/news_api_service.h"
#include "data/datasources/remote/notification_api_service.h"
#include "data/datasources/remote/path_segment.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/datasources/remote/store_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/datasources/remote/update_api_service.h"
#include "error/app_exception.h"
#include "repo_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using namespace std::chrono_literals;

namespace {

// What the silent first request runs into. The repeat goes on a new pinned TLS connection to the
// stand-in, and must be able to connect and be answered within it.
constexpr auto kSilentServerTimeout = 300ms * pylo::test::kSlowBuildFactor;

// One client feeds every service, so each row of the table runs with the same token, base address
// and timeout. Replacing the whole struct is the way to change any of these, as the silent-server
// test does.
struct Services {
    std::shared_ptr<PyloApiClientImpl> client;
    AuthApiServiceImpl auth;
    ScheduleApiServiceImpl schedule;
    TeacherApiServiceImpl teachers;
    SettingsApiServiceImpl settings;
    NotificationApiServiceImpl notifications;
    NewsApiServiceImpl news;
    AdminApiServiceImpl admin;
    StoreApiServiceImpl store;
    DevApiServiceImpl dev;

    // Only news and admin also take the site address, since they read the /api/collections/ routes
    // besides the API ones. Those reads carry no bearer token in the table. The address is a plain
    // string here, while the client already holds its own base URL.
    Services(std::shared_ptr<PyloApiClientImpl> c, const QString &site)
        : client(c), auth(c), schedule(c), teachers(c), settings(c), notifications(c), news(c, site), admin(c, site),
          store(c), dev(c) {}
};

using Call = std::function<QCoro::Task<Json>(Services &)>;

// Wraps a call whose result is not Json so that it fits Call. The returned empty object satisfies
// the answer checks, so this row is decided by the request alone. Only name, slug and version are
// filled in; the null id, the empty texts and the two permissions in the expected body come from
// the defaults of the request. The request object lives in the coroutine frame until the awaited
// call ends.
QCoro::Task<Json> devSave(Services &s) {
    DevAddonRequest r;
    r.name = QStringLiteral("Таймер");
    r.slug = QStringLiteral("timer");
    r.version = QStringLiteral("1.1");
    co_await s.dev.devAddonSave(r);
    co_return Json::object();
}
// The id 5 has to show up in the path, /api/addons/dev/5/submit, and the request has no body.
QCoro::Task<Json> devSubmit(Services &s) {
    co_await s.dev.devAddonSubmit(5);
    co_return Json::object();
}
// The service returns a typed response here, so its size is packed into an object to give the
// shared test a Json answer. An exception from the service passes through the co_await to the
// test.
QCoro::Task<Json> devList(Services &s) {
    const DevMyAddonsResponse r = co_await s.dev.devMyAddons();
    co_return Json{{"count", r.addons().size()}};
}

// One expected request. Paths are compared in percent-encoded form but queries decoded, so a wrong
// escape in a path cannot hide behind decoding. The body is compared as text, so key order counts
// as well as values: "title" comes before "content" in the news rows. The retry value is read only
// for GET rows, by the silent-server test.
struct Row {
    const char *name;
    Call call;
    QByteArray method;
    QString rawPath; // as it reaches the server, query excluded
    QString query;   // "k=v&k=v", decoded values
    QString body;    // compact JSON, or "" for no body
    bool auth;
    int retried; // 1 a dropped connection is retried, 0 it is not, -1 not observable (POST that reached)
};

// Decodes a literal as UTF-8, which the Cyrillic values need; QStringLiteral or a Latin-1
// conversion of the same bytes is not interchangeable with it in every place. The source must
// therefore be compiled with UTF-8 literals.
QString T(const char *s) { return QString::fromUtf8(s); }

// Built once, on the first call, and never changed afterwards. That keeps an index handed out by a
// _data function valid when the test function looks it up. The lambdas return the task without
// awaiting it, so the T() temporaries end with the return statement; a service must not hold such
// an argument by reference across a suspension.
const std::vector<Row> &rows() {
    // Several rows come in pairs that differ in one argument. Offset 40 with 20 per page asks for
    // page 3 (40 / 20 + 1), offset 0 for page 1. A true last argument to the week calls turns the
    // retry from 1 to 0. saveNews without an id is a POST, with the id "n/1" a PATCH to n%2F1. An
    // absent cover, an empty reason and an empty search are left out of the request instead of
    // being sent empty.
    static const std::vector<Row> r = {
        {"login", [](Services &s) { return s.auth.login(T("иван"), T("секрет"), T("ПК"), T("desktop")); }, "POST",
         "/api/auth/login", "", R"({"username":"иван","password":"секрет","device_name":"ПК","device_type":"desktop"})",
         false, -1},
        {"logout", [](Services &s) { return s.auth.logout(T("r-1")); }, "POST", "/api/auth/logout", "",
         R"({"refresh_token":"r-1"})", true, -1},
        {"me", [](Services &s) { return s.auth.me(); }, "GET", "/api/users/me", "", "", true, 0},
        {"sessions", [](Services &s) { return s.auth.getSessions(); }, "GET", "/api/users/sessions", "", "", true, 1},
        {"revoke", [](Services &s) { return s.auth.revokeSession(42); }, "POST", "/api/users/sessions/revoke", "",
         R"({"session_id":42})", true, -1},
        {"revoke-all", [](Services &s) { return s.auth.revokeAllSessions(); }, "POST", "/api/users/sessions/revoke-all", "",
         "", true, -1},
        {"faculties", [](Services &s) { return s.schedule.getFaculties(); }, "GET", "/api/schedule/faculties", "", "", true,
         1},
        {"groups", [](Services &s) { return s.schedule.getGroups(T("Факультет А&Б")); }, "GET", "/api/schedule/groups",
         T("faculty=Факультет А&Б"), "", true, 1},
        {"week", [](Services &s) { return s.schedule.getWeek(T("Ф"), T("ИС-21"), -2, false); }, "GET", "/api/schedule/week",
         T("faculty=Ф&group=ИС-21&offset=-2"), "", true, 1},
        {"week quiet", [](Services &s) { return s.schedule.getWeek(T("Ф"), T("ИС-21"), 1, true); }, "GET",
         "/api/schedule/week", T("faculty=Ф&group=ИС-21&offset=1"), "", true, 0},
        {"teachers", [](Services &s) { return s.teachers.getTeachers(); }, "GET", "/api/teachers", "", "", true, 1},
        {"teacher card", [](Services &s) { return s.teachers.getTeacherInfo(T("Иванов И.И.")); }, "GET",
         "/api/teachers/%D0%98%D0%B2%D0%B0%D0%BD%D0%BE%D0%B2%20%D0%98.%D0%98.", "", "", true, 1},
        {"teacher week", [](Services &s) { return s.teachers.getTeacherSchedule(T("Ли"), 3, false); }, "GET",
         "/api/teachers/%D0%9B%D0%B8/schedule", "offset=3", "", true, 1},
        {"teacher week quiet", [](Services &s) { return s.teachers.getTeacherSchedule(T("Ли"), 0, true); }, "GET",
         "/api/teachers/%D0%9B%D0%B8/schedule", "offset=0", "", true, 0},
        {"storage get keys",
         [](Services &s) {
             // The argument type decides the shape of the body: a list goes out as "keys", even
             // when it is empty, and a single string as "key". The three storage get rows hold
             // these forms apart.
             return s.settings.storageGet(QStringList{T("work_mode"), T("group_name")});
         },
         "POST", "/api/storage/get", "", R"({"keys":["work_mode","group_name"]})", true, -1},
        {"storage get none", [](Services &s) { return s.settings.storageGet(QStringList{}); }, "POST", "/api/storage/get",
         "", R"({"keys":[]})", true, -1},
        {"storage get one", [](Services &s) { return s.settings.storageGet(T("work_mode")); }, "POST", "/api/storage/get",
         "", R"({"key":"work_mode"})", true, -1},
        {"storage set", [](Services &s) { return s.settings.storageSet(T("work_mode"), T("teacher")); }, "POST",
         "/api/storage/set", "", R"({"key":"work_mode","value":"teacher"})", true, -1},
        {"storage delete", [](Services &s) { return s.settings.storageDelete(T("work_mode")); }, "POST",
         "/api/storage/delete", "", R"({"key":"work_mode"})", true, -1},
        {"notifications", [](Services &s) { return s.notifications.getSettings(); }, "GET", "/api/notifications/settings",
         "", "", true, 1},
        {"news page 3", [](Services &s) { return s.news.getNewsList(20, 40); }, "GET", "/api/collections/site_news/records",
         "perPage=20&page=3&sort=-created", "", false, 1},
        {"news first page", [](Services &s) { return s.news.getNewsList(20, 0); }, "GET",
         "/api/collections/site_news/records", "perPage=20&page=1&sort=-created", "", false, 1},
        {"news record", [](Services &s) { return s.news.getNewsRecord(T("a?b")); }, "GET",
         "/api/collections/site_news/records/a%3Fb", "", "", false, 1},
        {"admin news record", [](Services &s) { return s.admin.getAdminNews(T("n1")); }, "GET",
         "/api/collections/site_news/records/n1", "", "", false, 1},
        {"admin news list", [](Services &s) { return s.admin.adminNewsList(); }, "GET", "/api/admin/news",
         "limit=50&offset=0", "", true, 1},
        {"news create", [](Services &s) { return s.admin.saveNews(T("<p>x</p>"), std::nullopt, std::nullopt, T("Т")); },
         "POST", "/api/admin/news", "", R"({"title":"Т","content":"<p>x</p>"})", true, -1},
        {"news update", [](Services &s) { return s.admin.saveNews(T("c"), T("cover.jpg"), T("n/1"), T("Т")); }, "PATCH",
         "/api/admin/news/n%2F1", "", R"({"title":"Т","content":"c","cover_url":"cover.jpg"})", true, -1},
        {"news delete", [](Services &s) { return s.admin.deleteNews(T("n1")); }, "DELETE", "/api/admin/news/n1", "", "",
         true, 1},
        {"broadcast", [](Services &s) { return s.admin.adminBroadcast(T("Текст"), T("Заголовок")); }, "POST",
         "/api/admin/broadcast", "", R"({"title":"Заголовок","body":"Текст"})", true, -1},
        {"addons all", [](Services &s) { return s.admin.adminAddonsAll(); }, "GET", "/api/admin/addons/all", "", "", true,
         1},
        {"review no reason", [](Services &s) { return s.admin.adminAddonReview(T("approve"), 5, QString()); }, "POST",
         "/api/admin/addons/5/review", "", R"({"action":"approve"})", true, -1},
        {"review reason", [](Services &s) { return s.admin.adminAddonReview(T("reject"), 5, T("нет")); }, "POST",
         "/api/admin/addons/5/review", "", R"({"action":"reject","reason":"нет"})", true, -1},
        {"addon delete", [](Services &s) { return s.admin.adminAddonDelete(5); }, "DELETE", "/api/admin/addons/5", "", "",
         true, 1},
        {"users", [](Services &s) { return s.admin.adminUsers(); }, "GET", "/api/admin/users", "limit=50&offset=0", "", true,
         1},
        {"ban", [](Services &s) { return s.admin.adminBan(7); }, "POST", "/api/admin/users/7/ban", "", "", true, -1},
        {"unban", [](Services &s) { return s.admin.adminUnban(7); }, "POST", "/api/admin/users/7/unban", "", "", true, -1},
        {"grant", [](Services &s) { return s.admin.adminGrantDeveloper(7); }, "POST", "/api/admin/users/7/grant-developer",
         "", "", true, -1},
        {"revoke dev", [](Services &s) { return s.admin.adminRevokeDeveloper(7); }, "POST",
         "/api/admin/users/7/revoke-developer", "", "", true, -1},
        {"stats", [](Services &s) { return s.admin.stats(); }, "GET", "/api/admin/stats", "", "", true, 1},
        {"store list", [](Services &s) { return s.store.storeList(T("тай мер")); }, "GET", "/api/addons",
         T("limit=50&offset=0&search=тай мер"), "", true, 1},
        {"store list no search", [](Services &s) { return s.store.storeList(QString()); }, "GET", "/api/addons",
         "limit=50&offset=0", "", true, 1},
        {"store my", [](Services &s) { return s.store.storeMyAddons(); }, "GET", "/api/addons/my", "", "", true, 1},
        {"install", [](Services &s) { return s.store.storeInstall(5); }, "POST", "/api/addons/install", "",
         R"({"addon_id":5})", true, -1},
        {"uninstall", [](Services &s) { return s.store.storeUninstall(5); }, "POST", "/api/addons/uninstall", "",
         R"({"addon_id":5})", true, -1},
        {"toggle", [](Services &s) { return s.store.storeToggle(5, false); }, "POST", "/api/addons/toggle", "",
         R"({"addon_id":5,"is_active":false})", true, -1},
        {"dev list", &devList, "GET", "/api/addons/dev/list", "", "", true, 1},
        {"dev save", &devSave, "POST", "/api/addons/dev/save", "",
         R"({"id":null,"name":"Таймер","slug":"timer","version":"1.1","description":"","external_url":"","permissions":["schedule","storage"]})",
         true, -1},
        {"dev submit", &devSubmit, "POST", "/api/addons/dev/5/submit", "", "", true, -1},
    };
    return r;
}

// Joins the pairs in the order received, without escaping them again. The equals sign is added to
// every pair, which exposes a value that was split: "faculty=Факультет А&Б" matches only as one
// pair, because a separate "Б" would come out as "Б=". No query gives an empty string.
QString queryText(const ReceivedRequest &r) {
    QStringList parts;
    for (const auto &[k, v] : r.query)
        parts << k + QLatin1Char('=') + v;
    return parts.join(QLatin1Char('&'));
}

// Takes everything before the first question mark, or the whole text if there is none. A question
// mark inside a value must arrive as %3F; a raw one would shorten the path and fail the
// comparison.
QString rawPathOnly(const ReceivedRequest &r) { return r.rawPath.section(QLatin1Char('?'), 0, 0); }

} // namespace

class TstRemoteServices : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // Declared before the services, so that it is destroyed after them if cleanup has not already
    // released both.
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<Services> m_services;

    QString siteBase() const { return m_server->baseUrl().toString(); }

private slots:
    // A failure here makes Qt Test skip all the test functions, so missing certificates show up as
    // one clear error instead of a connection failure in every row.
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    // The server has to start first, because the client and the site address are both made from
    // its base URL.
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_services = std::make_unique<Services>(repo_test::makeClient(m_certs, m_server->baseUrl()), siteBase());
    }
    // Reverse order of init: the client goes while the server it talks to still exists. Qt Test
    // calls this after a failed row too.
    void cleanup() {
        m_services.reset();
        m_server.reset();
    }

    // The column holds an index and not the Row itself, which spares registering a type that
    // contains a std::function with Qt's meta-type system. The row name becomes the tag in the
    // test report.
    void everyRequestReachesItsFixtureRoute_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << int(i);
    }
    // Runs one row with a normal server and compares the request piece by piece. The checks go
    // from coarse to fine, and the first one that fails ends the row.
    void everyRequestReachesItsFixtureRoute() {
        QFETCH(int, index);
        const Row &row = rows()[std::size_t(index)];
        // Waits until the whole call is over, so the received list is complete when it is read
        // below.
        const Json answer = await(row.call(*m_services));
        QVERIFY(answer.is_object());
        // Exactly one also rules out a repeat or an extra request before the real one. It must
        // hold before first() is used, since that needs a non-empty list.
        QCOMPARE(m_server->received().size(), 1);
        const ReceivedRequest r = m_server->received().first();
        QCOMPARE(r.method, row.method);
        QCOMPARE(rawPathOnly(r), row.rawPath);
        QCOMPARE(queryText(r), row.query);
        // An empty expectation means no bytes at all, not an empty JSON object, and there is then
        // nothing to parse. Rows such as "ban" rely on this.
        if (row.body.isEmpty())
            QVERIFY(r.body.isEmpty());
        else
            QCOMPARE(repo_test::dump(r.jsonBody()), row.body);
        // Compared in both directions: a missing token fails, and so does a token on login or on
        // the public news reads, which must go out without one. Once this has passed, the header
        // can be dereferenced for the rows that expect it.
        QCOMPARE(r.header("authorization").has_value(), row.auth);
        if (row.auth)
            QCOMPARE(*r.header("authorization"), QByteArray("Bearer test-access-token"));
        // The fixture answered, not the stand-in's "not found".
        QVERIFY2(!answer.contains("code"), qPrintable(repo_test::dump(answer)));
    }

    // Takes the GET rows with a known retry value. Those with 0 matter as much as those with 1, as
    // they show that a request is sent once and then given up. POST and PATCH rows are marked -1,
    // and DELETE rows are left out by the method check.
    void aSilentServerIsRetriedOnlyWhereAllowed_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < rows().size(); ++i)
            if (rows()[i].retried >= 0 && rows()[i].method == "GET")
                QTest::newRow(rows()[i].name) << int(i);
    }
    // The script is keyed by the decoded path, while the table keeps the encoded one, hence the
    // conversion: "/api/teachers/%D0%9B%D0%B8/schedule" is registered as
    // "/api/teachers/Ли/schedule". Without it the silent answer would not be registered under the
    // teacher's real name.
    void aSilentServerIsRetriedOnlyWhereAllowed() {
        QFETCH(int, index);
        const Row &row = rows()[std::size_t(index)];
        // Swaps the client made by init for one with a short timeout, before anything has been
        // sent. The server stays the same, so its request count still starts at zero.
        m_services = std::make_unique<Services>(repo_test::makeClient(m_certs, m_server->baseUrl(), kSilentServerTimeout),
                                                siteBase());
        // The first request times out unanswered; a repeat gets the fixture.
        m_server->script(row.method, QUrl::fromPercentEncoding(row.rawPath.toUtf8()), ScriptedAnswer::neverAnswer());
        // The outcome is kept in a flag so that the request count is compared first, whether or
        // not the call threw. Only AppException counts as the expected failure; another type
        // leaves the test function.
        bool failed = false;
        try {
            await(row.call(*m_services));
        } catch (const AppException &) {
            failed = true;
        }
        // With retried 1 the server sees two requests and the call succeeds on the second; with 0
        // it sees one and the timeout reaches the caller. Both facts are needed, since a repeat
        // could be sent and its answer still be lost.
        QCOMPARE(m_server->received().size(), row.retried ? 2 : 1);
        QCOMPARE(failed, !row.retried);
    }

    // Each value holds a character that has a meaning in a URL. Left raw, "x/../../admin/stats"
    // after /api/teachers/ would resolve to /api/admin/stats: the first ".." removes x, the second
    // removes teachers. A percent sign must become %25 so that it does not start an escape, and a
    // blank must become %20, not a plus.
    void pathValuesStayOneSegment_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rawSegment");
        QTest::newRow("dot-dot climb") << T("x/../../admin/stats") << T("x%2F..%2F..%2Fadmin%2Fstats");
        QTest::newRow("query") << T("a?b") << T("a%3Fb");
        QTest::newRow("fragment") << T("a#b") << T("a%23b");
        QTest::newRow("percent") << T("100%") << T("100%25");
        QTest::newRow("blanks and Cyrillic") << T("Ли Ю") << T("%D0%9B%D0%B8%20%D0%AE");
        QTest::newRow("plus and ampersand") << T("a+b&c=d") << T("a%2Bb%26c%3Dd");
    }
    // Uses the name once as the last segment and once in the middle, before /schedule. The calls
    // are awaited one after the other, so received[0] is the card and received[1] the week.
    void pathValuesStayOneSegment() {
        QFETCH(QString, name);
        QFETCH(QString, rawSegment);
        const Json card = await(m_services->teachers.getTeacherInfo(name));
        const Json week = await(m_services->teachers.getTeacherSchedule(name, 0, true));
        // The two keys tell the routes apart: an escaped name that changed the path would have
        // been answered by something other than the card or the week.
        QVERIFY(card.contains("teacher"));
        QVERIFY(week.contains("schedule"));
        const auto received = m_server->received();
        QCOMPARE(received.size(), 2);
        // Compares the text as sent, which decoding on the server side cannot mask. The parameter
        // checks further down then confirm that it decodes back to the original name.
        QCOMPARE(received[0].rawPath, QStringLiteral("/api/teachers/") + rawSegment);
        QCOMPARE(received[1].rawPath, QStringLiteral("/api/teachers/") + rawSegment + QStringLiteral("/schedule?offset=0"));
        // The route saw the whole name as its one parameter, and no query came from it.
        QCOMPARE(received[0].param(QStringLiteral("name")), name);
        QCOMPARE(received[1].param(QStringLiteral("name")), name);
        QCOMPARE(queryText(received[0]), QString());
        QCOMPARE(queryText(received[1]), QStringLiteral("offset=0"));
    }

    // These values cannot be made into a segment by escaping. An empty one leaves /api/teachers/
    // with nothing after it, and dots are unreserved characters that URL handling treats as path
    // steps, even when written as %2E. So they are refused instead.
    void valuesWithoutASafeSegmentSendNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << T(".");
        QTest::newRow("dot-dot") << T("..");
    }
    // Covers a name at the end of a path, one in the middle, and a DELETE, where a shifted path
    // would do the most harm. The exception may come from the call or from the await, as both are
    // inside the macro's expression.
    void valuesWithoutASafeSegmentSendNothing() {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(InvalidPathSegmentError, await(m_services->teachers.getTeacherInfo(name)));
        QVERIFY_THROWS_EXCEPTION(InvalidPathSegmentError, await(m_services->teachers.getTeacherSchedule(name, 0, false)));
        QVERIFY_THROWS_EXCEPTION(InvalidPathSegmentError, await(m_services->admin.deleteNews(name)));
        // Shows that the refusal comes before any network traffic, not from an answer of the
        // server.
        QCOMPARE(m_server->received().size(), 0);
    }

    // A channel outside the allowed characters is replaced as a whole by "stable"; it is neither
    // escaped nor trimmed. Inserted as it stands, x" || channel="beta would turn the filter into
    // platform="Windows" && channel="x" || channel="beta", which also matches beta releases. The
    // Cyrillic row shows that letters outside ASCII are refused too.
    void releaseFilterChannel_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("filter");
        QTest::newRow("stable") << T("stable") << T(R"(platform="Windows" && channel="stable")");
        QTest::newRow("allowed characters") << T("beta-1.2_x") << T(R"(platform="Windows" && channel="beta-1.2_x")");
        QTest::newRow("quote rewrites") << T(R"(x" || channel="beta)") << T(R"(platform="Windows" && channel="stable")");
        QTest::newRow("extra term") << T("beta&&id!=") << T(R"(platform="Windows" && channel="stable")");
        QTest::newRow("blank") << T("be ta") << T(R"(platform="Windows" && channel="stable")");
        QTest::newRow("Cyrillic") << T("бета") << T(R"(platform="Windows" && channel="stable")");
        QTest::newRow("empty") << QString() << T(R"(platform="Windows" && channel="stable")");
    }
    void releaseFilterChannel() {
        QFETCH(QString, channel);
        QFETCH(QString, filter);
        // This service is built from an address and the CA certificate, not from the shared
        // client, so the tests of releases create their own.
        UpdateApiServiceImpl update(m_server->baseUrl(), m_certs.ca());
        const Json answer = await(update.getLatestRelease(channel, QStringLiteral("Windows")));
        QCOMPARE(answer["items"].size(), 1u);
        QCOMPARE(m_server->received().size(), 1);
        const ReceivedRequest r = m_server->received().first();
        QCOMPARE(r.path, QStringLiteral("/api/collections/releases/records"));
        // The whole query is compared, including its order. The && inside the filter must arrive
        // within one value; a split there would add equals signs to the joined text.
        QCOMPARE(queryText(r), QStringLiteral("filter=") + filter + QStringLiteral("&sort=-created&perPage=1"));
        // Release lookups work without a session, so no token may be attached.
        QVERIFY(!r.header("authorization"));
    }

    // Two answers that are no release list must end in different errors: valid JSON of the wrong
    // type, and a gateway's HTML page. Neither may pass as "no release found".
    void releaseAnswerMustBeAnObject() {
        UpdateApiServiceImpl update(m_server->baseUrl(), m_certs.ca());
        m_server->script("GET", "/api/collections/releases/records", ScriptedAnswer::text(200, "[]", "application/json"));
        // The body parses and the status is 200, so only the check for an object at the top level
        // can reject it.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, await(update.getLatestRelease(T("stable"), T("Windows"))));
        m_server->script("GET", "/api/collections/releases/records", ScriptedAnswer::html(502, "<html>bad gateway</html>"));
        // Written out as try and catch because the cause inside the exception is examined, not
        // just its type. QFAIL returns from the function if nothing is thrown.
        try {
            await(update.getLatestRelease(T("stable"), T("Windows")));
            QFAIL("an HTML page was taken for a release list");
        } catch (const TransportError &e) {
            // The outer type says only that the transport failed; the cause keeps the reason, that
            // HTML came back where JSON was expected.
            QVERIFY(exceptionIs<ServerHtmlException>(e.cause()));
        }
    }
};

// Makes a main with a QCoreApplication, which gives the network code its event loop without
// needing a display. The .moc include after it is required because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(TstRemoteServices)
#include "tst_remote_services.moc"
