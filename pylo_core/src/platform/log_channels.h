#pragma once

#include <QLoggingCategory>

// One logging category per diagnostics channel, and one way to name one: a function of the
// component, `const QLoggingCategory &xLog()`, that returns core::logChannel("NAME") (declared
// in the component's header when other files log on it too). Nothing secret is ever written to
// any of them. The core's own channels:
const QLoggingCategory &lcApi();           // "PYLO_HUB_API": the HTTP layer and its interceptors
const QLoggingCategory &lcFailureMapper(); // "FailureMapper": the mapper's default channel
const QLoggingCategory &lcSecureStorage(); // "PYLO_HUB_SECURE_STORAGE"
const QLoggingCategory &lcNetworkInfo();   // "PYLO_HUB_NETWORK_INFO"
const QLoggingCategory &lcConfig();        // "PYLO_HUB_CONFIG"
const QLoggingCategory &lcPreferences();   // "PYLO_HUB_PREFERENCES"
const QLoggingCategory &lcClock();         // "PYLO_HUB_APP_CLOCK"
const QLoggingCategory &lcDesktopWindow(); // "PYLO_HUB_DESKTOP_WINDOW": the window and tray service
const QLoggingCategory &lcPlatformInfo();  // "PYLO_HUB_PLATFORM_INFO"

namespace pylo::core {
// The category for a channel name given at run time (a repository's own channel). Categories are
// created once per name and live for the whole run, as QLoggingCategory requires.
const QLoggingCategory &logChannel(const QString &name);
} // namespace pylo::core
