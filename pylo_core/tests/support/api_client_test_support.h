#pragma once

// What the API client's suites share: the outcome of a call as the suites compare it, and a stand-in
// server with a token store that each test starts afresh, reached over real HTTPS on 127.0.0.1.
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "error/app_exception.h"
#include "memory_token_store.h"
#include "network/pylo_api_client.h"
#include "platform/log_channels.h"
#include "standin_server.h"
#include "test_await.h"
#include "test_certs.h"
#include "test_standin.h"
#include "utils/detach.h"

namespace pylo::test::api {

using namespace pylo::core;
using namespace pylo::standin;
using namespace std::chrono_literals;
using pylo::test::await;

struct Outcome {
    std::optional<Json> value;
    QString type; // exception type name, empty on success
    QString message;
    std::optional<int> status;
};

// Runs several calls at once and collects their outcomes in call order.
inline QCoro::Task<Outcome> outcomeOf(QCoro::Task<Json> task) {
    Outcome o;
    try {
        o.value = co_await std::move(task);
    } catch (const ServerException &e) {
        o.type = e.typeName();
        o.message = e.message();
        o.status = e.statusCode();
    } catch (const Exception &e) {
        o.type = e.typeName();
        o.message = e.message();
    }
    co_return o;
}

// Runs a call that nobody awaits and keeps its outcome once it ends.
inline QCoro::Task<void> collect(QCoro::Task<Json> task, std::shared_ptr<std::optional<Outcome>> out) {
    *out = co_await outcomeOf(std::move(task));
}

inline std::shared_ptr<std::optional<Outcome>> start(QCoro::Task<Json> task) {
    auto out = std::make_shared<std::optional<Outcome>>();
    detach(collect(std::move(task), out), lcApi());
    return out;
}

inline Outcome capture(QCoro::Task<Json> task, std::chrono::milliseconds deadline = 30s) {
    return await(outcomeOf(std::move(task)), deadline);
}

inline QCoro::Task<std::vector<Outcome>> all(std::vector<QCoro::Task<Json>> tasks) {
    std::vector<QCoro::Task<Outcome>> running;
    running.reserve(tasks.size());
    for (auto &t : tasks)
        running.push_back(outcomeOf(std::move(t)));
    std::vector<Outcome> out;
    out.reserve(running.size());
    for (auto &r : running)
        out.push_back(co_await r);
    co_return out;
}

inline int countWithBearer(const StandinServer &server, const QString &path, const QByteArray &token) {
    int n = 0;
    for (const auto &r : server.received())
        if (r.path == path && r.header("authorization") == "Bearer " + token)
            ++n;
    return n;
}

// The suites' common ground: a test's stand-in and token store, and clients pinned to it.
class ApiClientSuite : public QObject {
protected:
    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<pylo::test::MemoryTokenStore> m_store;

    ApiClientOptions clientOptions(const QString &pin) const {
        ApiClientOptions o;
        o.baseUrl = m_server->baseUrl();
        o.security = pylo::test::pinnedTo(pin);
        o.extraCaCertificates = m_certs.ca();
        o.timeouts = {2s, 2s, 2s};
        o.retry.baseDelay = 10ms;
        return o;
    }

    std::unique_ptr<PyloApiClientImpl> makeClient(std::optional<QString> pin = std::nullopt) {
        return std::make_unique<PyloApiClientImpl>(m_store, clientOptions(pin.value_or(m_certs.serverPin())));
    }

    void startStand() {
        m_server = pylo::test::startStandin(m_certs);
        m_store = std::make_shared<pylo::test::MemoryTokenStore>();
    }
    void stopStand() {
        m_server.reset();
        m_store.reset();
    }
};

} // namespace pylo::test::api
