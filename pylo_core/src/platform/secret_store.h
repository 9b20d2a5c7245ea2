#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace pylo::core {

// The entries of one service in the platform's secret store.
// Failures are thrown as PlatformError (code = the backend's error name, message = its text).
// An absent key reads as none; removing an absent key succeeds.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
    // Removes every entry of the service this store knows of.
    virtual QCoro::Task<void> removeAll() = 0;
};

} // namespace pylo::core
