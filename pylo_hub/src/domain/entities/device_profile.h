#pragma once

#include <optional>

#include <QString>

#include "core/utils/build_version.h"
#include "utils/json_read.h"

namespace pylo::hub {

// The running program's version as usage records report it.
inline const QString kAnalyticsAppVersion = BuildVersion::kVersion;
inline const QString kAnalyticsAppBuild = QStringLiteral("100");

// The device and window a usage event came from; every event but a crash carries it as `device`.
struct DeviceProfile {
    QString platform;   // "windows", "linux", ...
    QString deviceName; // "Unknown" when unreadable
    QString osVersion;  // "major.minor.build", "Unknown" when unreadable
    QString appVersion = kAnalyticsAppVersion;
    QString appBuild = kAnalyticsAppBuild;
    QString locale; // "ru_RU"; "Unknown" when unreadable
    // Known once the window has reported them.
    std::optional<double> screenWidth;
    std::optional<double> screenHeight;
    std::optional<double> dpi; // device pixel ratio
    std::optional<double> textScale;
    std::optional<bool> isWide;

    // Keys in a fixed order (the dashboard and exports show them as written); the window metrics
    // only when known.
    core::Json toJson() const;
    friend bool operator==(const DeviceProfile &, const DeviceProfile &) = default;
};

} // namespace pylo::hub
