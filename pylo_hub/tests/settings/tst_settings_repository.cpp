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

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir m_dir;
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    // What the server's storage holds (values are JSON: texts, numbers, null).
    repo_test::StorageRoutes m_routes;
    Json &m_stored = m_routes.stored;
    bool &m_writesFail = m_routes.writesFail;
    std::shared_ptr<repo_test::CountingStorage> m_storage;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> m_net;
    std::unique_ptr<SettingsRepositoryImpl> m_repo;

    void serveStorage() {
        m_routes = repo_test::StorageRoutes{};
        m_routes.attach(*m_server);
    }
    std::unique_ptr<SettingsRepositoryImpl> makeRepo(std::shared_ptr<LocalStorageContract> s) {
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl());
        return std::make_unique<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                        std::make_shared<AuthApiServiceImpl>(client), s, m_net);
    }
    std::optional<QString> local(const QString &key) { return await(m_storage->real->getSetting(key)); }
    QString server_(const char *key) const {
        return m_stored.contains(key) ? QString::fromStdString(m_stored[key].dump()) : QStringLiteral("<none>");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        serveStorage();
        m_storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QString::number(++m_n)));
        m_storage->initDatabase(QStringLiteral("7"));
        m_net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        m_repo = makeRepo(m_storage);
    }
    void cleanup() {
        m_repo.reset();
        await(m_storage->closeDatabase());
        m_storage.reset();
        m_server.reset();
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
        await(m_storage->real->setSetting(T("group_name"), T("старое")));
        if (!serverValue.isEmpty())
            m_stored["group_name"] = Json::parse(serverValue.toStdString());
        const auto value = await(m_repo->getSetting(T("group_name")));
        QCOMPARE(value.rightValue(), std::optional<QString>(expected));
        QCOMPARE(local(T("group_name")), std::optional<QString>(expected));
        QCOMPARE(m_server->received().last().jsonBody(), (Json{{"key", "group_name"}}));
    }

    void batchReadsTakeOnlyWhatTheServerHolds() {
        m_stored["work_mode"] = "student";
        m_stored["group_name"] = 5;
        m_stored["faculty_name"] = nullptr;
        await(m_storage->real->setSetting(T("favorite_groups"), T("ИС-21,ИС-22")));
        StorageGetMultipleUseCase getMany(std::shared_ptr<SettingsRepository>(m_repo.get(), [](SettingsRepository *) {}));
        const QStringList keys{T("work_mode"),    T("faculty_name"),    T("group_name"),
                               T("teacher_name"), T("favorite_groups"), T("favorite_teachers")};
        const auto result = await(getMany.call(keys));
        QCOMPARE(result.rightValue(),
                 (SettingsMap{{T("work_mode"), T("student")}, {T("faculty_name"), QString()}, {T("group_name"), T("5")}}));
        QCOMPARE(m_server->received().last().jsonBody(),
                 (Json{{"keys", Json::array({"work_mode", "faculty_name", "group_name", "teacher_name", "favorite_groups",
                                             "favorite_teachers"})}}));
        QCOMPARE(local(T("group_name")), T("5"));
        QCOMPARE(local(T("favorite_groups")), T("ИС-21,ИС-22")); // not returned: untouched

        m_net->online = false;
        const auto offline = await(m_repo->getSettings(keys));
        QCOMPARE(offline.rightValue(), (SettingsMap{{T("work_mode"), T("student")},
                                                    {T("faculty_name"), QString()},
                                                    {T("group_name"), T("5")},
                                                    {T("favorite_groups"), T("ИС-21,ИС-22")}}));
    }

    void aFailedServerReadFallsBackToTheMirror() {
        await(m_storage->real->setSetting(T("work_mode"), T("teacher")));
        m_server->script("POST", "/api/storage/get", ScriptedAnswer::html(502, "<html>bad gateway</html>"), 2);
        pylo::test::LogCapture log;
        QCOMPARE(await(m_repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QVERIFY(log.contains(T("SettingsRepository: Remote fetch failed for key: work_mode. Falling back to local cache.")));
        QCOMPARE(await(m_repo->getSettings({T("work_mode")})).rightValue(), (SettingsMap{{T("work_mode"), T("teacher")}}));
        QVERIFY(log.contains(T("SettingsRepository: Remote batch fetch failed. Falling back to local cache.")));
        // A storage answer of the wrong shape is a failed read, not a crash.
        m_server->script("POST", "/api/storage/get", ScriptedAnswer::json(200, {{"key", 5}}));
        QCOMPARE(await(m_repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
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
        m_stored["work_mode"] = "student";
        m_stored["teacher_name"] = "Иванов И.И.";
        m_net->online = !offline;
        m_writesFail = !offline;
        StorageSetUseCase set(std::shared_ptr<SettingsRepository>(m_repo.get(), [](SettingsRepository *) {}));
        StorageDeleteUseCase del(std::shared_ptr<SettingsRepository>(m_repo.get(), [](SettingsRepository *) {}));
        pylo::test::LogCapture log;
        QVERIFY(await(set.call(T("work_mode"), T("teacher"))).isRight());
        QVERIFY(await(del.call(T("teacher_name"))).isRight());
        QCOMPARE(local(T("work_mode")), T("teacher"));
        QCOMPARE(local(T("teacher_name")), std::nullopt);
        QCOMPARE(server_("work_mode"), T(R"("student")"));
        if (offline)
            QCOMPARE(m_server->received().size(), 0); // offline: nothing was sent
        else
            QVERIFY(log.contains(T("SettingsRepository: Failed to save setting remote for key: work_mode.")));

        // Online again while the server still refuses writes: reads keep the local change.
        m_net->online = true;
        m_writesFail = true;
        QCOMPARE(await(m_repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QCOMPARE(await(m_repo->getSetting(T("teacher_name"))).rightValue(), std::nullopt);
        QCOMPARE(await(m_repo->getSettings({T("work_mode"), T("teacher_name")})).rightValue(),
                 (SettingsMap{{T("work_mode"), T("teacher")}}));
        QCOMPARE(local(T("work_mode")), T("teacher"));

        // The server takes writes again: the next read sends the changes first.
        m_writesFail = false;
        QCOMPARE(await(m_repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QCOMPARE(server_("work_mode"), T(R"("teacher")"));
        QCOMPARE(server_("teacher_name"), T("<none>"));
        QCOMPARE(local(SettingsRepositoryImpl::kPendingKey), std::nullopt);
        // From here on the server is the authority again.
        m_stored["work_mode"] = "student";
        QCOMPARE(await(m_repo->getSetting(T("work_mode"))).rightValue(), T("student"));
        QCOMPARE(local(T("work_mode")), T("student"));
    }

    void reconnectingSendsWhatWaits() {
        m_net->online = false;
        QVERIFY(await(m_repo->setSetting(T("favorite_teachers"), T("Иванов И.И.,Ли Ю."))).isRight());
        QCOMPARE(m_server->received().size(), 0);
        m_net->set(true);
        QVERIFY(spinUntil([&] { return server_("favorite_teachers") == T(R"("Иванов И.И.,Ли Ю.")"); }));
        QVERIFY(spinUntil([&] { return !local(SettingsRepositoryImpl::kPendingKey).has_value(); }));
    }

    // A server that takes its time with a pending change must not hold up reads: the schedule
    // needs the work mode at once. What waits keeps its mark and goes out later.
    void aSlowServerHoldsUpNoRead() {
        m_net->online = false;
        QVERIFY(await(m_repo->setSetting(T("favorite_groups"), T("ИС-21"))).isRight());
        m_stored["work_mode"] = "teacher";
        m_server->script("POST", "/api/storage/set", ScriptedAnswer::neverAnswer());
        m_net->online = true;
        auto flushing = m_repo->flushPending();
        QVERIFY(spinUntil([&] { return m_server->count("POST", "/api/storage/set") == 1; }));

        QCOMPARE(await(m_repo->getSetting(T("work_mode"))).rightValue(), T("teacher"));
        QCOMPARE(await(m_repo->getSettings({T("work_mode"), T("favorite_groups")})).rightValue(),
                 (SettingsMap{{T("work_mode"), T("teacher")}, {T("favorite_groups"), T("ИС-21")}}));
        QCOMPARE(await(m_repo->getSetting(T("favorite_groups"))).rightValue(), T("ИС-21"));
        QVERIFY(await(m_repo->setSetting(T("group_name"), T("ИС-22"))).isRight());
        QVERIFY2(!flushing.isReady(), "a read or write waited for the held change");

        // The held request ends; whatever did not get through is sent by the next flush.
        m_server->closeConnections();
        QVERIFY(spinUntil([&] { return flushing.isReady(); }));
        await(m_repo->flushPending());
        QCOMPARE(server_("favorite_groups"), T(R"("ИС-21")"));
        QCOMPARE(server_("group_name"), T(R"("ИС-22")"));
        QCOMPARE(local(SettingsRepositoryImpl::kPendingKey), std::nullopt);
    }

    // A read whose answer is still on its way when the key is changed here does not write the
    // server's older value over the change (the work mode page saves a faculty while the
    // schedule reads it).
    void aReadDoesNotUndoAChangeMadeWhileItWaited() {
        m_server->script("POST", "/api/storage/get",
                         ScriptedAnswer::json(200, Json{{"key", "faculty_name"}, {"value", nullptr}})
                             .after(std::chrono::milliseconds(300)));
        m_server->script("POST", "/api/storage/get",
                         ScriptedAnswer::json(200, Json{{"faculty_name", nullptr}, {"group_name", nullptr}})
                             .after(std::chrono::milliseconds(300)));
        auto one = m_repo->getSetting(T("faculty_name"));
        auto many = m_repo->getSettings({T("faculty_name"), T("group_name")});
        QVERIFY(spinUntil([&] { return m_server->count("POST", "/api/storage/get") == 2; }));
        QVERIFY(await(m_repo->setSetting(T("faculty_name"), T("ФИТ"))).isRight());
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
        m_server->script("POST", "/api/storage/get",
                         ScriptedAnswer::json(200, Json{{"key", "group_name"}, {"value", nullptr}})
                             .after(std::chrono::milliseconds(300)));
        m_storage->gatedKey = T("group_name");
        m_storage->writeGate.emplace();
        auto change = m_repo->setSetting(T("group_name"), T("ИС-22"));
        auto read = m_repo->getSetting(T("group_name"));
        // The read has asked the server, or answered without it; either answer may be the one
        // before the change or the change's own, but it leaves the change in place.
        QVERIFY(spinUntil([&] { return read.isReady() || m_server->count("POST", "/api/storage/get") == 1; }));
        m_storage->writeGate->complete();
        QVERIFY(await(std::move(change)).isRight());
        QVERIFY(await(std::move(read)).isRight());
        QCOMPARE(local(T("group_name")), std::optional<QString>(T("ИС-22")));
        QCOMPARE(server_("group_name"), T(R"("ИС-22")"));
    }

    void onlineWritesReachTheServerAtOnce() {
        QVERIFY(await(m_repo->setSetting(T("group_name"), T("ИС-21"))).isRight());
        QCOMPARE(server_("group_name"), T(R"("ИС-21")"));
        QVERIFY(await(m_repo->deleteSetting(T("group_name"))).isRight());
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
        await(m_storage->real->setSetting(T("group_name"), T("ИС-21")));
        m_stored["group_name"] = "ИС-21";
        m_net->online = online;
        const QString file = QDir(m_dir.filePath(QString::number(m_n))).filePath(AppDatabase::fileName(QStringLiteral("7")));
        if (fault == QLatin1String("refused")) {
            pylo::test::RawSqlite(file).exec(
                T("CREATE TRIGGER refuse_insert BEFORE INSERT ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                  "CREATE TRIGGER refuse_update BEFORE UPDATE ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                  "CREATE TRIGGER refuse_delete BEFORE DELETE ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        }
        const int requestsBefore = int(m_server->received().size());
        pylo::test::LogCapture log;
        Result<Unit> answer = Right(unit);
        {
            std::optional<pylo::test::FileSizeLimit> full;
            if (fault == QLatin1String("disk full")) {
                full.emplace(0);
                QVERIFY(full->isActive());
            }
            answer = isDelete ? await(m_repo->deleteSetting(T("group_name")))
                              : await(m_repo->setSetting(T("group_name"), T("ИС-22 с очень длинным названием группы")));
        }
        QVERIFY(answer.isLeft());
        QVERIFY2(answer.leftValue().message().startsWith(T("Ошибка работы с настройками")),
                 qPrintable(answer.leftValue().message()));
        QVERIFY(log.contains(isDelete ? T("SettingsRepository: local delete failed for key: group_name")
                                      : T("SettingsRepository: local write failed for key: group_name")));
        QCOMPARE(local(T("group_name")), T("ИС-21"));
        QCOMPARE(server_("group_name"), T(R"("ИС-21")"));
        for (qsizetype i = requestsBefore; i < m_server->received().size(); ++i)
            QVERIFY2(m_server->received().at(i).path != QLatin1String("/api/storage/set") &&
                         m_server->received().at(i).path != QLatin1String("/api/storage/delete"),
                     qPrintable(m_server->received().at(i).path));
    }

    void withoutADatabase() {
        auto bare = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QStringLiteral("none")));
        auto r = makeRepo(bare);
        m_net->online = false;
        QCOMPARE(await(r->getSetting(T("work_mode"))).rightValue(), std::nullopt);
        QCOMPARE(await(r->getSettings({T("work_mode")})).rightValue(), SettingsMap{});
        QVERIFY(await(r->setSetting(T("work_mode"), T("student"))).isRight());
        m_net->online = true;
        m_stored["work_mode"] = "teacher";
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
                auto r = await(m_repo->getSessions());
                if (r.isRight()) {
                    const QList<UserSession> &s = r.rightValue();
                    if (s.size() != 2 || s[0].deviceName != T("Рабочий ПК") || s[1].id != 2)
                        return ServerFailure(T("unexpected sessions"));
                }
                return r.isLeft() ? std::optional<Failure>(r.leftValue()) : std::nullopt;
            }
            auto r =
                op == QLatin1String("revoke") ? await(m_repo->revokeSession(9)) : await(m_repo->revokeAllOtherSessions());
            return r.isLeft() ? std::optional<Failure>(r.leftValue()) : std::nullopt;
        };
        m_net->online = false;
        QCOMPARE(run(), std::optional<Failure>(NetworkFailure(offlineText)));
        QCOMPARE(m_server->received().size(), 0);
        m_net->online = true;
        QCOMPARE(run(), std::nullopt);
        if (op == QLatin1String("revoke"))
            QCOMPARE(m_server->received().last().jsonBody(), (Json{{"session_id", 9}}));
        m_server->script("GET", "/api/users/sessions", ScriptedAnswer::html(500, "<html>oops</html>"));
        m_server->script("POST", "/api/users/sessions/revoke", ScriptedAnswer::html(500, "<html>oops</html>"));
        m_server->script("POST", "/api/users/sessions/revoke-all", ScriptedAnswer::html(500, "<html>oops</html>"));
        QCOMPARE(run(), std::optional<Failure>(ServerFailure(T("Сервер вернул HTML-код ошибки (500)"))));
    }

    void sessionListShapes() {
        m_server->script("GET", "/api/users/sessions", ScriptedAnswer::json(200, Json::object()));
        QCOMPARE(await(m_repo->getSessions()).rightValue(), QList<UserSession>{});
        m_server->script("GET", "/api/users/sessions", ScriptedAnswer::json(200, {{"sessions", "none"}}));
        const auto bad = await(m_repo->getSessions());
        QVERIFY(bad.isLeft());
        QVERIFY(bad.leftValue().message().startsWith(T("Ошибка работы с настройками: ")));
    }
};

QTEST_GUILESS_MAIN(TstSettingsRepository)
#include "tst_settings_repository.moc"
