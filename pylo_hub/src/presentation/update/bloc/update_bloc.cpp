/*
 * Runs the self-update as a state machine: events queued with add() reach the four handlers, which
 * emit the next state, and the getters read only that state. A check moves through CheckingUpdates
 * to an offer, to no update or to an error; a download moves through DownloadingUpdate to
 * ReadyToInstall or an error. Two facts live outside the state because they must outlast it:
 * m_downloadRunning guards the whole download, and m_postponedKey remembers the release put off.
 */
#include "presentation/update/bloc/update_bloc.h"

#include <QDateTime>

#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &updateLog() { return core::logChannel(QStringLiteral("PYLO_HUB_UPDATE")); }

UpdateBloc::UpdateBloc(std::shared_ptr<CheckUpdateUseCase> checkUpdate,
                       std::shared_ptr<DownloadAndInstallUseCase> downloadAndInstall,
                       std::shared_ptr<core::PreferencesStore> preferences, Clock clock)
    : Bloc(UpdateInitial{}), m_checkUpdate(std::move(checkUpdate)), m_downloadAndInstall(std::move(downloadAndInstall)),
      m_preferences(std::move(preferences)), m_clock(std::move(clock)) {
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    on<CheckForUpdatesRequested>(&UpdateBloc::_onCheckForUpdatesRequested);
    on<StartDownloadRequested>(&UpdateBloc::_onStartDownloadRequested);
    on<PostponeUpdateRequested>(&UpdateBloc::_onPostponeUpdateRequested);
    on<UpdateDownloadProgress>(&UpdateBloc::_onUpdateDownloadProgress);
}

// Version 1.2.0 with build 45 gives "1.2.0_45", and its ignore preference is then
// "ignored_update_1.2.0_45". Changing this form would orphan preferences already stored.
QString UpdateBloc::releaseKey(const AppRelease &release) {
    return release.version + QLatin1Char('_') + release.buildNumber;
}

bool UpdateBloc::isManual() const {
    if (const auto *s = std::get_if<UpdateAvailable>(&state()))
        return s->isManual;
    if (const auto *s = std::get_if<UpdateNotAvailable>(&state()))
        return s->isManual;
    if (const auto *s = std::get_if<UpdateError>(&state()))
        return s->isManual;
    return false;
}

QString UpdateBloc::errorMessage() const {
    const auto *s = std::get_if<UpdateError>(&state());
    return s ? s->message : QString();
}

double UpdateBloc::progress() const {
    const auto *s = std::get_if<DownloadingUpdate>(&state());
    return s ? s->progress : 0.0;
}

qint64 UpdateBloc::receivedBytes() const {
    const auto *s = std::get_if<DownloadingUpdate>(&state());
    return s ? s->received : 0;
}

qint64 UpdateBloc::totalBytes() const {
    const auto *s = std::get_if<DownloadingUpdate>(&state());
    return s ? s->total : 0;
}

std::optional<AppRelease> UpdateBloc::availableRelease() const {
    const auto *s = std::get_if<UpdateAvailable>(&state());
    return s ? std::optional<AppRelease>(s->release) : std::nullopt;
}

QString UpdateBloc::availableVersion() const {
    const auto release = availableRelease();
    return release ? release->version : QString();
}

QString UpdateBloc::availableBuild() const {
    const auto release = availableRelease();
    return release ? release->buildNumber : QString();
}

