#pragma once

#include <chrono>

#include <QStringList>

#include "platform/secret_store.h"

namespace pylo::core {

// SecretStore over qtkeychain (Secret Service on Linux, Keychain on macOS, Credential Manager on
// Windows). The plain-text fallback of qtkeychain is never used.
class KeychainSecretStore final : public SecretStore {
public:
    // A locked keyring may show its unlock prompt forever; no job waits longer than this.
    static constexpr std::chrono::milliseconds kDefaultTimeout{std::chrono::seconds(10)};

    // qtkeychain cannot list a service's entries, so removeAll() deletes the keys given here
    // plus every key this store has written since.
    KeychainSecretStore(QString service, QStringList knownKeys, std::chrono::milliseconds timeout = kDefaultTimeout);
    ~KeychainSecretStore() override;

    const QString &service() const { return m_service; }
    QStringList knownKeys() const;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<void> removeAll() override;

    // The name of a qtkeychain error code ("AccessDenied", "NoBackendAvailable", ...).
    static QString errorName(int keychainError);

private:
    void remember(const QString &key);

    QString m_service;
    QStringList m_knownKeys;
    std::chrono::milliseconds m_timeout;
};

} // namespace pylo::core
