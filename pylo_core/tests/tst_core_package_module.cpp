// The core package's registrations and the device name they offer. The connectivity monitor of the
// module probes the real stand-in server over HTTPS.
#include <QtTest>

#include "di/pylo_core_package_module.h"
#include "di/service_locator.h"
#include "memory_token_store.h"
#include "network/network_info.h"
#include "network/pylo_api_client.h"
#include "platform/platform_info.h"
#include "platform/preferences_store.h"
#include "standin_server.h"
#include "test_await.h"
#include "test_certs.h"
#include "test_standin.h"
#include "utils/app_clock.h"
#include "utils/detach.h"

using namespace pylo::core;
using pylo::test::await;
using pylo::test::spinUntil;

namespace {
// The device-information service is a Windows facility; this one answers what a test tells it.
class ScriptedDeviceInfo final : public DeviceInfoSource {
public:
    // The optional carries the outcome: an engaged but empty string is a service that answered
    // with no name, while nullopt is a service that failed.
    explicit ScriptedDeviceInfo(std::optional<QString> name) : m_name(std::move(name)) {}
    // The co_return below makes the whole body a coroutine, so the throw is kept in the task and
    // reaches whoever awaits it, not the caller of deviceInfo().
    QCoro::Task<DeviceInformation> deviceInfo() override {
        if (!m_name)
            throw PlatformError(QStringLiteral("device_info_unavailable"), QStringLiteral("WMI query failed"));
        DeviceInformation info;
        info.computerName = *m_name;
        co_return info;
    }

private:
    std::optional<QString> m_name;
};
} // namespace

class TstCorePackageModule : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();

