#include "platform/keychain_secret_store.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorofuture.h>
#include <qt6keychain/keychain.h>

#include "error/exceptions.h"
#include "platform/log_channels.h"

namespace pylo::core {

namespace {

// What a job said when it ended, carried back to the thread that asked.
struct JobOutcome {
    int error = QKeychain::NoError;
    QString errorString;
    QString text;
    bool timedOut = false;
};

enum class JobKind { Read, Write, Delete };

// The keyring's jobs run on a thread of their own. A job is several round trips to the secret
// service, each delivered through the event loop of the thread that started the job: on the GUI
// thread every one of them waited for whatever the start-up was building at the time.
class KeyringThread {
public:
    // The object whose thread runs the jobs; made with the first job.
    static QObject *context() {
        const std::lock_guard lock(s_mutex);
        if (!s_thread) {
            s_thread = new QThread;
            s_thread->setObjectName(QStringLiteral("keyring"));
            s_context = new QObject;
            s_context->moveToThread(s_thread);
            s_thread->start();
            qAddPostRoutine(&KeyringThread::stop);
        }
        return s_context;
    }

private:
    // With the application object. A job still waiting then (a keyring prompt nobody answered)
    // is a child of the context and goes with it.
    static void stop() {
        const std::lock_guard lock(s_mutex);
        s_thread->quit();
        // A backend that blocks its thread (a synchronous call that never returns) keeps it; the
        // program's end is not held up for it.
        if (!s_thread->wait(QDeadlineTimer(std::chrono::seconds(2))))
            return;
        delete s_context;
        delete s_thread;
        s_context = nullptr;
        s_thread = nullptr;
    }

    static inline std::mutex s_mutex;
    static inline QThread *s_thread = nullptr;
    static inline QObject *s_context = nullptr;
};

QKeychain::Job *makeJob(JobKind kind, const QString &service, QObject *parent) {
    switch (kind) {
    case JobKind::Read:
        return new QKeychain::ReadPasswordJob(service, parent);
    case JobKind::Write:
        return new QKeychain::WritePasswordJob(service, parent);
    case JobKind::Delete:
        return new QKeychain::DeletePasswordJob(service, parent);
    }
    return nullptr;
}

// A read started ahead of its first asking, with the deadline it was started with.
struct ReadAhead {
    QFuture<JobOutcome> outcome;
    std::chrono::milliseconds timeout;
};

// The reads started ahead, by service and key. Each is taken by the first read of its key; a
// write or removal of the key drops it, since its answer would be out of date.
class ReadsAhead {
public:
    static void put(const QString &service, const QString &key, ReadAhead read) {
        const std::lock_guard lock(s_mutex);
        s_reads.insert_or_assign(name(service, key), std::move(read));
    }
    static std::optional<ReadAhead> take(const QString &service, const QString &key) {
        const std::lock_guard lock(s_mutex);
        const auto found = s_reads.find(name(service, key));
        if (found == s_reads.end())
            return std::nullopt;
        ReadAhead read = std::move(found->second);
        s_reads.erase(found);
        return read;
    }

    static void drop(const QString &service, const QString &key) {
        const std::lock_guard lock(s_mutex);
        s_reads.erase(name(service, key));
    }

private:
    static QString name(const QString &service, const QString &key) { return service + QLatin1Char('\n') + key; }

