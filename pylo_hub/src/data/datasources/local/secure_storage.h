#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QString>
#include <QStringList>

#include "error/exceptions.h"
#include "interfaces/secure_token_storage.h"
#include "platform/secret_store.h"
#include "utils/async_lock.h"
#include "utils/shared_result.h"

namespace pylo::hub {

// The signed-in user's secrets in the platform's secret store. A store whose entries can no
// longer be decrypted (a reinstalled system, a changed keyring password) is wiped once and the
// operation retried; any other failure leaves the data alone. No operation throws.
class SecureStorage final : public core::SecureTokenStorage {
public:
    static inline const QString kAccessTokenKey = QStringLiteral("access_token");
    static inline const QString kRefreshTokenKey = QStringLiteral("refresh_token");
    static inline const QString kUserIdKey = QStringLiteral("user_id");
    // Every key this storage writes: what a KeychainSecretStore must know to wipe them all.
    static QStringList allKeys() { return {kAccessTokenKey, kRefreshTokenKey, kUserIdKey}; }

    explicit SecureStorage(std::shared_ptr<core::SecretStore> store);
    // The caller keeps the store alive for as long as this storage.
    explicit SecureStorage(core::SecretStore &store);
    ~SecureStorage() override;

    SecureStorage(const SecureStorage &) = delete;
    SecureStorage &operator=(const SecureStorage &) = delete;

    QCoro::Task<std::optional<QString>> getAccessToken() override;
    QCoro::Task<std::optional<QString>> getRefreshToken() override;
    QCoro::Task<std::optional<QString>> getUserId() override;
    QCoro::Task<void> saveTokens(QString accessToken, std::optional<QString> refreshToken) override;
    QCoro::Task<void> clearTokens() override;
    QCoro::Task<void> saveUserId(QString userId) override;

    // Whether a store error says the stored entries cannot be decrypted any more.
    static bool isCorruption(const core::PlatformError &error);

    // What a write operation answers.
    struct Done {};

    // Runs one operation while holding this storage's lock and answers its result; none when it
    // failed. A corrupt store is wiped and the operation run once more. Instantiated for
    // std::optional<QString> (reads) and Done (writes). The operation gets the store as its
    // argument; the call keeps the store and the lock alive itself, so the storage may go away
    // while it runs.
    template <typename T>
    QCoro::Task<std::optional<T>> safeOperation(std::function<QCoro::Task<T>(std::shared_ptr<core::SecretStore>)> operation);

private:
    struct PendingReads;
    struct Said;
    template <typename T>
    static QCoro::Task<std::optional<T>>
    runSafely(std::shared_ptr<core::SecretStore> store, core::AsyncLock lock, std::shared_ptr<PendingReads> reads,
              std::shared_ptr<Said> said, std::function<QCoro::Task<T>(std::shared_ptr<core::SecretStore>)> operation);
    QCoro::Task<std::optional<QString>> readKey(QString key);
    // A write or removal was asked for: reads asked from now on see its result.
    void writeAsked() { ++m_reads->writesAsked; }

    // The reads that wait, run or were answered, by key. The platform's store answers one job at a
    // time (slowly, over the session bus), and at start the API client, the usage analytics and
    // the session check each ask for the same entries: a read of a key that was read before, with
    // no write asked since, takes that read's answer instead of queueing a job of its own. Only
    // this program writes its entries, and every write of it goes through here; a read that
    // failed is not kept, and a wipe of the store counts as a write of every key.
    struct PendingReads {
        struct Read {
            core::SharedResult<std::optional<QString>> answer;
            quint64 writesAsked = 0;
            quint64 serial = 0;
        };
        QHash<QString, Read> byKey;
        quint64 writesAsked = 0;
        quint64 serials = 0;
    };

    // What the log was told. A keyring that cannot be reached (no session bus, no Secret Service)
    // fails every call the same way, and a start makes several: the first failure is said, the
    // rest of the run's are handled alike without a word.
    struct Said {
        bool transientFailure = false;
    };

    std::shared_ptr<core::SecretStore> m_store;
    core::AsyncLock m_lock;
    std::shared_ptr<PendingReads> m_reads = std::make_shared<PendingReads>();
    std::shared_ptr<Said> m_said = std::make_shared<Said>();
};

extern template QCoro::Task<std::optional<std::optional<QString>>>
    SecureStorage::safeOperation(std::function<QCoro::Task<std::optional<QString>>(std::shared_ptr<core::SecretStore>)>);
extern template QCoro::Task<std::optional<SecureStorage::Done>>
    SecureStorage::safeOperation(std::function<QCoro::Task<Done>(std::shared_ptr<core::SecretStore>)>);

} // namespace pylo::hub
