// The settings repository against a stand-in that keeps a real key-value store, over HTTPS, with a
// real per-user database: the server is the authority while reachable, the local mirror answers
// otherwise, and a change that has not reached the server is kept, sent later and never
// overwritten by the server's older value.
#include <QtTest>

#include <QTemporaryDir>

#include "data/datasources/local/app_database.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/repositories/settings_repository_impl.h"
#include "domain/usecases/storage_use_cases.h"
#include "file_size_limit.h"
#include "log_capture.h"
#include "raw_sqlite.h"
#include "repo_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::spinUntil;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
} // namespace

class TstSettingsRepository : public QObject {
    Q_OBJECT

    pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir dir;
    int n = 0;
    std::unique_ptr<StandinServer> server;
    // What the server's storage holds (values are JSON: texts, numbers, null).
    repo_test::StorageRoutes routes;
    Json &stored = routes.stored;
    bool &writesFail = routes.writesFail;
    std::shared_ptr<repo_test::CountingStorage> storage;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> net;
    std::unique_ptr<SettingsRepositoryImpl> repo;

    void serveStorage() {
        routes = repo_test::StorageRoutes{};
        routes.attach(*server);
    }
    std::unique_ptr<SettingsRepositoryImpl> makeRepo(std::shared_ptr<LocalStorageContract> s) {
        auto client = repo_test::makeClient(certs, server->baseUrl());
        return std::make_unique<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                        std::make_shared<AuthApiServiceImpl>(client), s, net);
    }
    std::optional<QString> local(const QString &key) { return await(storage->real->getSetting(key)); }
    QString server_(const char *key) const {
        return stored.contains(key) ? QString::fromStdString(stored[key].dump()) : QStringLiteral("<none>");
    }

