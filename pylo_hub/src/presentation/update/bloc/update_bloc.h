#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQmlIntegration>

#include "domain/usecases/check_update_use_case.h"
#include "domain/usecases/download_and_install_use_case.h"
#include "platform/preferences_store.h"
#include "presentation/update/bloc/update_event.h"
#include "presentation/update/bloc/update_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// "PYLO_HUB_UPDATE": the self-update holder and its views.
const QLoggingCategory &updateLog();

// The self-update state for the whole run: the release on offer, its download and install, and
// a release postponed with "Позже", which automatic checks keep quiet about until the next start
// or a manual check. The root view keeps one from start to exit.
//
// Nothing that runs is lost to a check: an automatic check while a release is on offer or
// downloading is ignored, any check while the download runs is ignored, and a second download
// cannot start while one runs.
//
// What views read: the flags of the current state, the manual flag of the state that carries
// one, the error's message, the download's progress and the offered release's version.
class UpdateBloc : public PYLO_STATE_HOLDER(core::Bloc<UpdateEvent, UpdateState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view keeps the one update holder")
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY stateChanged)
    Q_PROPERTY(bool upToDate READ upToDate NOTIFY stateChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY stateChanged)
    Q_PROPERTY(bool postponed READ postponed NOTIFY stateChanged)
    Q_PROPERTY(bool readyToInstall READ readyToInstall NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // The flag of UpdateAvailable, UpdateNotAvailable and UpdateError; false for the others.
    Q_PROPERTY(bool isManual READ isManual NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(qint64 receivedBytes READ receivedBytes NOTIFY stateChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY stateChanged)
    // Of the release UpdateAvailable offers; empty in the other states.
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY stateChanged)
    Q_PROPERTY(QString availableBuild READ availableBuild NOTIFY stateChanged)

public:
    static inline const QString kChannelKey = QStringLiteral("update_channel");
    static inline const QString kDefaultChannel = QStringLiteral("stable");
    static inline const QString kIgnoredPrefix = QStringLiteral("ignored_update_");
    static constexpr qint64 kProgressIntervalMs = 100;

    using Clock = std::function<qint64()>; // milliseconds since the epoch

    UpdateBloc(std::shared_ptr<CheckUpdateUseCase> checkUpdate,
               std::shared_ptr<DownloadAndInstallUseCase> downloadAndInstall,
               std::shared_ptr<core::PreferencesStore> preferences, Clock clock = {});

    // Version, "_" and build number: how a release is postponed or ignored.
    static QString releaseKey(const AppRelease &release);

    bool checking() const { return std::holds_alternative<CheckingUpdates>(state()); }
    bool updateAvailable() const { return std::holds_alternative<UpdateAvailable>(state()); }
    bool upToDate() const { return std::holds_alternative<UpdateNotAvailable>(state()); }
    bool downloading() const { return std::holds_alternative<DownloadingUpdate>(state()); }
    bool postponed() const { return std::holds_alternative<UpdatePostponed>(state()); }
    bool readyToInstall() const { return std::holds_alternative<ReadyToInstall>(state()); }
    bool hasError() const { return std::holds_alternative<UpdateError>(state()); }
    bool isManual() const;
    QString errorMessage() const;
    double progress() const;
    qint64 receivedBytes() const;
    qint64 totalBytes() const;
    QString availableVersion() const;
    QString availableBuild() const;
    // The release UpdateAvailable offers.
    std::optional<AppRelease> availableRelease() const;

    Q_INVOKABLE void checkForUpdates(bool manual) { add(CheckForUpdatesRequested{manual}); }
    Q_INVOKABLE void postpone() { add(PostponeUpdateRequested{}); }

    // The download's progress callback: at most one progress event per 100 ms, the last chunk
    // always; nothing without a known total or once the holder closed.
    void reportProgress(qint64 received, qint64 total);

private:
    QCoro::Task<> _onCheckForUpdatesRequested(CheckForUpdatesRequested event, core::Emitter<UpdateState> emitter);
    QCoro::Task<> _onStartDownloadRequested(StartDownloadRequested event, core::Emitter<UpdateState> emitter);
    QCoro::Task<> _onPostponeUpdateRequested(PostponeUpdateRequested event, core::Emitter<UpdateState> emitter);
    QCoro::Task<> _onUpdateDownloadProgress(UpdateDownloadProgress event, core::Emitter<UpdateState> emitter);

    std::shared_ptr<CheckUpdateUseCase> m_checkUpdate;
    std::shared_ptr<DownloadAndInstallUseCase> m_downloadAndInstall;
    std::shared_ptr<core::PreferencesStore> m_preferences;
    Clock m_clock;
    std::optional<QString> m_postponedKey;
    qint64 m_lastProgressMs = 0;
    bool m_downloadRunning = false;
};

} // namespace pylo::hub
