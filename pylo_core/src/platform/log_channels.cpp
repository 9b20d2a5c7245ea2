#include "platform/log_channels.h"

#include <map>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcApi, "PYLO_HUB_API")
Q_LOGGING_CATEGORY(lcFailureMapper, "FailureMapper")
Q_LOGGING_CATEGORY(lcSecureStorage, "PYLO_HUB_SECURE_STORAGE")
Q_LOGGING_CATEGORY(lcNetworkInfo, "PYLO_HUB_NETWORK_INFO")
Q_LOGGING_CATEGORY(lcConfig, "PYLO_HUB_CONFIG")
Q_LOGGING_CATEGORY(lcPreferences, "PYLO_HUB_PREFERENCES")
Q_LOGGING_CATEGORY(lcClock, "PYLO_HUB_APP_CLOCK")
Q_LOGGING_CATEGORY(lcDesktopWindow, "PYLO_HUB_DESKTOP_WINDOW")
Q_LOGGING_CATEGORY(lcPlatformInfo, "PYLO_HUB_PLATFORM_INFO")

namespace pylo::core {

const QLoggingCategory &logChannel(const QString &name) {
    static std::mutex mutex;
    // QLoggingCategory keeps the pointer to its name, so the bytes live beside the category.
    struct Entry {
        QByteArray name;
        std::unique_ptr<QLoggingCategory> category;
    };
    static std::map<QString, Entry> channels;
    std::lock_guard lock(mutex);
    auto it = channels.find(name);
    if (it == channels.end()) {
        Entry e{name.toUtf8(), nullptr};
        it = channels.emplace(name, std::move(e)).first;
        it->second.category = std::make_unique<QLoggingCategory>(it->second.name.constData());
    }
    return *it->second.category;
}

} // namespace pylo::core
