#pragma once

#include <QLoggingCategory>

// One logging category per diagnostics channel. Nothing secret is ever written to any of them.
Q_DECLARE_LOGGING_CATEGORY(lcApi)            // "PYLO_HUB_API": the HTTP layer and its interceptors
Q_DECLARE_LOGGING_CATEGORY(lcFailureMapper)  // "FailureMapper": the mapper's default channel
Q_DECLARE_LOGGING_CATEGORY(lcSecureStorage)  // "PYLO_HUB_SECURE_STORAGE"
Q_DECLARE_LOGGING_CATEGORY(lcNetworkInfo)    // "PYLO_HUB_NETWORK_INFO"
Q_DECLARE_LOGGING_CATEGORY(lcConfig)         // "PYLO_HUB_CONFIG"
Q_DECLARE_LOGGING_CATEGORY(lcPreferences)    // "PYLO_HUB_PREFERENCES"
Q_DECLARE_LOGGING_CATEGORY(lcClock)          // "PYLO_HUB_APP_CLOCK"
Q_DECLARE_LOGGING_CATEGORY(lcDesktopWindow)  // "PYLO_HUB_DESKTOP_WINDOW": the window and tray service
Q_DECLARE_LOGGING_CATEGORY(lcPlatformInfo)   // "PYLO_HUB_PLATFORM_INFO"

namespace pylo::core {
// The category for a channel name given at run time (a repository's own channel). Categories are
// created once per name and live for the whole run, as QLoggingCategory requires.
const QLoggingCategory &logChannel(const QString &name);
} // namespace pylo::core
