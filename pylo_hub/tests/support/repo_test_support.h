#pragma once

#include <memory>

#include <QTcpServer>
#include <QtTest>

#include "memory_token_store.h"
#include "network/network_info.h"
#include "network/pylo_api_client.h"
#include "standin_server.h"
#include "test_await.h"
#include "test_certs.h"
#include "test_standin.h"
#include "utils/shared_result.h"

// Shared by the repository suites: the real API client against the stand-in over HTTPS, and a
// connectivity answer the test decides (the monitor itself has its own suite; here "offline"
// must be a fact the test controls, while the requests still really fail or succeed).
namespace repo_test {

using namespace std::chrono_literals;

// The answer is whatever `online` holds when asked, and nothing here probes the network. Switching
// it to false therefore doesn't stop requests by itself; it only changes what callers are told.
class SwitchableNetworkInfo final : public pylo::core::NetworkInfo {
public:
    // Assigning this directly changes later answers silently; go through set() when listeners of
    // onStatusChanged() must hear of it too.
    bool online = true;
    int asked = 0;
    QCoro::Task<bool> isOnline() override {
        ++asked;
        co_return online;
    }
    pylo::core::Stream<bool> onStatusChanged() const override { return m_changes.stream(); }
    void set(bool value) {
        // Stored before the event goes out, so a listener that reacts by calling isOnline() gets
        // the new value. Setting the same value again still sends an event.
        online = value;
        m_changes.add(value);
    }

private:
    pylo::core::StreamController<bool> m_changes;
};

// The token store is filled before the client is built, so requests can start out signed in. One
// `timeout` serves for all three limits, and the short retry delay keeps tests of failing requests
// quick.
inline std::shared_ptr<pylo::core::PyloApiClientImpl>
makeClient(const pylo::test::TestCerts &certs, const QUrl &base, std::chrono::milliseconds timeout = 3s,
           const QString &accessToken = QStringLiteral("test-access-token")) {
    pylo::core::ApiClientOptions o;
    o.baseUrl = base;
    o.security = pylo::test::pinnedTo(certs.serverPin());
    o.extraCaCertificates = certs.ca();
    o.timeouts = {timeout, timeout, timeout};
    o.retry.baseDelay = 5ms;
    auto store = std::make_shared<pylo::test::MemoryTokenStore>();
    store->access = accessToken;
    store->refresh = QStringLiteral("test-refresh-token");
    return std::make_shared<pylo::core::PyloApiClientImpl>(store, o);
}

// An address on 127.0.0.1 where nothing listens: every request there fails to connect.
inline QUrl deadAddress() {
    QTcpServer probe;
    // Port 0 makes the system choose a free port. The number has to be read before close(),
    // because a closed server reports port 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
}

inline QString dump(const pylo::core::Json &j) { return QString::fromStdString(j.dump()); }

} // namespace repo_test

#include "data/datasources/local/local_storage_impl.h"

namespace repo_test {

// The real facade with a count of the writes that reach it, so a test can tell "wrote the same
// text again" from "wrote nothing".
class CountingStorage final : public pylo::hub::LocalStorageContract {
public:
    explicit CountingStorage(QString directory) : real(std::make_shared<pylo::hub::LocalStorageImpl>(directory)) {}

    // Public so that a test can prepare or inspect data through it without moving the counters.
    std::shared_ptr<pylo::hub::LocalStorageImpl> real;
    int scheduleWrites = 0;
    int settingWrites = 0;
    int settingDeletes = 0;
    // While set, a write of `gatedKey` waits for the gate before it reaches the database.
    QString gatedKey;
    // Holds back setSetting() alone, and only for `gatedKey`; deletions and schedule writes go
    // straight through.
    std::optional<pylo::core::SharedResult<void>> writeGate;

