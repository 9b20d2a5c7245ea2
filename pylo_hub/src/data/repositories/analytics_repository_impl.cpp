/*
 * Records analytics events through an in-memory queue that is written to the database in batches.
 * A call to track is checked against the consent, stamped with its time and ids, and queued before
 * the call returns; a pump started from the event loop later adds device and user data and inserts
 * the rows. The Recorder holds the queue, the cached ids and the pump's flags, and is shared so
 * that work in progress can outlive the repository. Failures are logged rather than thrown, and
 * waiting callers are released whether or not their event was stored.
 */
#include "data/repositories/analytics_repository_impl.h"

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>

#include <QTimer>
#include <QUuid>

#include "core/analytics/analytics_consent_gate.h"
#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_log.h"
#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/repositories/device_profile_provider.h"
#include "error/exceptions.h"
#include "sql/sql_errors.h"
#include "utils/detach.h"
#include "utils/event_context.h"
#include "utils/keep_alive.h"
#include "utils/shared_result.h"

namespace pylo::hub {

using core::Json;
using core::SharedResult;
using core::json::toStd;
namespace ev = analytics::event;
namespace pr = analytics::prop;

namespace {

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void logFailure(const QString &what, const std::exception_ptr &error) {
    qCWarning(analyticsLog()).noquote() << what << core::textFormOf(error);
}

QString trackFailed(const QString &name) { return QStringLiteral("track(") + name + QStringLiteral(") failed:"); }

// What a read of the secure store produced. answered separates a store that replied, even with
// nothing or an error, from one that ran out of time.
struct SecureRead {
    bool answered = false;
    std::optional<QString> value;
};

enum class SecureKey { UserId, AccessToken };

// Runs one read of the secure store to its end, however late, and hands over what it answered.
QCoro::Task<void> forwardSecureRead(std::shared_ptr<core::SecureTokenStorage> store, SecureKey key,
                                    SharedResult<SecureRead> out) {
    SecureRead r;
    // Set before the read, so a store that throws still counts as having answered and readSecure
    // does not also log a timeout.
    r.answered = true;
    try {
        if (key == SecureKey::UserId) {
            auto pending = store->getUserId();
            r.value = co_await std::move(pending);
        } else {
            auto pending = store->getAccessToken();
            r.value = co_await std::move(pending);
        }
    } catch (...) {
        logFailure(QStringLiteral("secure store read failed:"), std::current_exception());
    }
    // The timer in readSecure completes the same result, so this may be the second completion when
    // the store is late.
    out.complete(std::move(r));
}

// Turns an optional result into a task. Without a result it ends immediately, which is how a
// refused event or an empty queue looks to a caller.
QCoro::Task<void> awaitStored(std::optional<SharedResult<void>> done) {
    if (done)
        co_await *done;
}

} // namespace

// Owns the recording state and its background work. It must be held by a shared_ptr, because
// schedulePump calls shared_from_this, which throws on an object that is not.
class AnalyticsRepositoryImpl::Recorder : public std::enable_shared_from_this<Recorder> {
public:
    Recorder(std::shared_ptr<AnalyticsDatabase> database, std::shared_ptr<DeviceProfileProvider> profiles,
             std::shared_ptr<core::SecureTokenStorage> secureStorage, std::shared_ptr<core::PreferencesStore> preferences,
             Options options)
        : m_database(std::move(database)), m_profiles(std::move(profiles)), m_secure(std::move(secureStorage)),
          m_prefs(std::move(preferences)), m_options(std::move(options)) {
        // A batch size of 0 would make pump take nothing and loop forever on a queue that never
        // shrinks. A negative one would become huge in the conversion to size_t.
        if (m_options.batchSize < 1)
            m_options.batchSize = 1;
        // At least one place is needed, or dropOverflow would remove each event as soon as it was
        // queued.
        if (m_options.maxQueued < 1)
            m_options.maxQueued = 1;
        if (!m_options.now)
            m_options.now = systemUtcClock();
    }

