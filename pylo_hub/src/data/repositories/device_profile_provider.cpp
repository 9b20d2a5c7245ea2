/*
 * Gathers the host name, system version, locale and last reported window metrics into one
 * DeviceProfile. get() starts from placeholders and replaces each only when its source gave
 * something usable. The locale and the device information are read in separate try blocks, so a
 * failure of one leaves the other intact. Metrics arrive on their own through
 * updateScreenMetrics() and are kept until the next report; before the first one the screen fields
 * stay at the profile's defaults.
 */
#include "data/repositories/device_profile_provider.h"

#include <QLocale>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSysInfo>

#include "core/analytics/analytics_log.h"
#include "error/exceptions.h"

namespace pylo::hub {

QCoro::Task<DeviceInfo> SystemDeviceInfoSource::read() {
    DeviceInfo info;
    info.computerName = QSysInfo::machineHostName();
#if defined(Q_OS_WIN)
    const auto v = QOperatingSystemVersion::current();
    // Qt reports an unknown version component as a negative number. Such a component stays unset,
    // and get() then keeps the whole version at the placeholder.
    if (v.majorVersion() >= 0)
        info.majorVersion = v.majorVersion();
    if (v.minorVersion() >= 0)
        info.minorVersion = v.minorVersion();
    if (v.microVersion() >= 0)
        info.buildNumber = v.microVersion();
#else
    // "6.1.0-18-amd64": the kernel's release numbers.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const auto m = numbers.match(QSysInfo::kernelVersion());
    if (m.hasMatch()) {
        info.majorVersion = m.captured(1).toInt();
        info.minorVersion = m.captured(2).toInt();
        // The third number is optional in the pattern. A kernel version of "6.1" gives 6, 1 and 0,
        // so get() still has the three numbers it needs.
        info.buildNumber = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    }
#endif
    co_return info;
}

QString SystemDeviceInfoSource::localeName() { return QLocale::system().name(); }

DeviceProfileProvider::DeviceProfileProvider(std::shared_ptr<DeviceInfoSource> source) : m_source(std::move(source)) {}

QString DeviceProfileProvider::platformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

QCoro::Task<DeviceProfile> DeviceProfileProvider::get() {
    // The metrics are taken now: a profile describes the window as it was when asked for.
    const std::optional<Metrics> metrics = m_metrics;
    // A copy of the pointer in the coroutine keeps the source alive across the await, even if the
    // provider is destroyed meanwhile.
    auto source = m_source;
    DeviceProfile p;
    p.platform = platformName();
    p.deviceName = kUnknown;
    p.osVersion = kUnknown;
    p.locale = kUnknown;
    try {
        const QString locale = source->localeName();
        if (!locale.isEmpty())
            p.locale = locale;
    } catch (...) {
        qCWarning(analyticsLog()).noquote() << "locale unreadable:" << core::textFormOf(std::current_exception());
    }
    std::optional<DeviceInfo> info;
    try {
        auto pending = source->read();
        info = co_await std::move(pending);
    } catch (...) {
        qCWarning(analyticsLog()).noquote()
            << "device information unreadable:" << core::textFormOf(std::current_exception());
    }
    if (info) {
        if (!info->computerName.isEmpty())
            p.deviceName = info->computerName;
        // A version is written only when complete: 6, 1 and 0 give "6.1.0", while a missing part
        // leaves the placeholder.
        if (info->majorVersion && info->minorVersion && info->buildNumber)
            p.osVersion =
                QStringLiteral("%1.%2.%3").arg(*info->majorVersion).arg(*info->minorVersion).arg(*info->buildNumber);
    }
    if (metrics) {
        p.screenWidth = metrics->width;
        p.screenHeight = metrics->height;
        p.dpi = metrics->dpr;
        p.textScale = metrics->textScale;
        p.isWide = metrics->isWide;
    }
    co_return p;
}

void DeviceProfileProvider::updateScreenMetrics(bool isWide, double devicePixelRatio, double height, double width,
                                                double textScale) {
    // The values are matched to the fields of Metrics by position, with height before width.
    // Reordering either side would swap them silently, as both are doubles.
    m_metrics = Metrics{isWide, devicePixelRatio, height, width, textScale};
}

} // namespace pylo::hub