    void initDatabase(const QString &userId) override { real->initDatabase(userId); }
    QCoro::Task<void> closeDatabase() override { return real->closeDatabase(); }
    std::shared_ptr<pylo::hub::AppDatabase> db() const override { return real->db(); }
    QCoro::Task<std::optional<QString>> getSetting(QString key) override { return real->getSetting(key); }
    QCoro::Task<void> setSetting(QString key, QString value) override {
        // Counted before the gate, so a held write already shows up here while the database still
        // has the old value.
        ++settingWrites;
        if (writeGate && key == gatedKey) {
            // The local copy lives in the coroutine's frame, so the test may clear or replace
            // `writeGate` while this write is still waiting on it.
            const pylo::core::SharedResult<void> gate = *writeGate;
            co_await gate;
        }
        co_await real->setSetting(key, value);
    }
    QCoro::Task<void> deleteSetting(QString key) override {
        ++settingDeletes;
        return real->deleteSetting(key);
    }
    pylo::core::Stream<QMap<QString, QString>> watchSettings(QStringList keys) override { return real->watchSettings(keys); }
    QCoro::Task<std::optional<QString>> getCachedSchedule(QString key) override { return real->getCachedSchedule(key); }
    QCoro::Task<void> cacheSchedule(QString key, QString json, qint64 ttl) override {
        ++scheduleWrites;
        return real->cacheSchedule(key, json, ttl);
    }
    pylo::core::Stream<std::optional<QString>> watchSchedule(QString key) override { return real->watchSchedule(key); }
    QCoro::Task<void> invalidateScheduleCache() override { return real->invalidateScheduleCache(); }
    QCoro::Task<void> insertNewsList(QList<pylo::hub::NewsItem> items) override { return real->insertNewsList(items); }
    pylo::core::Stream<QList<pylo::hub::NewsItem>> watchNewsList(qint64 l, qint64 o) override {
        return real->watchNewsList(l, o);
    }
    QCoro::Task<void> insertNewsDetail(pylo::hub::NewsDetail d) override { return real->insertNewsDetail(d); }
    pylo::core::Stream<std::optional<pylo::hub::NewsDetail>> watchNewsDetail(QString id) override {
        return real->watchNewsDetail(id);
    }
    QCoro::Task<void> insertUserProfile(pylo::hub::User u) override { return real->insertUserProfile(u); }
    QCoro::Task<std::optional<pylo::hub::User>> getCachedUserProfile() override { return real->getCachedUserProfile(); }
    pylo::core::Stream<std::optional<pylo::hub::User>> watchUserProfile() const override { return real->watchUserProfile(); }
};

// The compact text of a fixture file, as the repositories store it.
inline QString fixtureText(const QString &relative) {
    QFile f(QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/") + relative);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(relative));
    const QByteArray bytes = f.readAll();
    // Parsing and dumping again drops the file's layout, so `{ "a": 1 }` becomes `{"a":1}` and can
    // be compared with stored text directly. A missing file aborts the test run instead of giving
    // an empty text.
    return QString::fromStdString(pylo::core::Json::parse(bytes.begin(), bytes.end()).dump());
}

} // namespace repo_test

namespace repo_test {

// The server's key-value storage of user settings on the stand-in, kept in memory.
struct StorageRoutes {
    pylo::core::Json stored = pylo::core::Json::object();
    bool writesFail = false;

    // The handlers capture `this`, so the object must stay in place, neither moved nor destroyed,
    // for as long as the server can answer requests. Flags and `stored` are read at each request,
    // so changes made after attaching take effect.
    void attach(pylo::standin::StandinServer &server) {
        using pylo::core::Json;
        using pylo::standin::ReceivedRequest;
        using pylo::standin::ScriptedAnswer;
        server.route("POST", "/api/storage/get", [this](const ReceivedRequest &r) {
            const Json body = r.jsonBody();
            // Two request forms are answered differently for unknown keys. With `stored` as
            // {"a":1}, the keys ["a","b"] give {"a":1}, leaving "b" out, while the single key "b"
            // gives {"key":"b","value":null}.
            if (body.contains("keys")) {
                Json out = Json::object();
                for (const Json &k : body["keys"])
                    if (stored.contains(k.get<std::string>()))
                        out[k.get<std::string>()] = stored[k.get<std::string>()];
                return ScriptedAnswer::json(200, out);
            }
            const std::string key = body.value("key", std::string());
            return ScriptedAnswer::json(200, Json{{"key", key}, {"value", stored.value(key, Json())}});
        });
        server.route("POST", "/api/storage/set", [this](const ReceivedRequest &r) {
            // Checked before anything is touched, so a refused write leaves `stored` as it was,
            // and reads go on succeeding.
            if (writesFail)
                return ScriptedAnswer::json(500, {{"error", "Хранилище недоступно"}});
            const Json body = r.jsonBody();
            stored[body["key"].get<std::string>()] = body["value"];
            return ScriptedAnswer::json(200, {{"success", true}});
        });
        server.route("POST", "/api/storage/delete", [this](const ReceivedRequest &r) {
            if (writesFail)
                return ScriptedAnswer::json(500, {{"error", "Хранилище недоступно"}});
            // Erasing a key that isn't there changes nothing and still reports success, so a
            // repeated deletion gets the same answer.
            stored.erase(r.jsonBody()["key"].get<std::string>());
            return ScriptedAnswer::json(200, {{"success", true}});
        });
    }
};

} // namespace repo_test
