#pragma once

#include <optional>

#include <QString>

#include "core/analytics/analytics_repository.h"

namespace pylo::hub {

namespace AnalyticsConsentGate {
// Everything is recorded unless the user declined; then only crash reports are.
bool shouldRecord(const QString &eventName, AnalyticsConsent consent);
bool isCrashEvent(const QString &eventName);
} // namespace AnalyticsConsentGate

// "granted", "denied", "unknown".
QString analyticsConsentName(AnalyticsConsent consent);
// Any text but "granted" and "denied" reads as unknown.
AnalyticsConsent analyticsConsentFromName(const std::optional<QString> &name);

} // namespace pylo::hub
