/*
 * Reads the host name and operating system through Qt and turns the host name into a label for
 * display, where a blank name and a failed lookup each give their own fixed text instead of an
 * error.
 */
#include "platform/platform_info.h"

#include <QSysInfo>

#include "error/exceptions.h"
#include "platform/log_channels.h"

namespace pylo::core {

QCoro::Task<DeviceInformation> SystemDeviceInfoSource::deviceInfo() {
    DeviceInformation info;
    info.computerName = QSysInfo::machineHostName();
    info.operatingSystem = QSysInfo::prettyProductName();
    info.operatingSystemVersion = QSysInfo::productVersion();
    co_return info;
}

PlatformInfoImpl::PlatformInfoImpl(std::unique_ptr<DeviceInfoSource> source) : m_source(std::move(source)) {}

QCoro::Task<QString> PlatformInfoImpl::getDeviceName() {
    QString name;
    bool failed = false;
    try {
        // Thrown inside the try so that a null source takes the same path as a failing one and
        // answers kUnknownDevice.
        if (!m_source)
            throw StateError("no device-information service");
        auto task = m_source->deviceInfo();
        const DeviceInformation info = co_await std::move(task);
        // Trimmed before the test for emptiness, so a name of spaces only becomes kUnnamedDevice.
        name = info.computerName.trimmed();
    } catch (const std::exception &e) {
        qCWarning(lcPlatformInfo).noquote() << "Device information unavailable:" << e.what();
        failed = true;
    } catch (...) {
        qCWarning(lcPlatformInfo) << "Device information unavailable";
        failed = true;
    }
    if (failed)
        co_return kUnknownDevice;
    if (name.isEmpty())
        co_return kUnnamedDevice;
    co_return name;
}

} // namespace pylo::core
