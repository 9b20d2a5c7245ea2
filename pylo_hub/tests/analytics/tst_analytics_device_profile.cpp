// The device profile: what the real platform gives, the JSON's fixed key order, the window
// metrics, and the "Unknown" fallbacks when the platform cannot tell.
#include <QtTest>

#include <QSysInfo>

#include "data/repositories/device_profile_provider.h"
#include "log_capture.h"
#include "test_await.h"

using namespace pylo::hub;
using pylo::test::await;

// QtTest runs a slot once for each row of the slot with the same name plus _data, so the two of a
// pair have to be renamed together.
class TstAnalyticsDeviceProfile : public QObject {
    Q_OBJECT

private slots:
    void theRealPlatformIsDescribed();
    void jsonKeysKeepTheirOrderAndMetricsAppearOnceReported();
    void wideFrom840_data();
    void wideFrom840();
    void whatCannotBeReadIsUnknown_data();
    void whatCannotBeReadIsUnknown();
};

namespace {

// Stands for a platform whose device information or locale cannot be read: nothing here can
// make the real one fail.
class ScriptedSource final : public DeviceInfoSource {
public:
    // The two faults are separate switches, so a test can fail one source and check that the value
    // from the other still comes through.
    bool failRead = false;
    bool failLocale = false;
    // The three numbers are joined into the version text "10.0.22631" that the tests expect.
    DeviceInfo info{QStringLiteral("DESKTOP-7Q2"), 10, 0, 22631};
    QString locale = QStringLiteral("ru_RU");

    // Being a coroutine, it keeps the exception in its task, and the provider meets it when it
    // awaits the result.
    QCoro::Task<DeviceInfo> read() override {
        if (failRead)
            throw pylo::core::PlatformError(QStringLiteral("unavailable"), std::nullopt);
        // A copy: GCC 12 moves from a member named in co_return.
        DeviceInfo answer = info;
        co_return answer;
    }
    // This one is a plain function, so it throws straight into the provider's call, and with a
    // different exception type than read().
    QString localeName() override {
        if (failLocale)
            throw std::runtime_error("no locale");
        return locale;
    }
};

} // namespace

void TstAnalyticsDeviceProfile::theRealPlatformIsDescribed() {
    DeviceProfileProvider provider;
    const DeviceProfile p = await(provider.get());
#if defined(Q_OS_WIN)
    // Only Windows and Linux have an expected name; on another system this check is compiled out.
    QCOMPARE(p.platform, QStringLiteral("windows"));
#elif defined(Q_OS_LINUX)
    QCOMPARE(p.platform, QStringLiteral("linux"));
#endif
    // The expected value follows the same fallback as the profile, so the test also holds on a
    // machine without a host name.
    QCOMPARE(p.deviceName, QSysInfo::machineHostName().isEmpty() ? QStringLiteral("Unknown") : QSysInfo::machineHostName());
    // Three numbers with dots between them, so the "Unknown" fallback would fail here.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(p.osVersion).hasMatch(),
             qPrintable(p.osVersion));
    QCOMPARE(p.appVersion, QStringLiteral("3.1.0"));
    QCOMPARE(p.appBuild, QStringLiteral("100"));
    QVERIFY(!p.locale.isEmpty());
    // No window has reported its size to this provider, so the metrics stay empty.
    QCOMPARE(p.screenWidth, std::nullopt);
}

void TstAnalyticsDeviceProfile::jsonKeysKeepTheirOrderAndMetricsAppearOnceReported() {
    auto source = std::make_shared<ScriptedSource>();
    DeviceProfileProvider provider(source);
    // Put into the expected text below, so the same literals serve each platform.
    const QString platform = DeviceProfileProvider::platformName();
    // Before the first build of the frame: none of the window's five keys.
    QCOMPARE(QString::fromStdString(await(provider.get()).toJson().dump()),
             QStringLiteral("{\"device_type\":\"%1\",\"device_name\":\"DESKTOP-7Q2\",\"os_version\":\"10.0.22631\","
                            "\"app_version\":\"3.1.0\",\"app_build\":\"100\",\"locale\":\"ru_RU\"}")
                 .arg(platform));
    // Mind the order of the arguments: the wide flag, the pixel ratio, the height, the width, the
    // text scale. 800 comes out as screen_height and 1280.5 as screen_width.
    provider.updateScreenMetrics(true, 1.25, 800, 1280.5, 1.1);
    // The dumped text is compared, not the parsed values, because only that pins the order of the
    // keys. The five window keys follow the earlier six.
    QCOMPARE(QString::fromStdString(await(provider.get()).toJson().dump()),
             QStringLiteral("{\"device_type\":\"%1\",\"device_name\":\"DESKTOP-7Q2\",\"os_version\":\"10.0.22631\","
                            "\"app_version\":\"3.1.0\",\"app_build\":\"100\",\"locale\":\"ru_RU\",\"screen_width\":1280.5,"
                            "\"screen_height\":800.0,\"dpi\":1.25,\"text_scale\":1.1,\"is_wide\":true}")
                 .arg(platform));
}

