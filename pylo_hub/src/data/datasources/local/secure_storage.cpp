#include "data/datasources/local/secure_storage.h"

#include <utility>

#include "platform/log_channels.h"

namespace pylo::hub {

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
QCoro::Task<std::optional<T>>
SecureStorage::safeOperation(std::function<QCoro::Task<T>(std::shared_ptr<core::SecretStore>)> operation) {
    return runSafely<T>(m_store, m_lock, m_reads, m_said, std::move(operation));
}

namespace {
// A failure that leaves the data alone: said the first time only (see SecureStorage::Said).
void sayTransientFailure(bool &said, const QString &error) {
    if (std::exchange(said, true))
        return;
    qCWarning(lcSecureStorage).noquote()
        << "SecureStorage: Transient operation failure, skipping self-healing (data preserved)." << error;
}
} // namespace

template <typename T>
QCoro::Task<std::optional<T>>
SecureStorage::runSafely(std::shared_ptr<core::SecretStore> store, core::AsyncLock lock, std::shared_ptr<PendingReads> reads,
                         std::shared_ptr<Said> said,
                         std::function<QCoro::Task<T>(std::shared_ptr<core::SecretStore>)> operation) {
    // Held across the repair too: another call's write must not land between the wipe and the retry.
    const auto guard = co_await lock.lock();
    try {
        co_return std::optional<T>(std::in_place, co_await operation(store));
    } catch (const PlatformError &e) {
        if (!isCorruption(e)) {
            sayTransientFailure(said->transientFailure, e.textForm());
            co_return std::nullopt;
        }
        qCWarning(lcSecureStorage).noquote()
            << "SecureStorage: Keystore corruption detected. Attempting self-healing by clearing storage." << e.textForm();
    } catch (...) {
        // Whatever else the keyring layer throws (ours or not) is no sign of damage, and reaches
        // no caller: a failed read looks like an empty store, a failed write is only logged.
        sayTransientFailure(said->transientFailure, core::textFormOf(std::current_exception()));
        co_return std::nullopt;
    }
    // Only a corrupt store gets here (co_await is not allowed inside a handler).
    try {
        // Every entry goes: answers read before the wipe are out of date.
        ++reads->writesAsked;
        co_await store->removeAll();
        co_return std::optional<T>(std::in_place, co_await operation(store));
    } catch (...) {
        qCCritical(lcSecureStorage).noquote()
            << "SecureStorage: Self-healing retry failed" << core::textFormOf(std::current_exception());
    }
    co_return std::nullopt;
}

template QCoro::Task<std::optional<std::optional<QString>>>
    SecureStorage::safeOperation(std::function<QCoro::Task<std::optional<QString>>(std::shared_ptr<core::SecretStore>)>);
template QCoro::Task<std::optional<SecureStorage::Done>>
    SecureStorage::safeOperation(std::function<QCoro::Task<Done>(std::shared_ptr<core::SecretStore>)>);

namespace {
using Store = std::shared_ptr<core::SecretStore>;

// The operations: coroutines that take everything as parameters, so nothing they use can die
// under them.
QCoro::Task<std::optional<QString>> readEntry(Store store, QString key) { co_return co_await store->read(key); }

QCoro::Task<SecureStorage::Done> writeTokens(Store store, QString accessToken, std::optional<QString> refreshToken) {
    co_await store->write(SecureStorage::kAccessTokenKey, accessToken);
    if (refreshToken)
        co_await store->write(SecureStorage::kRefreshTokenKey, *refreshToken);
    co_return SecureStorage::Done{};
}

QCoro::Task<SecureStorage::Done> removeTokens(Store store) {
    co_await store->remove(SecureStorage::kAccessTokenKey);
    co_await store->remove(SecureStorage::kRefreshTokenKey);
    co_return SecureStorage::Done{};
}

QCoro::Task<SecureStorage::Done> writeUserId(Store store, QString userId) {
    co_await store->write(SecureStorage::kUserIdKey, userId);
    co_return SecureStorage::Done{};
}
} // namespace

// The operations are built as named locals: GCC 12 destroys a lambda converted to std::function
// twice when that conversion happens inside a co_await expression. The lambdas are no coroutines:
// they only hand their copied values to one.

QCoro::Task<std::optional<QString>> SecureStorage::readKey(QString key) {
    // Only `reads` is used past the first suspension: the storage may go away meanwhile.
    const std::shared_ptr<PendingReads> reads = m_reads;
    if (const auto under = reads->byKey.constFind(key);
        under != reads->byKey.cend() && under->writesAsked == reads->writesAsked) {
        const core::SharedResult<std::optional<QString>> answer = under->answer;
        co_return co_await answer;
    }
    const quint64 serial = ++reads->serials;
    core::SharedResult<std::optional<QString>> answer;
    reads->byKey.insert(key, PendingReads::Read{answer, reads->writesAsked, serial});
    std::function<QCoro::Task<std::optional<QString>>(Store)> operation = [key](Store store) {
        return readEntry(std::move(store), key);
    };
    std::optional<std::optional<QString>> read;
    std::exception_ptr failure;
    try {
        read = co_await safeOperation<std::optional<QString>>(std::move(operation));
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<QString> value = read.value_or(std::nullopt);
    // A failed read answers none this time; the next one asks the store again.
    if (failure || !read) {
        if (const auto mine = reads->byKey.constFind(key); mine != reads->byKey.cend() && mine->serial == serial)
            reads->byKey.erase(mine);
    }
    if (failure) {
        answer.fail(failure);
        std::rethrow_exception(failure);
    }
    answer.complete(value);
    co_return value;
}

QCoro::Task<std::optional<QString>> SecureStorage::getAccessToken() { return readKey(kAccessTokenKey); }

QCoro::Task<std::optional<QString>> SecureStorage::getRefreshToken() { return readKey(kRefreshTokenKey); }

QCoro::Task<std::optional<QString>> SecureStorage::getUserId() { return readKey(kUserIdKey); }

// Both tokens form one operation, so a repair after a failed refresh-token write restores the
// access token as well.
QCoro::Task<void> SecureStorage::saveTokens(QString accessToken, std::optional<QString> refreshToken) {
    writeAsked();
    std::function<QCoro::Task<Done>(Store)> operation = [accessToken, refreshToken](Store store) {
        return writeTokens(std::move(store), accessToken, refreshToken);
    };
    co_await safeOperation<Done>(std::move(operation));
}

QCoro::Task<void> SecureStorage::clearTokens() {
    writeAsked();
    std::function<QCoro::Task<Done>(Store)> operation = [](Store store) { return removeTokens(std::move(store)); };
    co_await safeOperation<Done>(std::move(operation));
}

QCoro::Task<void> SecureStorage::saveUserId(QString userId) {
    writeAsked();
    std::function<QCoro::Task<Done>(Store)> operation = [userId](Store store) {
        return writeUserId(std::move(store), userId);
    };
    co_await safeOperation<Done>(std::move(operation));
}

} // namespace pylo::hub
