// The connectivity monitor: a fake interface list (the platform piece) and the real probe over
// HTTPS to the stand-in server.
#include <QtTest>

#include "fake_interfaces.h"
#include "log_capture.h"
#include "network/network_info.h"
#include "standin_server.h"
#include "test_await.h"
#include "test_certs.h"
#include "test_standin.h"
#include "utils/detach.h"

using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::FakeInterfaces;
using pylo::test::spinUntil;
using namespace std::chrono_literals;

class NetworkInfoTest : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> m_server;
    FakeInterfaces *m_interfaces = nullptr;

    ConnectivityNetworkInfo::Options options(const QString &pin) const {
        ConnectivityNetworkInfo::Options o;
        o.apiBaseUrl = m_server->baseUrl();
        o.security = pylo::test::pinnedTo(pin);
        o.extraCaCertificates = m_certs.ca();
        // A probe's TLS handshake with the stand-in has to fit in it.
        o.probeTimeout = 300ms * pylo::test::kSlowBuildFactor;
        o.offlinePollInterval = 150ms;
        return o;
    }

    std::unique_ptr<ConnectivityNetworkInfo> make(QStringList kinds) {
        const auto o = options(m_certs.serverPin());
        auto fake = std::make_unique<FakeInterfaces>(std::move(kinds));
        m_interfaces = fake.get();
        return std::make_unique<ConnectivityNetworkInfo>(o, std::move(fake));
    }

    int probes() const { return m_server->count("HEAD", "/"); }

private slots:
    void init() { m_server = pylo::test::startStandin(m_certs); }
    void cleanup() {
        // A monitor's probes that its end aborted finish through the event loop.
        QVERIFY(pylo::core::settleDetachedWork(std::chrono::seconds(20)));
        m_server.reset();
    }

    void noInterfaceIsOfflineWithoutAProbe_data() {
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("empty list") << QStringList{};
        QTest::newRow("only none") << QStringList{QStringLiteral("none")};
        // The loopback reaches nothing beyond this machine.
        QTest::newRow("only loopback") << QStringList{QStringLiteral("loopback")};
    }
    void noInterfaceIsOfflineWithoutAProbe() {
        QFETCH(QStringList, kinds);
        auto info = make(kinds);
        QCOMPARE(await(info->isOnline()), false);
        QVERIFY(spinUntil([&] { return info->isPolling(); }));
        QTest::qWait(400); // a few polls pass
        QCOMPARE(probes(), 0);
        QCOMPARE(m_server->connectionsAccepted(), 0);
    }

    void anyAnswerMeansOnline() {
        m_server->script("HEAD", "/", ScriptedAnswer::empty(500), -1);
        auto info = make({QStringLiteral("ethernet")});
        QList<bool> events;
        Subscription sub = info->onStatusChanged().listen([&](const bool &v) { events << v; });
        QVERIFY(spinUntil([&] { return !events.isEmpty(); }));
        QCOMPARE(events, QList<bool>{true});
        QVERIFY(!info->isPolling());
        const int before = probes();
        // Known status: answered at once, twice, without new probes.
        QCOMPARE(await(info->isOnline()), true);
        QCOMPARE(await(info->isOnline()), true);
        QCOMPARE(probes(), before);
    }

    void silentServerIsOfflineUntilAPollSucceeds() {
        m_server->script("HEAD", "/", ScriptedAnswer::neverAnswer(), 1);
        auto info = make({QStringLiteral("wifi")});
        QList<bool> events;
        Subscription sub = info->onStatusChanged().listen([&](const bool &v) { events << v; });
        QVERIFY(spinUntil([&] { return !events.isEmpty(); }, 5s));
        QCOMPARE(events.first(), false);
        QVERIFY(info->isPolling());
        // The next poll reaches the fixture route and succeeds.
        QVERIFY(spinUntil([&] { return events.size() >= 2; }, 5s));
        QCOMPARE(events, (QList<bool>{false, true}));
        QVERIFY(!info->isPolling());
        QTest::qWait(400);
        QCOMPARE(events.size(), 2);
    }

    void twoChangesThatResolveTrueSendOneEvent() {
        m_server->script("HEAD", "/", ScriptedAnswer::empty(200), -1);
        auto info = make({QStringLiteral("none")});
        QList<bool> events;
        Subscription sub = info->onStatusChanged().listen([&](const bool &v) { events << v; });
        QVERIFY(spinUntil([&] { return events == QList<bool>{false}; }));
        m_interfaces->change({QStringLiteral("wifi")});
        m_interfaces->change({QStringLiteral("ethernet"), QStringLiteral("wifi")});
        QVERIFY(spinUntil([&] { return events.size() >= 2; }));
        QTest::qWait(300);
        QCOMPARE(events, (QList<bool>{false, true}));
        // Losing the interface while online is noticed through the list alone.
        m_interfaces->change({QStringLiteral("none")});
        QVERIFY(spinUntil([&] { return events.size() >= 3; }));
        QCOMPARE(events.last(), false);
    }

    void destroyedWhileProbingEndsQuietly() {
        // The first check runs detached while the server keeps the probe waiting, and the monitor
        // is destroyed meanwhile. The probe is cancelled with it, and the check resumes only after
        // the monitor is gone: it must end without touching it (the sanitizer build reports any
        // such touch) and without letting anything escape.
        auto unhandled = std::make_shared<int>(0);
        setUnhandledErrorSink([unhandled](std::exception_ptr) { ++*unhandled; });
        const auto restore = qScopeGuard([] { setUnhandledErrorSink({}); });
        m_server->script("HEAD", "/", ScriptedAnswer::neverAnswer(), -1);
        pylo::test::LogCapture logs;
        auto info = make({QStringLiteral("ethernet")});
        QTRY_COMPARE(probes(), 1);
        info.reset();
        QTRY_VERIFY(logs.contains(QStringLiteral("API server unreachable:")));
        QCOMPARE(logs.count(QStringLiteral("API server unreachable: TransportError [cancel]: HEAD /")), 1);
        QCOMPARE(*unhandled, 0);
    }

    void wrongPinIsUnreachable() {
        ConnectivityNetworkInfo info(options(m_certs.otherPin()),
                                     std::make_unique<FakeInterfaces>(QStringList{QStringLiteral("ethernet")}));
        QCOMPARE(await(info.isOnline()), false);
        QCOMPARE(m_server->bytesReceived(), 0);
    }
};

QTEST_GUILESS_MAIN(NetworkInfoTest)
#include "tst_network_info.moc"
