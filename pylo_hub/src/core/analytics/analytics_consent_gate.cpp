/*
 * Decides from an event's name and the user's consent whether the event may be recorded, and
 * converts consent to and from the text it is stored as.
 */
#include "core/analytics/analytics_consent_gate.h"

#include "core/analytics/analytics_events.h"

namespace pylo::hub {

bool AnalyticsConsentGate::isCrashEvent(const QString &eventName) {
    return eventName == QLatin1String(analytics::event::crash) || eventName == QLatin1String(analytics::event::uiCrash);
}

bool AnalyticsConsentGate::shouldRecord(const QString &eventName, AnalyticsConsent consent) {
    // Unknown consent passes like granted: "app_launch" is dropped only on denied, "crash" never.
    return consent != AnalyticsConsent::denied || isCrashEvent(eventName);
}

QString analyticsConsentName(AnalyticsConsent consent) {
    switch (consent) {
    case AnalyticsConsent::granted:
        return QStringLiteral("granted");
    case AnalyticsConsent::denied:
        return QStringLiteral("denied");
    case AnalyticsConsent::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

AnalyticsConsent analyticsConsentFromName(const std::optional<QString> &name) {
    // An empty optional equals no string, so a missing value falls through both tests to unknown.
    if (name == QStringLiteral("granted"))
        return AnalyticsConsent::granted;
    if (name == QStringLiteral("denied"))
        return AnalyticsConsent::denied;
    return AnalyticsConsent::unknown;
}

} // namespace pylo::hub
