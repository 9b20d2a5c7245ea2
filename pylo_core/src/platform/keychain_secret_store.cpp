#include "platform/keychain_secret_store.h"

#include <memory>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include "error/exceptions.h"
#include "platform/log_channels.h"

namespace pylo::core {

namespace {

// Jobs are not auto-deleted while awaited, so their results can be read after the queued
// finished() arrives; they are released with deleteLater() because that delivery comes from
// inside the job's own signal.
struct LaterDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template <typename J> using JobPtr = std::unique_ptr<J, LaterDeleter>;

template <typename J> JobPtr<J> makeJob(const QString &service, const QString &key) {
    JobPtr<J> job(new J(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it to finish. Past the deadline the job is left to delete itself
// whenever it ends (a keyring prompt may still be open) and Timeout is thrown.
template <typename J> QCoro::Task<void> run(J &job, JobPtr<J> &owner, std::chrono::milliseconds timeout) {
    // Connect before start(): qtkeychain may report an error from inside start().
    auto finished = qCoro(static_cast<QKeychain::Job *>(&job), &QKeychain::Job::finished, timeout);
    job.start();
    const auto result = co_await std::move(finished);
    if (!result.has_value()) {
        QKeychain::Job *abandoned = owner.release();
        abandoned->setAutoDelete(true);
        qCWarning(lcSecureStorage).noquote()
            << "Keychain job for" << abandoned->key() << "did not finish within" << timeout.count() << "ms";
        throw PlatformError(QStringLiteral("Timeout"),
                            QStringLiteral("The keychain did not answer within %1 ms").arg(timeout.count()));
    }
}

PlatformError errorOf(const QKeychain::Job &job) {
    const QString text = job.errorString();
    return PlatformError(KeychainSecretStore::errorName(job.error()),
                         text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, QStringList knownKeys, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_knownKeys(std::move(knownKeys)), m_timeout(timeout) {
    m_knownKeys.removeDuplicates();
}

KeychainSecretStore::~KeychainSecretStore() = default;

QStringList KeychainSecretStore::knownKeys() const { return m_knownKeys; }

void KeychainSecretStore::remember(const QString &key) {
    if (!m_knownKeys.contains(key))
        m_knownKeys.append(key);
}

QString KeychainSecretStore::errorName(int keychainError) {
    switch (keychainError) {
    case QKeychain::NoError:
        return QStringLiteral("NoError");
    case QKeychain::EntryNotFound:
        return QStringLiteral("EntryNotFound");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("CouldNotDeleteEntry");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("AccessDeniedByUser");
    case QKeychain::AccessDenied:
        return QStringLiteral("AccessDenied");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("NoBackendAvailable");
    case QKeychain::NotImplemented:
        return QStringLiteral("NotImplemented");
    case QKeychain::OtherError:
        return QStringLiteral("OtherError");
    }
    return QStringLiteral("UnknownError(%1)").arg(keychainError);
}

// The coroutines below use `this` only before their first suspension, so a store destroyed
// while a job runs is harmless.

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(*job, job, m_timeout);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString value) {
    remember(key);
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(*job, job, m_timeout);
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job);
}

QCoro::Task<void> KeychainSecretStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(*job, job, m_timeout);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw errorOf(*job);
}

QCoro::Task<void> KeychainSecretStore::removeAll() {
    const QStringList keys = m_knownKeys;
    const QString service = m_service;
    const auto timeout = m_timeout;
    // A failing entry must not keep the others alive: try them all, then report. A timeout ends
    // the loop, as qtkeychain runs its jobs one at a time and the next ones would wait as well.
    std::optional<PlatformError> firstError;
    for (const QString &key : keys) {
        try {
            auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
            co_await run(*job, job, timeout);
            if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
                throw errorOf(*job);
        } catch (const PlatformError &e) {
            if (e.code() == QLatin1String("Timeout"))
                throw;
            if (!firstError)
                firstError = e;
        }
    }
    if (firstError)
        throw *firstError;
}

} // namespace pylo::core
