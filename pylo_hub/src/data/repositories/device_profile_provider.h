#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/device_profile.h"

namespace pylo::hub {

// What the platform says about this computer.
struct DeviceInfo {
    QString computerName;
    std::optional<int> majorVersion;
    std::optional<int> minorVersion;
    std::optional<int> buildNumber;
};

// Reads the platform's device information and locale. Either may throw when unreadable.
class DeviceInfoSource {
public:
    virtual ~DeviceInfoSource() = default;
    virtual QCoro::Task<DeviceInfo> read() = 0;
    virtual QString localeName() = 0;
};

// The real platform: the host name, the OS version (Windows' own version numbers; the kernel's
// elsewhere) and the system locale.
class SystemDeviceInfoSource final : public DeviceInfoSource {
public:
    QCoro::Task<DeviceInfo> read() override;
    QString localeName() override;
};

// Builds the profile attached to usage events from the device information, the locale and the
// window metrics the root view last reported.
class DeviceProfileProvider {
public:
    static constexpr double kWideFrom = 840.0; // logical pixels; the frame's sidebar threshold
    static inline const QString kUnknown = QStringLiteral("Unknown");

    explicit DeviceProfileProvider(std::shared_ptr<DeviceInfoSource> source = std::make_shared<SystemDeviceInfoSource>());

    // "windows" on Windows, "linux" on Linux; the dashboard counts anything else as other.
    static QString platformName();
    static bool isWideWidth(double logicalWidth) { return logicalWidth >= kWideFrom; }

    // Never fails: what cannot be read is "Unknown".
    QCoro::Task<DeviceProfile> get();

    // Called by the root view on every build of the frame.
    void updateScreenMetrics(bool isWide, double devicePixelRatio, double height, double width, double textScale);

private:
    struct Metrics {
        bool isWide = false;
        double dpr = 1.0;
        double height = 0;
        double width = 0;
        double textScale = 1.0;
    };

    std::shared_ptr<DeviceInfoSource> m_source;
    std::optional<Metrics> m_metrics;
};

} // namespace pylo::hub