    // The caller's part of a recording: everything that must reflect the moment of the call.
    // Answers what to await for the write, none when nothing is written.
    std::optional<SharedResult<void>> accept(const QString &name, Json props) noexcept {
        // The function is noexcept, so an exception that escaped would end the program. Here a
        // failure costs only the one event.
        try {
            // Consent is judged at the moment of the call; changing it later does not remove
            // events that are already queued.
            if (!AnalyticsConsentGate::shouldRecord(name, consent()))
                return std::nullopt;
            // Null means no properties. Other values that are not objects are refused, since
            // pump's writer adds keys to them.
            if (props.is_null())
                props = Json::object();
            if (!props.is_object())
                throw std::invalid_argument("the properties are not a JSON object");
            Pending p;
            p.name = name;
            p.crash = AnalyticsConsentGate::isCrashEvent(name);
            p.eventUuid = newUuid();
            // Taken now rather than at the insert, which may come much later when the database is
            // slow.
            p.time = m_options.now().toUTC();
            p.installId = installId();
            p.sessionId = sessionId();
            p.props = std::move(props);
            // Copied before p is moved into the queue. The copy is what the caller waits on, and
            // the queued one is what gets completed.
            SharedResult<void> done = p.done;
            m_queue.push_back(std::move(p));
            // Runs after the push, and since the oldest go first, the new event itself stays.
            dropOverflow();
            schedulePump();
            return done;
        } catch (...) {
            logFailure(trackFailed(name), std::current_exception());
            return std::nullopt;
        }
    }

    // Reads the stored choice once and caches it. A failed read is cached as unknown too, so the
    // store is not asked again until setConsent succeeds.
    AnalyticsConsent consent() {
        if (m_consent)
            return *m_consent;
        AnalyticsConsent c = AnalyticsConsent::unknown;
        try {
            c = analyticsConsentFromName(m_prefs->getString(kConsentKey));
        } catch (...) {
            logFailure(QStringLiteral("_ensureConsent failed:"), std::current_exception());
        }
        m_consent = c;
        return c;
    }

    void setConsent(AnalyticsConsent consent) {
        try {
            m_prefs->setString(kConsentKey, analyticsConsentName(consent));
            // Changed only after the write succeeded, so a failed write leaves the previous choice
            // in force in memory.
            m_consent = consent;
        } catch (...) {
            logFailure(QStringLiteral("setConsent failed:"), std::current_exception());
        }
    }

    // Answers the id of this installation, creating it on first use. Empty stored text counts as
    // no id.
    QString installId() {
        if (m_installId)
            return *m_installId;
        try {
            const auto stored = m_prefs->getString(kInstallUuidKey);
            if (stored && !stored->isEmpty()) {
                m_installId = *stored;
            } else {
                const QString fresh = newUuid();
                // Cached before the write, so if storing fails, the events of this run still share
                // one id.
                m_installId = fresh;
                m_prefs->setString(kInstallUuidKey, fresh);
            }
        } catch (...) {
            logFailure(QStringLiteral("_ensureInstallUuid failed:"), std::current_exception());
            if (!m_installId)
                m_installId = newUuid();
        }
        return *m_installId;
    }

    // An event recorded before startSession takes the previous launch's session id, or a new one
    // if none is stored. The new one is kept only in memory; startSession is what writes a session
    // id.
    QString sessionId() {
        if (m_sessionId)
            return *m_sessionId;
        try {
            const auto stored = m_prefs->getString(kLastSessionIdKey);
            m_sessionId = stored && !stored->isEmpty() ? *stored : newUuid();
        } catch (...) {
            logFailure(QStringLiteral("_ensureSessionId failed:"), std::current_exception());
            if (!m_sessionId)
                m_sessionId = newUuid();
        }
        return *m_sessionId;
    }

    // None when nothing is queued or being written.
    std::optional<SharedResult<void>> drainedResult() {
        // A scheduled pump counts as work even if the queue is empty, so all three must be clear
        // before there is nothing to wait for.
        if (m_queue.empty() && !m_pumping && !m_pumpScheduled)
            return std::nullopt;
        // Created on demand and shared by everyone who flushes during the same run of the pump,
        // which completes it once at the end.
        if (!m_drained)
            m_drained.emplace();
        return *m_drained;
    }