void TstAnalyticsDeviceProfile::wideFrom840_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wide");
    // The rows sit on both sides of the limit: 839.5 is still narrow, while 840 itself already
    // counts as wide.
    QTest::newRow("839.5") << 839.5 << false;
    QTest::newRow("840") << 840.0 << true;
    QTest::newRow("1920") << 1920.0 << true;
}

void TstAnalyticsDeviceProfile::wideFrom840() {
    QFETCH(double, width);
    QFETCH(bool, wide);
    QCOMPARE(DeviceProfileProvider::isWideWidth(width), wide);
    DeviceProfileProvider provider(std::make_shared<ScriptedSource>());
    // The flag is worked out by the caller and handed over with the width, so the test takes the
    // same two steps before it reads the JSON.
    provider.updateScreenMetrics(DeviceProfileProvider::isWideWidth(width), 1.0, 700, width, 1.0);
    QCOMPARE(await(provider.get()).toJson()["is_wide"].get<bool>(), wide);
}

void TstAnalyticsDeviceProfile::whatCannotBeReadIsUnknown_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("osVersion");
    QTest::addColumn<QString>("locale");
    // A failed read costs both the name and the version, since they come in one answer. The locale
    // is asked for separately and survives.
    QTest::newRow("device information") << "read"
                                        << "Unknown"
                                        << "Unknown"
                                        << "ru_RU";
    // Without the build number the whole version becomes "Unknown"; there is no partial "10.0".
    QTest::newRow("version numbers only") << "version"
                                          << "DESKTOP-7Q2"
                                          << "Unknown"
                                          << "ru_RU";
    // An empty name is treated like a missing one, and the version read along with it is kept.
    QTest::newRow("empty computer name") << "name"
                                         << "Unknown"
                                         << "10.0.22631"
                                         << "ru_RU";
    QTest::newRow("locale") << "locale"
                            << "DESKTOP-7Q2"
                            << "10.0.22631"
                            << "Unknown";
}

void TstAnalyticsDeviceProfile::whatCannotBeReadIsUnknown() {
    QFETCH(QString, fault);
    QFETCH(QString, deviceName);
    QFETCH(QString, osVersion);
    QFETCH(QString, locale);
    // The test keeps its own pointer to the source, so it can set the fault before the provider
    // asks.
    auto source = std::make_shared<ScriptedSource>();
    if (fault == QLatin1String("read"))
        source->failRead = true;
    else if (fault == QLatin1String("version"))
        source->info.buildNumber.reset();
    else if (fault == QLatin1String("name"))
        source->info.computerName.clear();
    else
        source->failLocale = true;
    pylo::test::LogCapture log;
    DeviceProfileProvider provider(source);
    // Height 600 and width 800, so the width expected below is 800. The metrics do not depend on
    // the source and have to survive each fault.
    provider.updateScreenMetrics(false, 2.0, 600, 800, 1.0);
    const DeviceProfile p = await(provider.get());
    QCOMPARE(p.deviceName, deviceName);
    QCOMPARE(p.osVersion, osVersion);
    QCOMPARE(p.locale, locale);
    // The rest of the profile is as it would be.
    QCOMPARE(p.platform, DeviceProfileProvider::platformName());
    QCOMPARE(p.appVersion, QStringLiteral("3.1.0"));
    QCOMPARE(p.screenWidth, std::optional<double>(800));
    QCOMPARE(p.isWide, std::optional<bool>(false));
}

QTEST_GUILESS_MAIN(TstAnalyticsDeviceProfile)
#include "tst_analytics_device_profile.moc"
