/*
 * Supplies a registration under test with in-memory or fixed substitutes for the platform, and
 * keeps a record of what it does with them. Edges owns the shared objects, and platformEdges()
 * wraps them in the callbacks of a PlatformEdges, so a test can look into the same secrets and
 * notifications the registration was handed. Each step reported through onStep lands in one list,
 * which registered() and built() filter by kind.
 */
#pragma once

// The platform pieces of the registration, made for tests: the preferences in a file of the
// test's directory, a secret store in memory, a fixed device, notifications that need no set-up;
// and the registration's steps as the test reads them.
#include <map>
#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "core/notifications/notification_service.h"
#include "data/repositories/device_profile_provider.h"
#include "di/injection.h"
#include "platform/preferences_store.h"
#include "platform/secret_store.h"

namespace injection_test {

class MemorySecretStore final : public pylo::core::SecretStore {
public:
    std::map<QString, QString> entries;
    int reads = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        const auto it = entries.find(key);
        // A missing key gives nullopt, while a stored empty string comes back as a present, empty
        // value. The read is counted in both cases.
        co_return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        entries[key] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        entries.erase(key);
        co_return;
    }
    QCoro::Task<void> removeAll() override {
        entries.clear();
        co_return;
    }
};

class FixedDevice final : public pylo::hub::DeviceInfoSource {
public:
    QCoro::Task<pylo::hub::DeviceInfo> read() override {
        co_return pylo::hub::DeviceInfo{QStringLiteral("LAB-PC-7"), 10, 0, 19045};
    }
    QString localeName() override { return QStringLiteral("ru_RU"); }
};

class CountingNotifications final : public pylo::hub::LocalNotifications {
public:
    int initializations = 0;
    QCoro::Task<void> initialize() override {
        ++initializations;
        co_return;
    }
    QCoro::Task<void> show(int, pylo::hub::LocalNotification) override { co_return; }
    QCoro::Task<void> cancel(int) override { co_return; }
};

// A coroutine of its own rather than a coroutine lambda: the by-value parameter lives in the
// coroutine frame, whereas a lambda's captures stay in the closure and could go before the task
// ends.
inline QCoro::Task<std::shared_ptr<pylo::core::PreferencesStore>>
handOver(std::shared_ptr<pylo::core::PreferencesStore> preferences) {
    co_return preferences;
}

// What the test gave the registration and what it saw of it.
struct Edges {
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it. Members are destroyed in reverse order,
    // which also drops this reference before the directory is removed.
    std::shared_ptr<pylo::core::SettingsPreferencesStore> preferences =
        std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<CountingNotifications> notifications = std::make_shared<CountingNotifications>();
    int notificationGetterCalls = 0;
    QList<pylo::hub::RegistrationStep> steps;

    // Keeps the order of the steps and any repeats: Registered A, Built A, Registered B gives A, B
    // for Registered and A for Built.
    QStringList namesOf(pylo::hub::RegistrationStep::What what) const {
        QStringList names;
        for (const auto &step : steps)
            if (step.what == what)
                names << step.typeName;
        return names;
    }
    QStringList registered() const { return namesOf(pylo::hub::RegistrationStep::What::Registered); }
    QStringList built() const { return namesOf(pylo::hub::RegistrationStep::What::Built); }

    // The API host is a closed port of this machine: the connectivity monitor finds it offline
    // and nothing leaves 127.0.0.1.
    pylo::hub::PlatformEdges platformEdges() {
        pylo::core::AppConfig config;
        config.apiBaseUrl = QUrl(QStringLiteral("https://127.0.0.1:9"));
        config.siteBaseUrl = QUrl(QStringLiteral("https://127.0.0.1:9"));
        config.themesBaseUrl = QUrl(QStringLiteral("https://127.0.0.1:9"));
        config.webBaseUrl = QUrl(QStringLiteral("https://web.test"));
        config.productDomain = QStringLiteral("pylo.example");
        pylo::hub::PlatformEdges edges;
        edges.config = config;
        edges.preferencesStore = [prefs = preferences] { return handOver(prefs); };
        edges.secretStore = [store = secrets] { return store; };
        // Makes a new device on each call, unlike the stores and notifications, which are the same
        // object every time.
        edges.deviceInformation = [] { return std::make_shared<FixedDevice>(); };
        // Captures this, as onStep does, so the Edges object must stay in place and outlive every
        // use of these callbacks. The two stores are captured as shared pointers instead.
        edges.localNotifications = [this] {
            ++notificationGetterCalls;
            return notifications;
        };
        edges.onStep = [this](const pylo::hub::RegistrationStep &step) { steps << step; };
        return edges;
    }
};

} // namespace injection_test