    // Includes the batch being written, which has already left the queue.
    qsizetype pendingCount() const { return qsizetype(m_queue.size()) + m_inFlight; }

    // Begins a launch in a fixed order: ids and counters, device profile, the activation event if
    // it was not offered before, then the session event. An exception along the way is logged and
    // skips the remaining steps.
    QCoro::Task<void> startSession() {
        const auto alive = core::keepAlive(this);
        try {
            // Cached before anything waits, so every later event of this launch carries it.
            const QString session = newUuid();
            m_sessionId = session;
            // The number of earlier launches; a missing or negative counter counts as 0. The first
            // launch therefore stores 1, reports a launch count of 1 and is marked as first.
            const qint64 n = std::max<qint64>(0, m_prefs->getInt(kLaunchCountKey).value_or(0));
            // One write for the launch's bookkeeping (the install's id too, on its first launch):
            // each write reaches the disk, and this one comes while the program starts.
            core::PreferencesBatch launch;
            launch.setInt(kLaunchCountKey, n + 1).setString(kLastSessionIdKey, session);
            // Written only while absent, because daysSinceInstall measures from it.
            if (!m_prefs->contains(kFirstLaunchAtKey))
                launch.setString(kFirstLaunchAtKey, m_options.now().toUTC().toString(Qt::ISODateWithMs));
            // Read directly instead of through installId(), which would write a new id on its own
            // rather than in this batch.
            const std::optional<QString> install = m_prefs->getString(kInstallUuidKey);
            // An id already cached by an earlier event is kept, so the launch does not change
            // identity halfway.
            if (!m_installId && install && !install->isEmpty())
                m_installId = *install;
            if (!m_installId) {
                m_installId = newUuid();
                launch.setString(kInstallUuidKey, *m_installId);
            }
            m_prefs->write(launch);

            // Awaited before the properties are built, since they need the platform and locale. If
            // the profile cannot be had, both are sent as "unknown".
            auto deviceTask = ensureDevice();
            co_await std::move(deviceTask);

            auto sentTask = m_database->analyticsDao().getMeta(kInstallActivatedSentMeta);
            const std::optional<QString> sent = co_await std::move(sentTask);
            if (!sent) {
                Json props = Json::object();
                props[pr::platform] = toStd(m_device ? m_device->platform : QStringLiteral("unknown"));
                props[pr::appVersion] = toStd(kAnalyticsAppVersion);
                props[pr::locale] = toStd(m_device ? m_device->locale : QStringLiteral("unknown"));
                // The event's write is awaited before the mark is set, so the mark never comes
                // ahead of the attempt.
                auto activation = awaitStored(accept(QString::fromLatin1(ev::installActivated), std::move(props)));
                co_await std::move(activation);
                // Set whatever the consent let through: the activation is offered once per installation.
                auto mark = m_database->analyticsDao().setMeta(kInstallActivatedSentMeta, QStringLiteral("true"));
                co_await std::move(mark);
            }

            // Only the token's presence is used; its text does not enter the event.
            auto tokenTask = readSecure(SecureKey::AccessToken);
            const std::optional<QString> token = co_await std::move(tokenTask);
            const bool hasCachedSession = token && !token->isEmpty();

            Json props = Json::object();
            props[pr::platform] = toStd(m_device ? m_device->platform : QStringLiteral("unknown"));
            props[pr::launchCount] = n + 1;
            props[pr::daysSinceInstall] = daysSinceInstall();
            props[pr::isFirstLaunch] = n == 0;
            props[pr::hasCachedSession] = hasCachedSession;
            // Neither is waited for: the session has begun whenever they end.
            core::detach(awaitStored(accept(QString::fromLatin1(ev::sessionStart), std::move(props))), analyticsLog());
            // Returns at once when the profile is loaded, and gives it another try when the first
            // attempt failed.
            core::detach(ensureDevice(), analyticsLog());
        } catch (...) {
            logFailure(QStringLiteral("startSession failed:"), std::current_exception());
        }
    }

private:
    // One accepted event with everything fixed at the time of the call. Device and user data are
    // absent because the writer adds them, and done releases the caller.
    struct Pending {
        QString name;
        bool crash = false;
        QString eventUuid;
        QDateTime time;
        QString installId;
        QString sessionId;
        Json props;
        SharedResult<void> done;
    };

