/*
 * Hands out one QLoggingCategory for each channel name, made when the name is first asked for and
 * kept in a static map. The accessors pass their fixed names to logChannel(), so a name leads to
 * the same category wherever it is used.
 */
#include "platform/log_channels.h"

#include <map>
#include <memory>
#include <mutex>

const QLoggingCategory &lcApi() { return pylo::core::logChannel(QStringLiteral("PYLO_HUB_API")); }
const QLoggingCategory &lcFailureMapper() { return pylo::core::logChannel(QStringLiteral("FailureMapper")); }
const QLoggingCategory &lcSecureStorage() { return pylo::core::logChannel(QStringLiteral("PYLO_HUB_SECURE_STORAGE")); }
const QLoggingCategory &lcNetworkInfo() { return pylo::core::logChannel(QStringLiteral("PYLO_HUB_NETWORK_INFO")); }
const QLoggingCategory &lcConfig() { return pylo::core::logChannel(QStringLiteral("PYLO_HUB_CONFIG")); }
const QLoggingCategory &lcPreferences() { return pylo::core::logChannel(QStringLiteral("PYLO_HUB_PREFERENCES")); }
const QLoggingCategory &lcClock() { return pylo::core::logChannel(QStringLiteral("PYLO_HUB_APP_CLOCK")); }
const QLoggingCategory &lcDesktopWindow() { return pylo::core::logChannel(QStringLiteral("PYLO_HUB_DESKTOP_WINDOW")); }
const QLoggingCategory &lcPlatformInfo() { return pylo::core::logChannel(QStringLiteral("PYLO_HUB_PLATFORM_INFO")); }

namespace pylo::core {

const QLoggingCategory &logChannel(const QString &name) {
    static std::mutex mutex;
    // QLoggingCategory keeps the pointer to its name, so the bytes live beside the category.
    struct Entry {
        QByteArray name;
        std::unique_ptr<QLoggingCategory> category;
    };
    static std::map<QString, Entry> channels;
    // Held over both the search and the insertion, so two threads asking for a new name at once
    // cannot make two categories.
    std::lock_guard lock(mutex);
    auto it = channels.find(name);
    if (it == channels.end()) {
        Entry e{name.toUtf8(), nullptr};
        // The name moves into the map before the category is made, so the category points at the
        // stored bytes. Map entries stay in place when others are added, which keeps that pointer
        // and the returned references valid.
        it = channels.emplace(name, std::move(e)).first;
        it->second.category = std::make_unique<QLoggingCategory>(it->second.name.constData());
    }
    return *it->second.category;
}

} // namespace pylo::core
