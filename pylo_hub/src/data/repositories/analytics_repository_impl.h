#pragma once

#include <chrono>
#include <memory>

#include "core/analytics/analytics_clock.h"
#include "core/analytics/analytics_repository.h"
#include "interfaces/secure_token_storage.h"
#include "platform/preferences_store.h"

namespace pylo::hub {

class AnalyticsDatabase;
class DeviceProfileProvider;

struct AnalyticsRepositoryOptions {
    std::chrono::milliseconds secureStoreTimeout{3000};
    int batchSize = 500;
    // The most events waiting for the database; beyond it the oldest waiting ones are dropped.
    int maxQueued = 10000;
    NowFunction now = systemUtcClock();
};

// Records usage events into the analytics database under the user's consent, stamped with the
// event, installation, session and user identifiers and the device profile.
//
// A call returns to its caller at once: the consent check and the identifiers come from memory
// (or the preferences store, once), and the event joins a queue. The queue is written in order,
// in transactions of up to AnalyticsRepositoryOptions::batchSize rows, after one read of the user id from the
// secure store per transaction. While the database cannot keep up, at most
// AnalyticsRepositoryOptions::maxQueued events wait: the oldest are dropped, said once in the log
// and counted when the queue empties. A secure store that does not answer within
// AnalyticsRepositoryOptions::secureStoreTimeout is logged and the events go on without a user id; a database
// that fails (full disk, locked or damaged file) is logged and the events are lost. Nothing is
// ever thrown to a caller. Called on the thread that built it (the UI thread).
class AnalyticsRepositoryImpl final : public AnalyticsRepository {
public:
    static inline const QString kConsentKey = QStringLiteral("analytics_consent_state");
    static inline const QString kInstallUuidKey = QStringLiteral("analytics_install_uuid");
    static inline const QString kLaunchCountKey = QStringLiteral("analytics_launch_count");
    static inline const QString kLastSessionIdKey = QStringLiteral("analytics_last_session_id");
    static inline const QString kFirstLaunchAtKey = QStringLiteral("analytics_first_launch_at");
    static inline const QString kInstallActivatedSentMeta = QStringLiteral("install_activated_sent");

    using Options = AnalyticsRepositoryOptions;

    AnalyticsRepositoryImpl(std::shared_ptr<AnalyticsDatabase> database, std::shared_ptr<DeviceProfileProvider> profiles,
                            std::shared_ptr<core::SecureTokenStorage> secureStorage,
                            std::shared_ptr<core::PreferencesStore> preferences, Options options = {});
    // Events still queued are written all the same: the queue owns what it needs.
    ~AnalyticsRepositoryImpl() override;

    QCoro::Task<> track(QString name, core::Json props = core::Json::object()) override;
    QCoro::Task<> trackTiming(QString name, std::chrono::microseconds duration,
                              core::Json props = core::Json::object()) override;
    QCoro::Task<> startSession() override;
    QCoro::Task<AnalyticsConsent> getConsent() override;
    QCoro::Task<> setConsent(AnalyticsConsent consent) override;
    QCoro::Task<> flush() override;

    // Events accepted and not yet stored or given up.
    qsizetype pendingCount() const;

    // The queue and its writer: shared by this handle and the writes it started, which finish after
    // it is gone.
    class Recorder;

private:
    std::shared_ptr<Recorder> m_recorder;
};

} // namespace pylo::hub
