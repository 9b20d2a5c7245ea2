#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include "platform/app_config.h"

namespace pylo::core {
class InterfaceStatusSource;
class PreferencesStore;
class SecretStore;
class ServiceLocator;
} // namespace pylo::core

namespace pylo::hub {

class DeviceInfoSource;
class LocalNotifications;

enum class RegistrationKind { EagerSingleton, LazySingleton, Factory, AwaitedFactory };

// One step of filling the locator: a type was registered, or an object of a registered type was
// built (a singleton once, a factory's product at every lookup).
struct RegistrationStep {
    enum class What { Registered, Built };
    What what;
    // The registered type without namespaces: "ThemeBloc", "NetworkInfo".
    QString typeName;
    RegistrationKind kind;
    friend bool operator==(const RegistrationStep &, const RegistrationStep &) = default;
};

// The pieces of the platform the registration builds on. The application takes this computer's
// (ofThisComputer); a test hands in its own, and may listen to every step.
struct PlatformEdges {
    core::AppConfig config;
    // The platform's key-value preferences store; the one registration that is awaited.
    std::function<QCoro::Task<std::shared_ptr<core::PreferencesStore>>()> preferencesStore;
    // The platform's secure store, under the secure token store.
    std::function<std::shared_ptr<core::SecretStore>()> secretStore;
    // The platform's device information, under the device profile.
    std::function<std::shared_ptr<DeviceInfoSource>()> deviceInformation;
    // The platform's local notifications, under the notification service (asked only when that
    // service is first looked up).
    std::function<std::shared_ptr<LocalNotifications>()> localNotifications;
    // The platform's network interfaces, under NetworkInfo; empty: this computer's.
    std::function<std::unique_ptr<core::InterfaceStatusSource>()> networkInterfaces;
    // The clock the admin panel's analytics measure their period and "now" by; empty: this
    // computer's. The events are stamped by this computer's clock whatever it says.
    std::function<QDateTime()> dashboardClock;
    // Told of every registration and every build, in order; may be empty.
    std::function<void(const RegistrationStep &)> onStep;

    static PlatformEdges ofThisComputer(core::AppConfig config);
    // Starts reading the entries of this computer's secret store, in the order the session check
    // reads them; the store of ofThisComputer takes the answers.
    static void readSecretsAhead();
};

// Fills the locator once, in the fixed order of the application's registrations: the core and
// desktop packages' own first, then the preferences store (awaited), then the application's in
// order without waiting. Eager singletons are built at their registration, lazy ones at their
// first lookup, factories at every lookup. Then the application clock is built and given the
// preferences store, which restores the saved time travel.
//
// Nothing is caught: a failing preferences store or a throwing eager constructor ends it with
// that error, and nothing after the failing registration is registered. The locator must outlive
// everything it registers and the returned task.
QCoro::Task<void> configureDependencies(core::ServiceLocator &locator, PlatformEdges edges);

} // namespace pylo::hub