    static inline std::mutex s_mutex;
    static inline std::map<QString, ReadAhead> s_reads;
};

// Runs one job on the keyring thread. Past the deadline the job is left to delete itself whenever
// it ends (a keyring prompt may still be open) and the outcome says it timed out.
QFuture<JobOutcome> startJob(JobKind kind, QString service, QString key, QString text, std::chrono::milliseconds timeout) {
    if (kind != JobKind::Read)
        ReadsAhead::drop(service, key);
    auto promise = std::make_shared<QPromise<JobOutcome>>();
    QFuture<JobOutcome> future = promise->future();
    QObject *context = KeyringThread::context();
    QMetaObject::invokeMethod(context, [=] {
        QKeychain::Job *job = makeJob(kind, service, context);
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        job->setKey(key);
        if (kind == JobKind::Write)
            static_cast<QKeychain::WritePasswordJob *>(job)->setTextData(text);
        auto *deadline = new QTimer(job);
        deadline->setSingleShot(true);
        const auto settle = [promise](JobOutcome outcome) {
            promise->addResult(std::move(outcome));
            promise->finish();
        };
        // Connected before start(): qtkeychain may report an error from inside start().
        QObject::connect(job, &QKeychain::Job::finished, job, [job, deadline, settle, kind] {
            if (!deadline->isActive())
                return; // answered as timed out already; the job deletes itself
            deadline->stop();
            JobOutcome outcome;
            outcome.error = job->error();
            outcome.errorString = job->errorString();
            if (kind == JobKind::Read)
                outcome.text = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
            settle(std::move(outcome));
            // The delivery comes from inside the job's own signal.
            job->deleteLater();
        });
        QObject::connect(deadline, &QTimer::timeout, job, [job, settle] {
            job->setAutoDelete(true);
            JobOutcome outcome;
            outcome.timedOut = true;
            settle(std::move(outcome));
        });
        promise->start();
        deadline->start(timeout);
        job->start();
    });
    return future;
}

// The outcome of a job once it ended; a timed-out job is thrown as a "Timeout".
QCoro::Task<JobOutcome> settled(QFuture<JobOutcome> pending, QString key, std::chrono::milliseconds timeout) {
    const JobOutcome outcome = co_await pending;
    if (outcome.timedOut) {
        qCWarning(lcSecureStorage).noquote()
            << "Keychain job for" << key << "did not finish within" << timeout.count() << "ms";
        throw PlatformError(QStringLiteral("Timeout"),
                            QStringLiteral("The keychain did not answer within %1 ms").arg(timeout.count()));
    }
    co_return outcome;
}

QCoro::Task<JobOutcome> runJob(JobKind kind, QString service, QString key, QString text, std::chrono::milliseconds timeout) {
    return settled(startJob(kind, service, key, std::move(text), timeout), key, timeout);
}

PlatformError errorOf(const JobOutcome &job) {
    return PlatformError(KeychainSecretStore::errorName(job.error),
                         job.errorString.isEmpty() ? std::nullopt : std::optional<QString>(job.errorString));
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

void KeychainSecretStore::readAhead(const QString &service, const QStringList &keys, std::chrono::milliseconds timeout) {
    for (const QString &key : keys)
        ReadsAhead::put(service, key, ReadAhead{startJob(JobKind::Read, service, key, QString(), timeout), timeout});
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    JobOutcome job;
    if (std::optional<ReadAhead> ahead = ReadsAhead::take(m_service, key))
        job = co_await settled(std::move(ahead->outcome), std::move(key), ahead->timeout);
    else
        job = co_await runJob(JobKind::Read, m_service, std::move(key), QString(), m_timeout);
    if (job.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error != QKeychain::NoError)
        throw errorOf(job);
    co_return job.text;
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString value) {
    remember(key);
    const JobOutcome job = co_await runJob(JobKind::Write, m_service, std::move(key), std::move(value), m_timeout);
    if (job.error != QKeychain::NoError)
        throw errorOf(job);
}

QCoro::Task<void> KeychainSecretStore::remove(QString key) {
    const JobOutcome job = co_await runJob(JobKind::Delete, m_service, std::move(key), QString(), m_timeout);
    if (job.error != QKeychain::NoError && job.error != QKeychain::EntryNotFound)
        throw errorOf(job);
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
            const JobOutcome job = co_await runJob(JobKind::Delete, service, key, QString(), timeout);
            if (job.error != QKeychain::NoError && job.error != QKeychain::EntryNotFound)
                throw errorOf(job);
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
