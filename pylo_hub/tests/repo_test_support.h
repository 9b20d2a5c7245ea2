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

// Shared by the repository suites: the real API client against the stand-in over HTTPS, and a
// connectivity answer the test decides (the monitor itself has its own suite; here "offline"
// must be a fact the test controls, while the requests still really fail or succeed).
namespace repo_test {

using namespace std::chrono_literals;

class SwitchableNetworkInfo final : public pylo::core::NetworkInfo {
public:
    bool online = true;
    int asked = 0;
    QCoro::Task<bool> isOnline() override {
        ++asked;
        co_return online;
    }
    pylo::core::Stream<bool> onStatusChanged() const override { return m_changes.stream(); }
    void set(bool value) {
        online = value;
        m_changes.add(value);
    }

private:
    pylo::core::StreamController<bool> m_changes;
};

inline std::shared_ptr<pylo::core::PyloApiClientImpl> makeClient(const pylo::test::TestCerts &certs, const QUrl &base) {
    pylo::core::ApiClientOptions o;
    o.baseUrl = base;
    o.security = pylo::test::pinnedTo(certs.serverPin());
    o.extraCaCertificates = certs.ca();
    o.timeouts = {3s, 3s, 3s};
    o.retry.baseDelay = 5ms;
    auto store = std::make_shared<pylo::test::MemoryTokenStore>();
    store->access = QStringLiteral("test-access-token");
    store->refresh = QStringLiteral("test-refresh-token");
    return std::make_shared<pylo::core::PyloApiClientImpl>(store, o);
}

// An address on 127.0.0.1 where nothing listens: every request there fails to connect.
inline QUrl deadAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
}

inline QString dump(const pylo::core::Json &j) { return QString::fromStdString(j.dump()); }

} // namespace repo_test