    // Counts full 24-hour periods, not calendar days: 36 hours give 1. A missing or unreadable
    // date gives 0, and so does a clock that was set back before it.
    qint64 daysSinceInstall() {
        const auto stored = m_prefs->getString(kFirstLaunchAtKey);
        if (!stored)
            return 0;
        const QDateTime first = QDateTime::fromString(*stored, Qt::ISODateWithMs);
        if (!first.isValid())
            return 0;
        return std::max<qint64>(0, first.msecsTo(m_options.now().toUTC()) / (24LL * 3600 * 1000));
    }

    // A database that cannot keep up must not let the queue grow without end: the oldest events
    // waiting go first, and their callers are released.
    void dropOverflow() {
        while (m_queue.size() > std::size_t(m_options.maxQueued)) {
            // Warns for the first dropped event only; pump logs the total once the queue is empty.
            if (m_dropped == 0)
                qCWarning(analyticsLog()).noquote()
                    << QStringLiteral("the analytics queue is full (") + QString::number(m_options.maxQueued) +
                           QStringLiteral(" events waiting); dropping the oldest until the database keeps up");
            ++m_dropped;
            Pending oldest = std::move(m_queue.front());
            m_queue.pop_front();
            // The event is lost, but its caller must not wait forever.
            oldest.done.complete();
        }
    }

    // Makes sure one pump is running or on its way. A running pump needs no new one, since it
    // checks the queue again after each batch.
    void schedulePump() {
        if (m_pumping || m_pumpScheduled)
            return;
        // Set before posting, so a burst of events in one turn of the event loop posts a single
        // pump and shares its batches.
        m_pumpScheduled = true;
        // From the event loop, so the caller's own call only queues.
        m_context.post([self = shared_from_this()] {
            // Cleared before the pump starts. pump raises m_pumping before it first waits, so no
            // second pump can slip in between.
            self->m_pumpScheduled = false;
            core::detach(self->pump(), analyticsLog());
        });
    }

