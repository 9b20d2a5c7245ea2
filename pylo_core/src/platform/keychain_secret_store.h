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

    // Starts reading `keys` of `service` now, in this order, so that the first read of each by a
    // store of that service takes this answer instead of asking again. The keyring's first answer
    // (loading its library, its bus connection and session) takes tens of milliseconds that a
    // start spends on building its views meanwhile. A write or removal of a key drops its answer;
    // a read ahead past `timeout` is a "Timeout" to the read that takes it.
    static void readAhead(const QString &service, const QStringList &keys,
                          std::chrono::milliseconds timeout = kDefaultTimeout);

    // The name of a qtkeychain error code ("AccessDenied", "NoBackendAvailable", ...).
    static QString errorName(int keychainError);

private:
    void remember(const QString &key);

    QString m_service;
    QStringList m_knownKeys;
    std::chrono::milliseconds m_timeout;
};

} // namespace pylo::core
