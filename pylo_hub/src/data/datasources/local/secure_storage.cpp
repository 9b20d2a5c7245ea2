#include "data/datasources/local/secure_storage.h"

#include "platform/log_channels.h"

namespace pylo::hub {

using core::Exception;
using core::PlatformError;

SecureStorage::SecureStorage(std::shared_ptr<core::SecretStore> store) : m_store(std::move(store)) {}

SecureStorage::SecureStorage(core::SecretStore &store)
    : m_store(std::shared_ptr<core::SecretStore>(&store, [](core::SecretStore *) {})) {}

SecureStorage::~SecureStorage() = default;

bool SecureStorage::isCorruption(const PlatformError &error) {
    const QString message = error.platformMessage().value_or(QString()).toLower();
    const QString code = error.code().toLower();
    static const QStringList messageMarks = {QStringLiteral("decryption"), QStringLiteral("badpadding"),
                                             QStringLiteral("aeadbadtag"), QStringLiteral("invalidkey")};
    for (const QString &mark : messageMarks) {
        if (message.contains(mark))
            return true;
    }
    return code.contains(QLatin1String("decryption")) || code.contains(QLatin1String("security"));
}

template <typename T>
QCoro::Task<std::optional<T>> SecureStorage::safeOperation(std::function<QCoro::Task<T>()> operation) {
    // Held across the repair too: another call's write must not land between the wipe and the retry.
    const auto guard = co_await m_lock.lock();
    try {
        co_return std::optional<T>(std::in_place, co_await operation());
    } catch (const PlatformError &e) {
        if (!isCorruption(e)) {
            qCWarning(lcSecureStorage).noquote()
                << "SecureStorage: Transient operation failure, skipping self-healing (data preserved)."
                << e.textForm();
            co_return std::nullopt;
        }
        qCWarning(lcSecureStorage).noquote()
            << "SecureStorage: Keystore corruption detected. Attempting self-healing by clearing storage."
            << e.textForm();
    } catch (const Exception &e) {
        qCWarning(lcSecureStorage).noquote()
            << "SecureStorage: Transient operation failure, skipping self-healing (data preserved)." << e.textForm();
        co_return std::nullopt;
    }
    // Only a corrupt store gets here (co_await is not allowed inside a handler).
    try {
        co_await m_store->removeAll();
        co_return std::optional<T>(std::in_place, co_await operation());
    } catch (const Exception &e) {
        qCCritical(lcSecureStorage).noquote() << "SecureStorage: Self-healing retry failed" << e.textForm();
    }
    co_return std::nullopt;
}

template QCoro::Task<std::optional<std::optional<QString>>>
    SecureStorage::safeOperation(std::function<QCoro::Task<std::optional<QString>>()>);
template QCoro::Task<std::optional<SecureStorage::Done>>
    SecureStorage::safeOperation(std::function<QCoro::Task<Done>()>);

// The operations are built as named locals: GCC 12 destroys a lambda converted to std::function
// twice when that conversion happens inside a co_await expression.

QCoro::Task<std::optional<QString>> SecureStorage::readKey(QString key) {
    std::function<QCoro::Task<std::optional<QString>>()> operation = [this, key] { return m_store->read(key); };
    auto result = co_await safeOperation<std::optional<QString>>(std::move(operation));
    co_return result.value_or(std::nullopt);
}

QCoro::Task<std::optional<QString>> SecureStorage::getAccessToken() { return readKey(kAccessTokenKey); }

QCoro::Task<std::optional<QString>> SecureStorage::getRefreshToken() { return readKey(kRefreshTokenKey); }

QCoro::Task<std::optional<QString>> SecureStorage::getUserId() { return readKey(kUserIdKey); }

// Both tokens form one operation, so a repair after a failed refresh-token write restores the
// access token as well.
QCoro::Task<void> SecureStorage::saveTokens(QString accessToken, std::optional<QString> refreshToken) {
    std::function<QCoro::Task<Done>()> operation = [this, accessToken, refreshToken]() -> QCoro::Task<Done> {
        co_await m_store->write(kAccessTokenKey, accessToken);
        if (refreshToken)
            co_await m_store->write(kRefreshTokenKey, *refreshToken);
        co_return Done{};
    };
    co_await safeOperation<Done>(std::move(operation));
}

QCoro::Task<void> SecureStorage::clearTokens() {
    std::function<QCoro::Task<Done>()> operation = [this]() -> QCoro::Task<Done> {
        co_await m_store->remove(kAccessTokenKey);
        co_await m_store->remove(kRefreshTokenKey);
        co_return Done{};
    };
    co_await safeOperation<Done>(std::move(operation));
}

QCoro::Task<void> SecureStorage::saveUserId(QString userId) {
    std::function<QCoro::Task<Done>()> operation = [this, userId]() -> QCoro::Task<Done> {
        co_await m_store->write(kUserIdKey, userId);
        co_return Done{};
    };
    co_await safeOperation<Done>(std::move(operation));
}

} // namespace pylo::hub
