#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

namespace pylo::core {

// What the platform tells about this computer.
struct DeviceInformation {
    QString computerName;
    QString operatingSystem; // e.g. "Debian GNU/Linux 12 (bookworm)"
    QString operatingSystemVersion;
};

// The platform's device-information service. It may fail; callers decide what a failure means.
class DeviceInfoSource {
public:
    virtual ~DeviceInfoSource() = default;
    virtual QCoro::Task<DeviceInformation> deviceInfo() = 0;
};

// The host name and operating system as Qt reports them.
class SystemDeviceInfoSource final : public DeviceInfoSource {
public:
    QCoro::Task<DeviceInformation> deviceInfo() override;
};

class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    // The name of this computer, as the list of signed-in devices shows it. Never fails.
    virtual QCoro::Task<QString> getDeviceName() = 0;
};

class PlatformInfoImpl final : public PlatformInfo {
public:
    static inline const QString kUnnamedDevice = QStringLiteral("Windows PC");
    static inline const QString kUnknownDevice = QStringLiteral("Unknown Device");

    explicit PlatformInfoImpl(std::unique_ptr<DeviceInfoSource> source);

    QCoro::Task<QString> getDeviceName() override;

private:
    std::unique_ptr<DeviceInfoSource> m_source;
};

} // namespace pylo::core
