// The admin repository against the stand-in over HTTPS: what each operation sends and reads, the
// offline answers that send nothing, an add-on id that is not a decimal number refused before
// anything is sent, the server's own message kept, and the teacher editing that always fails.
#include <QtTest>

#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/addon_id.h"
#include "data/repositories/admin_repository_impl.h"
#include "repo_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;

namespace {

// Decodes as UTF-8, so the Cyrillic literals below become the same QStrings that the repository's
// messages are compared with.
QString T(const char *s) { return QString::fromUtf8(s); }

using Op = std::function<QCoro::Task<Result<Unit>>(AdminRepositoryImpl &)>;

// A save or an action reduced to success or its failure, for the tables below.
template <typename T> QCoro::Task<Result<Unit>> asUnit(QCoro::Task<Result<T>> task) {
    const Result<T> r = co_await std::move(task);
    // The failure is passed on unchanged, so the callers can still compare its message with the
    // exact text they expect.
    if (r.isLeft())
        co_return Left(r.leftValue());
    // The loaded value is dropped here. Tests going through this helper show that a call succeeded
    // or failed, not what was parsed; the values are checked in readsTheFixtures.
    co_return Right(unit);
}

// One row of the table shared by the online and offline tests. Rows are filled by position, so the
// order of the fields must match the initialisers in operations().
struct Operation {
    const char *name;
    Op run;
    QByteArray method;
    QString path;
    // An empty value skips the body comparison in sendsEachRequest; it does not demand that the
    // request had no body.
    QString body; // "" for none
    QString offline;
};

// Builds a new list on every call, always in the same order. That lets the test data carry a plain
// index instead of an Operation, which holds a std::function and would need registering as a
// metatype.
QList<Operation> operations() {
    // Several rows pin a choice made from the arguments. Add-on "007" goes out as /addons/7, so
    // the id is sent as a number and not as typed. A null reason or an absent cover leaves its key
    // out of the JSON. saveNews with no id is a POST to /news, while id "n1" makes it a PATCH to
    // /news/n1.
    return {
        {"stats", [](AdminRepositoryImpl &r) { return asUnit(r.getStats()); }, "GET", "/api/admin/stats", "",
         T("Нет подключения к интернету для загрузки статистики")},
        {"users", [](AdminRepositoryImpl &r) { return asUnit(r.getUsers()); }, "GET", "/api/admin/users", "",
         T("Нет подключения к интернету для загрузки списка пользователей")},
        {"ban", [](AdminRepositoryImpl &r) { return r.banUser(42); }, "POST", "/api/admin/users/42/ban", "",
         T("Нет подключения к интернету для блокировки пользователя")},
        {"unban", [](AdminRepositoryImpl &r) { return r.unbanUser(42); }, "POST", "/api/admin/users/42/unban", "",
         T("Нет подключения к интернету для разблокировки пользователя")},
        {"grant", [](AdminRepositoryImpl &r) { return r.grantDeveloper(3); }, "POST", "/api/admin/users/3/grant-developer",
         "", T("Нет подключения к интернету для выдачи роли разработчика")},
        {"revoke", [](AdminRepositoryImpl &r) { return r.revokeDeveloper(3); }, "POST",
         "/api/admin/users/3/revoke-developer", "", T("Нет подключения к интернету для отзыва роли разработчика")},
        {"addons", [](AdminRepositoryImpl &r) { return asUnit(r.getAddons()); }, "GET", "/api/admin/addons/all", "",
         T("Нет подключения к интернету для загрузки списка расширений")},
        {"approve", [](AdminRepositoryImpl &r) { return r.reviewAddon(T("6"), T("approve"), QString()); }, "POST",
         "/api/admin/addons/6/review", R"({"action":"approve"})", T("Нет подключения к интернету для модерации расширения")},
        {"reject with reason", [](AdminRepositoryImpl &r) { return r.reviewAddon(T("6"), T("reject"), T("Спам")); }, "POST",
         "/api/admin/addons/6/review", R"({"action":"reject","reason":"Спам"})",
         T("Нет подключения к интернету для модерации расширения")},
        {"delete addon", [](AdminRepositoryImpl &r) { return r.deleteAddon(T("007")); }, "DELETE", "/api/admin/addons/7", "",
         T("Нет подключения к интернету для удаления расширения")},
        {"broadcast", [](AdminRepositoryImpl &r) { return r.broadcast(T("Заголовок"), T("Текст")); }, "POST",
         "/api/admin/broadcast", R"({"title":"Заголовок","body":"Текст"})",
         T("Нет подключения к интернету для отправки уведомлений")},
        {"news list", [](AdminRepositoryImpl &r) { return asUnit(r.getAdminNews()); }, "GET", "/api/admin/news", "",
         T("Нет подключения к интернету для загрузки списка новостей")},
        {"create news",
         [](AdminRepositoryImpl &r) { return asUnit(r.saveNews(std::nullopt, T("Т"), T("<p>x</p>"), std::nullopt)); },
         "POST", "/api/admin/news", R"({"title":"Т","content":"<p>x</p>"})",
         T("Нет подключения к интернету для сохранения новости")},
        {"change news",
         [](AdminRepositoryImpl &r) { return asUnit(r.saveNews(T("n1"), T("Т"), T("c"), T("https://x/c.png"))); }, "PATCH",
         "/api/admin/news/n1", R"({"title":"Т","content":"c","cover_url":"https://x/c.png"})",
         T("Нет подключения к интернету для сохранения новости")},
        {"delete news", [](AdminRepositoryImpl &r) { return r.deleteNews(T("n1")); }, "DELETE", "/api/admin/news/n1", "",
         T("Нет подключения к интернету для удаления новости")},
        {"teachers", [](AdminRepositoryImpl &r) { return asUnit(r.getTeachers()); }, "GET", "/api/teachers", "",
         T("Нет подключения к интернету для загрузки списка преподавателей")},
    };
}

} // namespace