private slots:
    void initTestCase() {
        QVERIFY(certs.isValid());
        QVERIFY(dir.isValid());
    }
    void init() {
        server = pylo::test::startStandin(certs);
        serveStorage();
        storage = std::make_shared<repo_test::CountingStorage>(dir.filePath(QString::number(++n)));
        storage->initDatabase(QStringLiteral("7"));
        net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        repo = makeRepo(storage);
    }
    void cleanup() {
        repo.reset();
        await(storage->closeDatabase());
        storage.reset();
        server.reset();
    }

    void onlineReadsMirrorTheServer_data() {
        QTest::addColumn<QByteArray>("serverValue"); // JSON, or "" for no value at all
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QByteArray(R"("ИС-21")") << T("ИС-21");
        QTest::newRow("no value") << QByteArray() << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
    }
    void onlineReadsMirrorTheServer() {
        QFETCH(QByteArray, serverValue);
        QFETCH(QString, expected);
        await(storage->real->setSetting(T("group_name"), T("старое")));
        if (!serverValue.isEmpty())
            stored["group_name"] = Json::parse(serverValue.toStdString());
        const auto value = await(repo->getSetting(T("group_name")));
        QCOMPARE(value.rightValue(), std::optional<QString>(expected));
        QCOMPARE(local(T("group_name")), std::optional<QString>(expected));
        QCOMPARE(server->received().last().jsonBody(), (Json{{"key", "group_name"}}));
    }

    void batchReadsTakeOnlyWhatTheServerHolds() {
        stored["work_mode"] = "student";
        stored["group_name"] = 5;
        stored["faculty_name"] = nullptr;
        await(storage->real->setSetting(T("favorite_groups"), T("ИС-21,ИС-22")));
        StorageGetMultipleUseCase getMany(std::shared_ptr<SettingsRepository>(repo.get(), [](SettingsRepository *) {}));
        const QStringList keys{T("work_mode"),    T("faculty_name"),    T("group_name"),
                               T("teacher_name"), T("favorite_groups"), T("favorite_teachers")};
        const auto result = await(getMany.call(keys));
        QCOMPARE(result.rightValue(),
                 (SettingsMap{{T("work_mode"), T("student")}, {T("faculty_name"), QString()}, {T("group_name"), T("5")}}));
        QCOMPARE(server->received().last().jsonBody(),
                 (Json{{"keys", Json::array({"work_mode", "faculty_name", "group_name", "teacher_name", "favorite_groups",
                                             "favorite_teachers"})}}));
        QCOMPARE(local(T("group_name")), T("5"));
        QCOMPARE(local(T("favorite_groups")), T("ИС-21,ИС-22")); // not returned: untouched

        net->online = false;
        const auto offline = await(repo->getSettings(keys));
        QCOMPARE(offline.rightValue(), (SettingsMap{{T("work_mode"), T("student")},
                                                    {T("faculty_name"), QString()},
                                                    {T("group_name"), T("5")},
                                                    {T("favorite_groups"), T("ИС-21,ИС-22")}}));
    }

    void aFailedServerReadFallsBackToTheMirror() {
        await(storage->real->setSetting(T("work_mode"), T("teacher")));
        server->script("POST", "/api/storage/get", ScriptedAnswer::html(502, "<html>bad gateway</html>"), 2);
        pylo::test::LogCapture log;
        QCOMPARE(await(repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QVERIFY(log.contains(T("SettingsRepository: Remote fetch failed for key: work_mode. Falling back to local cache.")));
        QCOMPARE(await(repo->getSettings({T("work_mode")})).rightValue(), (SettingsMap{{T("work_mode"), T("teacher")}}));
        QVERIFY(log.contains(T("SettingsRepository: Remote batch fetch failed. Falling back to local cache.")));
        // A storage answer of the wrong shape is a failed read, not a crash.
        server->script("POST", "/api/storage/get", ScriptedAnswer::json(200, {{"key", 5}}));
        QCOMPARE(await(repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
    }

    // The fault this repository mends: a work mode saved while the server could not take it is
    // neither reported as saved and then reverted, nor lost.
    void aChangeTheServerDidNotTakeIsKeptAndSentLater_data() {
        QTest::addColumn<bool>("offline"); // else online with failing server writes
        QTest::newRow("saved offline") << true;
        QTest::newRow("server write failed") << false;
    }
    void aChangeTheServerDidNotTakeIsKeptAndSentLater() {
        QFETCH(bool, offline);
        stored["work_mode"] = "student";
        stored["teacher_name"] = "Иванов И.И.";
        net->online = !offline;
        writesFail = !offline;
        StorageSetUseCase set(std::shared_ptr<SettingsRepository>(repo.get(), [](SettingsRepository *) {}));
        StorageDeleteUseCase del(std::shared_ptr<SettingsRepository>(repo.get(), [](SettingsRepository *) {}));
        pylo::test::LogCapture log;
        QVERIFY(await(set.call(T("work_mode"), T("teacher"))).isRight());
        QVERIFY(await(del.call(T("teacher_name"))).isRight());
        QCOMPARE(local(T("work_mode")), T("teacher"));
        QCOMPARE(local(T("teacher_name")), std::nullopt);
        QCOMPARE(server_("work_mode"), T(R"("student")"));
        if (offline)
            QCOMPARE(server->received().size(), 0); // offline: nothing was sent
        else
            QVERIFY(log.contains(T("SettingsRepository: Failed to save setting remote for key: work_mode.")));

        // Online again while the server still refuses writes: reads keep the local change.
        net->online = true;
        writesFail = true;
        QCOMPARE(await(repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QCOMPARE(await(repo->getSetting(T("teacher_name"))).rightValue(), std::nullopt);
        QCOMPARE(await(repo->getSettings({T("work_mode"), T("teacher_name")})).rightValue(),
                 (SettingsMap{{T("work_mode"), T("teacher")}}));
        QCOMPARE(local(T("work_mode")), T("teacher"));

        // The server takes writes again: the next read sends the changes first.
        writesFail = false;
        QCOMPARE(await(repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QCOMPARE(server_("work_mode"), T(R"("teacher")"));
        QCOMPARE(server_("teacher_name"), T("<none>"));
        QCOMPARE(local(SettingsRepositoryImpl::kPendingKey), std::nullopt);
        // From here on the server is the authority again.
        stored["work_mode"] = "student";
        QCOMPARE(await(repo->getSetting(T("work_mode"))).rightValue(), T("student"));
        QCOMPARE(local(T("work_mode")), T("student"));
    }

    void reconnectingSendsWhatWaits() {
        net->online = false;
        QVERIFY(await(repo->setSetting(T("favorite_teachers"), T("Иванов И.И.,Ли Ю."))).isRight());
        QCOMPARE(server->received().size(), 0);
        net->set(true);
        QVERIFY(spinUntil([&] { return server_("favorite_teachers") == T(R"("Иванов И.И.,Ли Ю.")"); }));
        QVERIFY(spinUntil([&] { return !local(SettingsRepositoryImpl::kPendingKey).has_value(); }));
    }

    // A server that takes its time with a pending change must not hold up reads: the schedule
    // needs the work mode at once. What waits keeps its mark and goes out later.
    void aSlowServerHoldsUpNoRead() {
        net->online = false;
        QVERIFY(await(repo->setSetting(T("favorite_groups"), T("ИС-21"))).isRight());
        stored["work_mode"] = "teacher";
        server->script("POST", "/api/storage/set", ScriptedAnswer::neverAnswer());
        net->online = true;
        auto flushing = repo->flushPending();
        QVERIFY(spinUntil([&] { return server->count("POST", "/api/storage/set") == 1; }));

        QCOMPARE(await(repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QCOMPARE(await(repo->getSettings({T("work_mode"), T("favorite_groups")})).rightValue(),
                 (SettingsMap{{T("work_mode"), T("teacher")}, {T("favorite_groups"), T("ИС-21")}}));
        QCOMPARE(await(repo->getSetting(T("favorite_groups"))).rightValue(), T("ИС-21"));
        QVERIFY(await(repo->setSetting(T("group_name"), T("ИС-22"))).isRight());
        QVERIFY2(!flushing.isReady(), "a read or write waited for the held change");

        // The held request ends; whatever did not get through is sent by the next flush.
        server->closeConnections();
        QVERIFY(spinUntil([&] { return flushing.isReady(); }));
        await(repo->flushPending());
        QCOMPARE(server_("favorite_groups"), T(R"("ИС-21")"));
        QCOMPARE(server_("group_name"), T(R"("ИС-22")"));
        QCOMPARE(local(SettingsRepositoryImpl::kPendingKey), std::nullopt);
    }

    // A read whose answer is still on its way when the key is changed here does not write the
    // server's older value over the change (the work mode page saves a faculty while the
    // schedule reads it).
    void aReadDoesNotUndoAChangeMadeWhileItWaited() {
        server->script("POST", "/api/storage/get",
                       ScriptedAnswer::json(200, Json{{"key", "faculty_name"}, {"value", nullptr}})
                           .after(std::chrono::milliseconds(300)));
        server->script("POST", "/api/storage/get",
                       ScriptedAnswer::json(200, Json{{"faculty_name", nullptr}, {"group_name", nullptr}})
                           .after(std::chrono::milliseconds(300)));
        auto one = repo->getSetting(T("faculty_name"));
        auto many = repo->getSettings({T("faculty_name"), T("group_name")});
        QVERIFY(spinUntil([&] { return server->count("POST", "/api/storage/get") == 2; }));
        QVERIFY(await(repo->setSetting(T("faculty_name"), T("ФИТ"))).isRight());
        QCOMPARE(server_("faculty_name"), T(R"("ФИТ")"));
        QCOMPARE(await(std::move(one)).rightValue(), std::optional<QString>(T("ФИТ")));
        const SettingsMap both = await(std::move(many)).rightValue();
        QVERIFY(both.contains({T("faculty_name"), T("ФИТ")}));
        QCOMPARE(local(T("faculty_name")), std::optional<QString>(T("ФИТ")));
    }

    // A read that looks at the pending marks while a change of its key is still on its way to
    // its mark (the work mode page saves the group as the schedule reads it) must not write the
    // server's older answer over the change when it comes back after the change was stored.
    void aReadDoesNotUndoAChangeOnItsWayToItsMark() {
        server->script("POST", "/api/storage/get",
                       ScriptedAnswer::json(200, Json{{"key", "group_name"}, {"value", nullptr}})
                           .after(std::chrono::milliseconds(300)));
        storage->gatedKey = T("group_name");
        storage->writeGate.emplace();
        auto change = repo->setSetting(T("group_name"), T("ИС-22"));
        auto read = repo->getSetting(T("group_name"));
        // The read has asked the server, or answered without it; either answer may be the one
        // before the change or the change's own, but it leaves the change in place.
        QVERIFY(spinUntil([&] { return read.isReady() || server->count("POST", "/api/storage/get") == 1; }));
        storage->writeGate->complete();
        QVERIFY(await(std::move(change)).isRight());
        QVERIFY(await(std::move(read)).isRight());
        QCOMPARE(local(T("group_name")), std::optional<QString>(T("ИС-22")));
        QCOMPARE(server_("group_name"), T(R"("ИС-22")"));
    }

    void onlineWritesReachTheServerAtOnce() {
        QVERIFY(await(repo->setSetting(T("group_name"), T("ИС-21"))).isRight());
        QCOMPARE(server_("group_name"), T(R"("ИС-21")"));
        QVERIFY(await(repo->deleteSetting(T("group_name"))).isRight());
        QCOMPARE(server_("group_name"), T("<none>"));
        QCOMPARE(local(T("group_name")), std::nullopt);
        QCOMPARE(local(SettingsRepositoryImpl::kPendingKey), std::nullopt);
    }

    // A change this computer cannot keep (the database refuses it, the disk is full) is answered
    // as a failure, online as offline, and the server is not told of it: told alone, it would come
    // back from there while the user was told it failed. The value before stays readable.
    void aChangeThisComputerCannotKeepFails_data() {
        QTest::addColumn<QString>("fault"); // "refused" or "disk full"
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("isDelete");
        for (const char *fault : {"refused", "disk full"})
            for (bool online : {true, false})
                for (bool isDelete : {false, true})
                    QTest::addRow("%s %s %s", fault, online ? "online" : "offline", isDelete ? "delete" : "set")
                        << T(fault) << online << isDelete;
    }
    void aChangeThisComputerCannotKeepFails() {
        QFETCH(QString, fault);
        QFETCH(bool, online);
        QFETCH(bool, isDelete);
        await(storage->real->setSetting(T("group_name"), T("ИС-21")));
        stored["group_name"] = "ИС-21";
        net->online = online;
        const QString file = QDir(dir.filePath(QString::number(n))).filePath(AppDatabase::fileName(QStringLiteral("7")));
        if (fault == QLatin1String("refused")) {
            pylo::test::RawSqlite(file).exec(
                T("CREATE TRIGGER refuse_insert BEFORE INSERT ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                  "CREATE TRIGGER refuse_update BEFORE UPDATE ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                  "CREATE TRIGGER refuse_delete BEFORE DELETE ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        }
        const int requestsBefore = int(server->received().size());
        pylo::test::LogCapture log;
        Result<Unit> answer = Right(unit);
        {
            std::optional<pylo::test::FileSizeLimit> full;
            if (fault == QLatin1String("disk full")) {
                full.emplace(0);
                QVERIFY(full->isActive());
            }
            answer = isDelete ? await(repo->deleteSetting(T("group_name")))
                              : await(repo->setSetting(T("group_name"), T("ИС-22 с очень длинным названием группы")));
        }
        QVERIFY(answer.isLeft());
        QVERIFY2(answer.leftValue().message().startsWith(T("Ошибка работы с настройками")),
                 qPrintable(answer.leftValue().message()));
        QVERIFY(log.contains(isDelete ? T("SettingsRepository: local delete failed for key: group_name")
                                      : T("SettingsRepository: local write failed for key: group_name")));
        QCOMPARE(local(T("group_name")), T("ИС-21"));
        QCOMPARE(server_("group_name"), T(R"("ИС-21")"));
        for (qsizetype i = requestsBefore; i < server->received().size(); ++i)
            QVERIFY2(server->received().at(i).path != QLatin1String("/api/storage/set") &&
                         server->received().at(i).path != QLatin1String("/api/storage/delete"),
                     qPrintable(server->received().at(i).path));
    }

    void withoutADatabase() {
        auto bare = std::make_shared<repo_test::CountingStorage>(dir.filePath(QStringLiteral("none")));
        auto r = makeRepo(bare);
        net->online = false;
        QCOMPARE(await(r->getSetting(T("work_mode"))).rightValue(), std::nullopt);
        QCOMPARE(await(r->getSettings({T("work_mode")})).rightValue(), SettingsMap{});
        QVERIFY(await(r->setSetting(T("work_mode"), T("student"))).isRight());
        net->online = true;
        stored["work_mode"] = "teacher";
        QCOMPARE(await(r->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QVERIFY(await(r->setSetting(T("group_name"), T("ИС-21"))).isRight());
        QCOMPARE(server_("group_name"), T(R"("ИС-21")"));
    }

    void sessions_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("offlineText");
        QTest::newRow("list") << T("list") << T("Нет подключения к интернету для загрузки сессий");
        QTest::newRow("revoke") << T("revoke") << T("Нет подключения к интернету для отзыва сессии");
        QTest::newRow("revoke all") << T("all") << T("Нет подключения к интернету для отзыва всех сессий");
    }
    void sessions() {
        QFETCH(QString, op);
        QFETCH(QString, offlineText);
        const auto run = [&]() -> std::optional<Failure> {
            if (op == QLatin1String("list")) {
                auto r = await(repo->getSessions());
                if (r.isRight()) {
                    const QList<UserSession> s = r.rightValue();
                    if (s.size() != 2 || s[0].deviceName != T("Рабочий ПК") || s[1].id != 2)
                        return ServerFailure(T("unexpected sessions"));
                }
                return r.isLeft() ? std::optional<Failure>(r.leftValue()) : std::nullopt;
            }
            auto r = op == QLatin1String("revoke") ? await(repo->revokeSession(9)) : await(repo->revokeAllOtherSessions());
            return r.isLeft() ? std::optional<Failure>(r.leftValue()) : std::nullopt;
        };
        net->online = false;
        QCOMPARE(run(), std::optional<Failure>(NetworkFailure(offlineText)));
        QCOMPARE(server->received().size(), 0);
        net->online = true;
        QCOMPARE(run(), std::nullopt);
        if (op == QLatin1String("revoke"))
            QCOMPARE(server->received().last().jsonBody(), (Json{{"session_id", 9}}));
        server->script("GET", "/api/users/sessions", ScriptedAnswer::html(500, "<html>oops</html>"));
        server->script("POST", "/api/users/sessions/revoke", ScriptedAnswer::html(500, "<html>oops</html>"));
        server->script("POST", "/api/users/sessions/revoke-all", ScriptedAnswer::html(500, "<html>oops</html>"));
        QCOMPARE(run(), std::optional<Failure>(ServerFailure(T("Сервер вернул HTML-код ошибки (500)"))));
    }

    void sessionListShapes() {
        server->script("GET", "/api/users/sessions", ScriptedAnswer::json(200, Json::object()));
        QCOMPARE(await(repo->getSessions()).rightValue(), QList<UserSession>{});
        server->script("GET", "/api/users/sessions", ScriptedAnswer::json(200, {{"sessions", "none"}}));
        const auto bad = await(repo->getSessions());
        QVERIFY(bad.isLeft());
        QVERIFY(bad.leftValue().message().startsWith(T("Ошибка работы с настройками: ")));
    }
};

QTEST_GUILESS_MAIN(TstSettingsRepository)
#include "tst_settings_repository.moc"