private slots:
    // The monitor's first probe is still on its way when a test drops the locator; the aborted
    // probe ends through the event loop.
    void cleanup() { QVERIFY(pylo::core::settleDetachedWork(std::chrono::seconds(20))); }

    // The rows separate two fallbacks: a service that answers with an empty or blank name gives
    // "Windows PC", while a service that throws gives "Unknown Device".
    void deviceName_data() {
        QTest::addColumn<std::optional<QString>>("reported");
        QTest::addColumn<QString>("name");
        QTest::newRow("named computer") << std::optional<QString>(QStringLiteral("LAB-PC-7")) << "LAB-PC-7";
        QTest::newRow("Cyrillic name") << std::optional<QString>(QStringLiteral("Ноутбук-Анны")) << "Ноутбук-Анны";
        QTest::newRow("empty name") << std::optional<QString>(QString()) << "Windows PC";
        QTest::newRow("blank name") << std::optional<QString>(QStringLiteral("  ")) << "Windows PC";
        QTest::newRow("service fails") << std::optional<QString>() << "Unknown Device";
    }
    void deviceName() {
        QFETCH(std::optional<QString>, reported);
        QFETCH(QString, name);
        PlatformInfoImpl info(std::make_unique<ScriptedDeviceInfo>(reported));
        QCOMPARE(await(info.getDeviceName()), name);
    }

    void thisComputerIsNamedByItsHostName() {
        PlatformInfoImpl info(std::make_unique<SystemDeviceInfoSource>());
        // The expected name is worked out from the machine that runs the test, with the same
        // fallback for a blank name, so the check does not depend on a particular host.
        const QString host = QSysInfo::machineHostName().trimmed();
        QCOMPARE(await(info.getDeviceName()), host.isEmpty() ? QStringLiteral("Windows PC") : host);
    }

    void initRegistersInOrderAndBuildsOnlyTheEagerOnes() {
        // The server comes first because its base URL goes into the configuration. Declared before
        // the locator, it is also destroyed after it.
        auto server = pylo::test::startStandin(m_certs);
        AppConfig config;
        config.apiBaseUrl = server->baseUrl();
        // The pin and the extra CA come from the same certificates the server was started with, so
        // the probe's TLS checks are set up for this server.
        config.apiCertPins = {m_certs.serverPin()};
        config.productDomain = QStringLiteral("pylo.example");
        config.extraCaCertificates = m_certs.ca();

        ServiceLocator locator;
        PyloCorePackageModule module(config);
        await(module.init(locator));

        QVERIFY(locator.isBuilt<NetworkInfo>());
        QVERIFY(locator.isBuilt<PlatformInfo>());
        for (bool registered : {locator.isRegistered<AppClock>(), locator.isRegistered<PyloApiClient>()})
            QVERIFY(registered);
        // These two checks must come before any get() of these types, since get() builds a lazy
        // registration.
        QVERIFY(!locator.isBuilt<AppClock>());
        QVERIFY(!locator.isBuilt<PyloApiClient>());
        // The connectivity monitor started checking the API server on its own.
        QVERIFY(spinUntil([&] { return server->count("HEAD", "/") >= 1; }));
        // The server can count the HEAD request before the client has handled the answer, so the
        // status is waited for separately and not read straight away.
        QVERIFY(spinUntil([&] {
            auto info = std::dynamic_pointer_cast<ConnectivityNetworkInfo>(locator.get<NetworkInfo>());
            return info && info->lastStatus() == true;
        }));

        // The lazy ones need what the application registers after the module.
        try {
            // Registering the clock did not need the store, but building it does. The failed
            // attempt must leave the registration usable, because the same get() succeeds further
            // down.
            locator.get<AppClock>();
            QFAIL("the clock was built without a preferences store");
        } catch (const StateError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("pylo::core::PreferencesStore"), e.what());
        }
        QTemporaryDir dir;
        // The settings are written before the clock is built, so the new clock finds them: the
        // stored text "offset" has to come out as Mode::Offset.
        auto prefs = std::make_shared<SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        prefs->setBool(AppClock::kEnabledKey, true);
        prefs->setString(AppClock::kModeKey, QStringLiteral("offset"));
        prefs->setInt(AppClock::kOffsetKey, 86400);
        locator.registerSingleton<PreferencesStore>(prefs);
        locator.registerSingleton<SecureTokenStorage>(std::make_shared<pylo::test::MemoryTokenStore>());

        const auto clock = locator.get<AppClock>();
        QCOMPARE(clock->mode(), AppClock::Mode::Offset);
        QCOMPARE(locator.get<AppClock>(), clock);
        const auto api = std::dynamic_pointer_cast<PyloApiClientImpl>(locator.get<PyloApiClient>());
        QVERIFY(api);
        // One transport-security object, built from the configuration, for the client and the probe.
        const auto info = std::dynamic_pointer_cast<ConnectivityNetworkInfo>(locator.get<NetworkInfo>());
        // Two null pointers would compare equal, so the pointer is checked before the comparison
        // that proves the sharing.
        QVERIFY(api->httpClient().options().security);
        QCOMPARE(api->httpClient().options().security, info->options().security);
        QCOMPARE(await(locator.get<PlatformInfo>()->getDeviceName()).isEmpty(), false);
        locator.reset();
    }

    // The window service's row is third: made after the device name and before the clock.
    void aHandedInWindowRegistrationIsMadeThird() {
        AppConfig config;
        // No server is started for this address: the test looks at registrations only and does not
        // wait for a probe to succeed.
        config.apiBaseUrl = QUrl(QStringLiteral("https://127.0.0.1:9"));
        ServiceLocator locator;
        int calls = 0;
        bool afterDeviceName = false;
        bool beforeClock = false;
        // The callback runs in the middle of init(), so it records what is registered at that
        // moment; a check after init() could no longer show the order. The temporary module lives
        // until the whole expression ends, which covers the await.
        await(PyloCorePackageModule(config).init(locator, [&](ServiceLocator &target) {
            ++calls;
            afterDeviceName = target.isRegistered<NetworkInfo>() && target.isRegistered<PlatformInfo>();
            beforeClock = !target.isRegistered<AppClock>() && !target.isRegistered<PyloApiClient>();
        }));
        QCOMPARE(calls, 1);
        QVERIFY(afterDeviceName);
        QVERIFY(beforeClock);
        QVERIFY(locator.isRegistered<PyloApiClient>());
        locator.reset();
    }
};

QTEST_GUILESS_MAIN(TstCorePackageModule)
#include "tst_core_package_module.moc"