class TstAdminRepository : public QObject {
    Q_OBJECT
    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> m_server;
    // Shared with the repository, so a test can flip online or read asked after the repository has
    // been built.
    std::shared_ptr<repo_test::SwitchableNetworkInfo> m_net;
    std::unique_ptr<AdminRepositoryImpl> m_repo;

    // Covers the requests since init() started this server, so the counts in one data row are not
    // affected by earlier rows.
    QList<ReceivedRequest> sent() const { return m_server->received(); }

private slots:
    // A failure here makes Qt Test skip the remaining tests, so init() does not go on to start a
    // server with unusable certificates.
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    // Qt Test runs this before every data row, not once per test function, so scripted answers and
    // the online switch do not leak from row to row.
    void init() {
        // The server has to come first: its base URL is needed for both the client and the
        // addresses below.
        m_server = pylo::test::startStandin(m_certs);
        m_net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl());
        ServerAddresses addresses{m_server->baseUrl().toString(), m_server->baseUrl().toString(), {}};
        m_repo = std::make_unique<AdminRepositoryImpl>(std::make_shared<AdminApiServiceImpl>(client, addresses.siteBase),
                                                       std::make_shared<TeacherApiServiceImpl>(client), m_net, addresses);
    }
    void cleanup() {
        // The repository goes before the server its requests are sent to. m_net needs no reset, as
        // the next init() replaces it.
        m_repo.reset();
        m_server.reset();
    }

    // Also supplies the rows of offlineSendsNothing, so an operation added to the table is tested
    // both ways.
    void sendsEachRequest_data() {
        QTest::addColumn<int>("index");
        const auto ops = operations();
        for (int i = 0; i < ops.size(); ++i)
            QTest::newRow(ops[i].name) << i;
    }
    void sendsEachRequest() {
        QFETCH(int, index);
        // Copied, not bound by reference: the list is a temporary that is gone at the end of this
        // statement, and the lambda would go with it.
        const Operation op = operations()[index];
        const Result<Unit> r = await(op.run(*m_repo));
        // The condition keeps leftValue() from being called on a success if the message is
        // evaluated even though the check passes.
        QVERIFY2(r.isRight(), qPrintable(r.isLeft() ? r.leftValue().message() : QString()));
        const QList<ReceivedRequest> requests = sent();
        // QCOMPARE leaves the function when it fails, so first() below is not reached with an
        // empty list. It also catches an operation sent twice.
        QCOMPARE(requests.size(), 1);
        const ReceivedRequest &req = requests.first();
        QCOMPARE(req.method, op.method);
        QCOMPARE(req.path, op.path);
        // A missing header becomes an empty value and fails the comparison, instead of reading an
        // empty optional.
        QCOMPARE(req.header("authorization").value_or(""), QByteArray("Bearer test-access-token"));
        // Compared as text, not as parsed JSON, so key order and spacing count: "action" has to
        // come before "reason".
        if (!op.body.isEmpty())
            QCOMPARE(QString::fromUtf8(req.body), op.body);
    }

    void offlineSendsNothing_data() { sendsEachRequest_data(); }
    void offlineSendsNothing() {
        QFETCH(int, index);
        // Switched after the repository was built, so this passes only if the connection state is
        // looked up at the time of the call.
        m_net->online = false;
        const Operation op = operations()[index];
        const Result<Unit> r = await(op.run(*m_repo));
        QVERIFY(r.isLeft());
        QCOMPARE(r.leftValue(), NetworkFailure(op.offline));
        QCOMPARE(sent().size(), 0);
    }

    // Sent as 0 these would moderate or delete whatever add-on 0 is.
    void addonIdsThatAreNotNumbersAreRefused_data() {
        // Each id covers a way a lenient parser could accept it: trailing letters, a sign, a
        // leading space, an exponent, a full-width digit, and twenty nines, which overflow 64
        // bits. "00" is refused because its value is zero; leading zeros alone are fine, as "007"
        // in operations() shows.
        QTest::addColumn<QString>("id");
        // "0" is no add-on either: the store and the cabinet refuse it the same way.
        for (const char *id : {"", "0", "00", "abc", "5a", "-1", " 5", "1e3", "+5", "５", "99999999999999999999"})
            QTest::newRow(id[0] ? id : "empty") << T(id);
    }
    void addonIdsThatAreNotNumbersAreRefused() {
        QFETCH(QString, id);
        // Both calls finish before the loop body starts, so the request count below covers the
        // review and the deletion together.
        for (const auto &r : {await(m_repo->reviewAddon(id, T("approve"), QString())), await(m_repo->deleteAddon(id))}) {
            QVERIFY(r.isLeft());
            QCOMPARE(r.leftValue().message(), addon_id::refused().message());
        }
        QCOMPARE(sent().size(), 0);
        // The id is checked before the connection is, so a bad id gets the same refusal online and
        // offline.
        QCOMPARE(m_net->asked, 0);
    }

    void readsTheFixtures() {
        const AdminStats stats = await(m_repo->getStats()).rightValue();
        QCOMPARE(stats.users, 10);
        QCOMPARE(stats.pushSubs, 0);
        QCOMPARE(stats.lastUpdate, T("2024-09-01 10:00"));

        const QList<User> users = await(m_repo->getUsers()).rightValue();
        // Each size is compared before indexing, so a shorter list ends the test here instead of
        // being read past its end.
        QCOMPARE(users.size(), 4);
        QCOMPARE(users[2].isBanned, true);
        // A missing surname stays absent and does not turn into an empty string.
        QCOMPARE(users[2].lastname, std::nullopt);
        QVERIFY(!users[0].moodleUsername);
        // Markup in a name comes through exactly as sent, neither stripped nor escaped, so
        // whatever displays it receives raw text.
        QCOMPARE(users[3].lastname, T("<b>Жирный</b>"));

        const QList<Addon> addons = await(m_repo->getAddons()).rightValue();
        QCOMPARE(addons.size(), 6);
        QCOMPARE(addons[2].id, T("7"));
        QCOMPARE(addons[3].version, T("0.0.1"));
        QCOMPARE(addons[4].version, T("1.0"));
        QCOMPARE(addons[4].status, std::nullopt);

        const QList<NewsItem> news = await(m_repo->getAdminNews()).rightValue();
        QCOMPARE(news.size(), 3);
        QCOMPARE(news[0].previewText, T("Занятия начинаются 2 сентября."));
        QCOMPARE(news[2].publishedAt, std::nullopt);

        QCOMPARE(await(m_repo->getTeachers()).rightValue().size(), 3);
    }

    void answerShapes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("seen");
        // Counters are read without a "stats" wrapper too. 12.7 is cut to 12, the absent session
        // counter becomes 0 and news_published gives 3, hence "12/0/3".
        QTest::newRow("stats at the top level") << "/api/admin/stats"
                                                << R"({"users": 12.7, "news_published": 3})"
                                                << "12/0/3";
        QTest::newRow("stats missing") << "/api/admin/stats"
                                       << R"({})"
                                       << "0/0/0";
        QTest::newRow("news under news") << "/api/admin/news"
                                         << R"({"news": [{"id": "a", "title": "x"}]})"
                                         << "1";
        QTest::newRow("news under neither") << "/api/admin/news"
                                            << R"({"total": 0})"
                                            << "0";
        QTest::newRow("users absent") << "/api/admin/users"
                                      << R"({})"
                                      << "0";
        // A null list counts as empty, like an absent one. A value of another type is an error, as
        // "users not a list" shows further down.
        QTest::newRow("addons absent") << "/api/admin/addons/all"
                                       << R"({"addons": null})"
                                       << "0";
    }
    void answerShapes() {
        QFETCH(QString, path);
        QFETCH(QString, answer);
        QFETCH(QString, seen);
        m_server->script("GET", path, ScriptedAnswer::json(200, Json::parse(answer.toStdString())));
        QString got;
        // The path's ending picks the operation, and add-ons take the final branch, so a row with
        // a new path needs its own branch here.
        if (path.endsWith(QLatin1String("stats"))) {
            const AdminStats s = await(m_repo->getStats()).rightValue();
            got = QStringLiteral("%1/%2/%3").arg(s.users).arg(s.activeSessions).arg(s.newsPublished);
        } else if (path.endsWith(QLatin1String("news"))) {
            got = QString::number(await(m_repo->getAdminNews()).rightValue().size());
        } else if (path.endsWith(QLatin1String("users"))) {
            got = QString::number(await(m_repo->getUsers()).rightValue().size());
        } else {
            got = QString::number(await(m_repo->getAddons()).rightValue().size());
        }
        QCOMPARE(got, seen);
    }

    // Mistyped records fail the list with the operation's text, never the program.
    void mistypedRecordsFailWithTheirText_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        // Only the beginning of the expected message; the check below leaves room for further
        // detail after it.
        QTest::addColumn<QString>("text");
        QTest::newRow("user without isAdmin") << "/api/admin/users"
                                              << R"({"users": [{"id": 1, "name": "x"}]})"
                                              << "Ошибка загрузки пользователей";
        QTest::newRow("users not a list") << "/api/admin/users"
                                          << R"({"users": "all"})"
                                          << "Ошибка загрузки пользователей";
        QTest::newRow("add-on name a number") << "/api/admin/addons/all"
                                              << R"({"addons": [{"id": 1, "name": 5}]})"
                                              << "Ошибка загрузки списка расширений";
        QTest::newRow("news title a number") << "/api/admin/news"
                                             << R"({"items": [{"id": "a", "title": 5}]})"
                                             << "Ошибка загрузки списка новостей";
        // The counters sit under "stats" here, unlike in answerShapes. A fractional number is
        // accepted there, but text in place of a number fails the whole answer.
        QTest::newRow("stats counter a text") << "/api/admin/stats"
                                              << R"({"stats": {"users": "many"}})"
                                              << "Ошибка загрузки статистики";
    }
    void mistypedRecordsFailWithTheirText() {
        QFETCH(QString, path);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        m_server->script("GET", path, ScriptedAnswer::json(200, Json::parse(answer.toStdString())));
        // Starts as a success, so the isLeft() check can pass only through a result that one of
        // the branches assigned.
        Result<Unit> r = Right(unit);
        if (path.endsWith(QLatin1String("users")))
            r = await(asUnit(m_repo->getUsers()));
        else if (path.endsWith(QLatin1String("all")))
            r = await(asUnit(m_repo->getAddons()));
        else if (path.endsWith(QLatin1String("news")))
            r = await(asUnit(m_repo->getAdminNews()));
        else
            r = await(asUnit(m_repo->getStats()));
        QVERIFY(r.isLeft());
        QVERIFY2(r.leftValue().message().startsWith(text), qPrintable(r.leftValue().message()));
    }

    void serverMessageSurvives() {
        // The answer carries both a readable text and a code; the test requires the text to be
        // what the caller gets.
        m_server->script(
            "POST", "/api/admin/users/1/ban",
            ScriptedAnswer::json(403, Json{{"error", "Нельзя забанить администратора"}, {"code", "FORBIDDEN"}}));
        const auto r = await(m_repo->banUser(1));
        QVERIFY(r.isLeft());
        QCOMPARE(r.leftValue().message(), T("Нельзя забанить администратора"));
    }

    // The network layer already said what went wrong; its words reach the panel.
    void unreachableServerGivesAClearMessage() {
        auto client = repo_test::makeClient(m_certs, repo_test::deadAddress());
        // Uses m_net, which is still online, so the offline check lets the call through and the
        // connection itself has to fail. That is why the expected text differs from the offline
        // one for broadcast.
        AdminRepositoryImpl dead(std::make_shared<AdminApiServiceImpl>(client, QString()),
                                 std::make_shared<TeacherApiServiceImpl>(client), m_net);
        const auto r = await(dead.broadcast(T("a"), T("b")));
        QVERIFY(r.isLeft());
        QCOMPARE(r.leftValue().message(), T("Нет сетевого подключения или сервер недоступен"));
    }

    void createdNewsIdIsAnswered_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("id");
        QTest::newRow("top-level id") << R"({"id": "n9"})"
                                      << "n9";
        // A numeric id is turned into text, 12 becoming "12", because news ids are handled as
        // strings.
        QTest::newRow("numeric id") << R"({"id": 12})"
                                    << "12";
        QTest::newRow("wrapped") << R"({"news": {"id": "n10"}})"
                                 << "n10";
        // The save still counts as a success when the answer names no id.
        QTest::newRow("none") << R"({"success": true})"
                              << "";
    }
    void createdNewsIdIsAnswered() {
        QFETCH(QString, answer);
        QFETCH(QString, id);
        // Only the POST is scripted. The change at the end of the test goes out as a PATCH, so
        // this answer does not apply to it.
        m_server->script("POST", "/api/admin/news", ScriptedAnswer::json(200, Json::parse(answer.toStdString())));
        const auto r = await(m_repo->saveNews(std::nullopt, T("Т"), T("c"), std::nullopt));
        // An absent id and an empty one both compare as "", so the "none" row accepts either.
        QCOMPARE(r.rightValue().value_or(QString()), id);
        // A change answers the id it was given when the server names none.
        QCOMPARE(await(m_repo->saveNews(T("n1"), T("Т"), T("c"), std::nullopt)).rightValue(),
                 std::optional<QString>(T("n1")));
    }

    void teacherEditingAlwaysFailsWithoutARequest() {
        // Run both ways to show that the failure does not depend on the connection: offline it is
        // still this ServerFailure, not a NetworkFailure.
        for (bool online : {true, false}) {
            m_net->online = online;
            const auto set = await(m_repo->setTeacher(TeacherInfo{}));
            QCOMPARE(set.leftValue(), ServerFailure(AdminRepositoryImpl::kTeacherEditGone));
            const auto del = await(m_repo->deleteTeacher(T("Иванов И.И.")));
            QCOMPARE(del.leftValue(), ServerFailure(AdminRepositoryImpl::kTeacherDeleteGone));
        }
        // Checked after the loop, so it covers all four calls, including the two made while
        // online.
        QCOMPARE(sent().size(), 0);
    }
};

// Creates a QCoreApplication, which gives the network code an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TstAdminRepository)
#include "tst_admin_repository.moc"