QCoro::Task<> UpdateBloc::_onCheckForUpdatesRequested(CheckForUpdatesRequested event, core::Emitter<UpdateState> emitter) {
    // What runs is not undone by a check: the hourly one would put a second offer of the same
    // release over an open one, and any check would take the running download's place.
    if (m_downloadRunning)
        co_return;
    // A manual check may replace an open offer, but not a running download, which the flag above
    // has already ruled out.
    if (!event.isManual &&
        (std::holds_alternative<UpdateAvailable>(state()) || std::holds_alternative<DownloadingUpdate>(state())))
        co_return;
    emitter(CheckingUpdates{});
    const QString channel = m_preferences->getString(kChannelKey).value_or(kDefaultChannel);
    const core::Result<std::optional<AppRelease>> found = co_await m_checkUpdate->call(channel);
    // The await may last long enough for this emitter to go inactive, so that is tested before
    // anything is emitted.
    if (!emitter.isActive())
        co_return;
    if (found.isLeft()) {
        emitter(UpdateError{found.leftValue().message(), event.isManual});
        co_return;
    }
    if (!found.rightValue()) {
        emitter(UpdateNotAvailable{event.isManual});
        co_return;
    }
    const AppRelease &release = *found.rightValue();
    const QString key = releaseKey(release);
    // The postponed key is held in memory only, so a restart forgets it. A release with another
    // version or build has another key and is offered as usual.
    if (!event.isManual && m_postponedKey == key) {
        emitter(UpdateNotAvailable{false});
        co_return;
    }
    // Asking by hand lifts the postponement, so later automatic checks may offer the release
    // again.
    if (event.isManual)
        m_postponedKey.reset();
    // Unlike a postponement, the ignore mark is read from the preferences; a manual check passes
    // over it without clearing it.
    if (!event.isManual && m_preferences->getBool(kIgnoredPrefix + key).value_or(false)) {
        emitter(UpdateNotAvailable{false});
        co_return;
    }
    emitter(UpdateAvailable{release, event.isManual});
}

QCoro::Task<> UpdateBloc::_onPostponeUpdateRequested(PostponeUpdateRequested, core::Emitter<UpdateState> emitter) {
    // The key must be taken before the new state is emitted, since the release is held by
    // UpdateAvailable and goes with it. Without an offer the earlier key stays as it was.
    if (const auto release = availableRelease())
        m_postponedKey = releaseKey(*release);
    emitter(UpdatePostponed{});
    co_return;
}

QCoro::Task<> UpdateBloc::_onStartDownloadRequested(StartDownloadRequested event, core::Emitter<UpdateState> emitter) {
    if (m_downloadRunning) {
        qCDebug(updateLog()) << "A download already runs: the second request is ignored";
        co_return;
    }
    // Set before the first suspension, so a second request handled during the await finds it.
    m_downloadRunning = true;
    emitter(DownloadingUpdate{0, 0, 0});
    // With the default clock, zero lies far more than 100 ms back, so the first chunk of each
    // download is reported at once.
    m_lastProgressMs = 0;
    // The callback may outlive nothing: it reaches the holder only while the holder exists.
    std::weak_ptr<core::StateHolderBase> weak = weak_from_this();
    auto onProgress = [weak](qint64 received, qint64 total) {
        if (auto holder = weak.lock())
            static_cast<UpdateBloc *>(holder.get())->reportProgress(received, total);
    };
    const core::Result<core::Unit> done = co_await m_downloadAndInstall->call(onProgress, event.release);
    // Cleared before the emitter is tested; otherwise an early return would block all later checks
    // and downloads.
    m_downloadRunning = false;
    if (!emitter.isActive())
        co_return;
    // A download starts from a request, not from the timer, so its error is marked manual.
    if (done.isLeft())
        emitter(UpdateError{done.leftValue().message(), true});
    else
        emitter(ReadyToInstall{});
}

void UpdateBloc::reportProgress(qint64 received, qint64 total) {
    // An unknown total gives no fraction, and this also keeps the division below from dividing by
    // zero.
    if (total < 1 || isClosed())
        return;
    const qint64 now = m_clock();
    // With the last report at 1000 ms, a chunk at 1060 is dropped and one at 1100 passes. The
    // final chunk passes at any time, so the progress can reach 1.
    if (now - m_lastProgressMs < kProgressIntervalMs && received != total)
        return;
    m_lastProgressMs = now;
    add(UpdateDownloadProgress{static_cast<double>(received) / static_cast<double>(total), received, total});
}

QCoro::Task<> UpdateBloc::_onUpdateDownloadProgress(UpdateDownloadProgress event, core::Emitter<UpdateState> emitter) {
    // Reports may still come after the state has moved on, for example when the user postpones
    // during a download. Without this test they would bring DownloadingUpdate back.
    if (std::holds_alternative<DownloadingUpdate>(state()))
        emitter(DownloadingUpdate{event.progress, event.received, event.total});
    co_return;
}

} // namespace pylo::hub