    // Empties the queue batch by batch and one write at a time, which keeps events in order. With
    // a batch size of 50, 120 waiting events go as 50, 50 and 20.
    QCoro::Task<void> pump() {
        const auto alive = core::keepAlive(this);
        if (m_pumping)
            co_return;
        m_pumping = true;
        while (!m_queue.empty()) {
            const auto take = std::min<std::size_t>(m_queue.size(), std::size_t(m_options.batchSize));
            std::vector<Pending> batch;
            batch.reserve(take);
            for (std::size_t i = 0; i < take; ++i) {
                batch.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            // Set before the write begins, so pendingCount does not drop while these events are on
            // their way.
            m_inFlight = qsizetype(batch.size());
            auto write = writeBatch(std::move(batch));
            co_await std::move(write);
            m_inFlight = 0;
        }
        m_pumping = false;
        if (m_dropped > 0) {
            qCWarning(analyticsLog()).noquote()
                << QString::number(m_dropped) + QStringLiteral(" events dropped while the database fell behind");
            m_dropped = 0;
        }
        if (m_drained) {
            // Moved out and cleared before completing, because a resumed waiter may flush again
            // and then needs a fresh result, not the finished one.
            auto drained = std::move(*m_drained);
            m_drained.reset();
            drained.complete();
        }
    }

    // Never throws: whatever fails is logged and its events are given up.
    QCoro::Task<void> writeBatch(std::vector<Pending> batch) {
        const auto alive = core::keepAlive(this);
        // Crash events carry neither device nor user data, so a batch made only of them skips both
        // lookups and the wait for the secure store.
        const bool needsContext = std::any_of(batch.begin(), batch.end(), [](const Pending &p) { return !p.crash; });
        std::optional<QString> userId;
        if (needsContext) {
            auto deviceTask = ensureDevice();
            co_await std::move(deviceTask);
            auto userTask = readSecure(SecureKey::UserId);
            userId = co_await std::move(userTask);
        }
        std::vector<AnalyticsEventsCompanion> rows;
        // Runs parallel to rows and outlives them: the rows may be moved into a second insert, and
        // a failure must still be reported by name.
        std::vector<QString> names;
        rows.reserve(batch.size());
        for (auto &p : batch) {
            try {
                Json props = std::move(p.props);
                // Uses whatever profile is cached. Without one the event is stored without device
                // data, and a device key given by the caller is otherwise overwritten.
                if (!p.crash && m_deviceJson)
                    props[pr::device] = *m_deviceJson;
                AnalyticsEventsCompanion row;
                row.eventUuid = p.eventUuid;
                row.name = p.name;
                row.clientTs = p.time;
                // The replace handler substitutes invalid UTF-8. The strict default would throw
                // and lose the event over one bad byte.
                row.propsJson = QString::fromStdString(props.dump(-1, ' ', false, Json::error_handler_t::replace));
                if (!p.crash && userId && !userId->isEmpty())
                    row.userId = *userId;
                row.installUuid = p.installId;
                row.sessionId = p.sessionId;
                row.status = QStringLiteral("pending");
                rows.push_back(std::move(row));
                names.push_back(p.name);
            } catch (...) {
                // Only this event is given up; the rest of the batch goes on.
                logFailure(trackFailed(p.name), std::current_exception());
            }
        }
        if (!rows.empty()) {
            // The outcome is carried out of the handlers because co_await is not allowed inside a
            // catch block, and the second attempt has to wait.
            std::exception_ptr error;
            bool damaged = false;
            try {
                // The rows are not moved here, since a damaged file means they are inserted again
                // below.
                auto insert = m_database->analyticsDao().insertEvents(rows);
                co_await std::move(insert);
            } catch (const core::sql::DatabaseDamagedError &) {
                damaged = true;
                error = std::current_exception();
            } catch (...) {
                error = std::current_exception();
            }
            if (damaged) {
                // The damaged file has been moved aside: these events can start the fresh one.
                logFailure(QStringLiteral("the analytics file was damaged and has been set aside; writing again:"), error);
                error = nullptr;
                try {
                    // The last attempt, so the rows can be given away. If it fails as well, the
                    // new error is reported and the events are lost.
                    auto again = m_database->analyticsDao().insertEvents(std::move(rows));
                    co_await std::move(again);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            if (error) {
                // Groups the failures by event name to keep the log short: three of one kind and
                // one of another give two warnings, the first ending in "(3 events)".
                std::map<QString, int> byName;
                for (const auto &n : names)
                    ++byName[n];
                for (const auto &[name, count] : byName)
                    qCWarning(analyticsLog()).noquote()
                        << trackFailed(name) << core::textFormOf(error)
                        << (count > 1 ? QStringLiteral("(%1 events)").arg(count) : QString());
            }
        }
        // Reached after success and failure alike, including events whose row could not be built.
        // Completion means the attempt is over, not that the event is stored.
        for (auto &p : batch)
            p.done.complete();
    }

    // Loads the device profile once. A failure is logged and leaves the cache empty, so the next
    // batch that needs it tries again.
    QCoro::Task<void> ensureDevice() {
        const auto alive = core::keepAlive(this);
        if (m_device)
            co_return;
        try {
            auto pending = m_profiles->get();
            DeviceProfile profile = co_await std::move(pending);
            // Checked again because another call may have filled the cache during the wait; the
            // first profile stays.
            if (!m_device) {
                // The JSON form is made before the profile is moved away on the next line.
                m_deviceJson = profile.toJson();
                m_device = std::move(profile);
            }
        } catch (...) {
            logFailure(QStringLiteral("_ensureDeviceCache failed:"), std::current_exception());
        }
    }

    // A store that does not answer in time counts as holding nothing this once.
    QCoro::Task<std::optional<QString>> readSecure(SecureKey key) {
        const auto alive = core::keepAlive(this);
        SharedResult<SecureRead> result;
        // Detached so that a late store can still finish its read without holding up the batch.
        core::detach(forwardSecureRead(m_secure, key, result), analyticsLog());
        // An empty SecureRead has answered set to false, which is how the timeout is recognised
        // below.
        QTimer::singleShot(m_options.secureStoreTimeout, [result]() mutable { result.complete(SecureRead{}); });
        const SecureRead read = co_await result;
        if (!read.answered)
            qCWarning(analyticsLog()).noquote()
                << "the secure store did not answer within" << m_options.secureStoreTimeout.count()
                << (key == SecureKey::UserId ? "ms; recording without a user id" : "ms; counting no stored session");
        co_return read.value;
    }

    std::shared_ptr<AnalyticsDatabase> m_database;
    std::shared_ptr<DeviceProfileProvider> m_profiles;
    std::shared_ptr<core::SecureTokenStorage> m_secure;
    std::shared_ptr<core::PreferencesStore> m_prefs;
    Options m_options;
    core::EventContext m_context;

    std::optional<AnalyticsConsent> m_consent;
    std::optional<QString> m_installId;
    std::optional<QString> m_sessionId;
    std::optional<DeviceProfile> m_device;
    // The JSON form of m_device, set together with it so that each batch need not convert the
    // profile again.
    std::optional<Json> m_deviceJson;

    std::deque<Pending> m_queue;
    qsizetype m_inFlight = 0;
    qint64 m_dropped = 0; // since the queue last emptied
    bool m_pumping = false;
    bool m_pumpScheduled = false;
    // Exists only while someone waits for the queue to empty.
    std::optional<SharedResult<void>> m_drained;
};

AnalyticsRepositoryImpl::AnalyticsRepositoryImpl(std::shared_ptr<AnalyticsDatabase> database,
                                                 std::shared_ptr<DeviceProfileProvider> profiles,
                                                 std::shared_ptr<core::SecureTokenStorage> secureStorage,
                                                 std::shared_ptr<core::PreferencesStore> preferences, Options options)
    : m_recorder(std::make_shared<Recorder>(std::move(database), std::move(profiles), std::move(secureStorage),
                                            std::move(preferences), std::move(options))) {}

// Does not flush or wait. A pump already posted holds its own reference to the recorder and can
// still run.
AnalyticsRepositoryImpl::~AnalyticsRepositoryImpl() = default;

// Not a coroutine itself: accept runs during the call, and the returned task only waits for the
// write. Ignoring the task does not cancel the event.
QCoro::Task<> AnalyticsRepositoryImpl::track(QString name, Json props) {
    return awaitStored(m_recorder->accept(name, std::move(props)));
}

QCoro::Task<> AnalyticsRepositoryImpl::trackTiming(QString name, std::chrono::microseconds duration, Json props) {
    if (props.is_null())
        props = Json::object();
    // Properties of another type pass through unchanged, and accept logs and drops the event. The
    // duration is cut to whole milliseconds, so 1999 microseconds become 1.
    if (props.is_object())
        props[pr::durationMs] = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return awaitStored(m_recorder->accept(name, std::move(props)));
}

QCoro::Task<> AnalyticsRepositoryImpl::startSession() { return m_recorder->startSession(); }

QCoro::Task<AnalyticsConsent> AnalyticsRepositoryImpl::getConsent() {
    const AnalyticsConsent c = m_recorder->consent();
    co_return c;
}

QCoro::Task<> AnalyticsRepositoryImpl::setConsent(AnalyticsConsent consent) {
    m_recorder->setConsent(consent);
    co_return;
}

// Waits until the pump has emptied the queue, including events added while it runs. It starts no
// write itself, since accept has already scheduled one.
QCoro::Task<> AnalyticsRepositoryImpl::flush() { return awaitStored(m_recorder->drainedResult()); }

qsizetype AnalyticsRepositoryImpl::pendingCount() const { return m_recorder->pendingCount(); }

} // namespace pylo::hub
