/*
 * Turns one offered release and the update holder's state into the dialog's texts, and its buttons
 * into events for the holder. The buttons do not change the dialog directly while the holder
 * exists: the event changes the holder's state, and onState then closes the dialog, raises an
 * error or just refreshes the progress.
 */
#include "presentation/update/view/update_dialog_controller.h"

#include <cmath>

#include "core/utils/html_utils.h"

namespace pylo::hub {

// The change log is made from m_release, not from the parameter, which has been moved from by
// then; this relies on m_release being declared before m_changelog.
UpdateDialogController::UpdateDialogController(UpdateBloc *bloc, AppRelease release, QObject *parent)
    : QObject(parent), m_bloc(bloc), m_release(std::move(release)), m_changelog(changelogOf(m_release)) {
    if (m_bloc)
        connect(m_bloc, &core::StateHolderBase::stateChanged, this, &UpdateDialogController::onState);
}

void UpdateDialogController::setRelease(AppRelease release) {
    if (release == m_release)
        return;
    m_release = std::move(release);
    // Renewed before the signal, because views read both texts when it arrives.
    m_changelog = changelogOf(m_release);
    emit releaseChanged();
}

QString UpdateDialogController::versionText() const {
    return QStringLiteral("Версия ") + m_release.version + QStringLiteral(" (") + m_release.buildNumber + QLatin1Char(')');
}

bool UpdateDialogController::downloading() const { return m_bloc && m_bloc->downloading(); }

double UpdateDialogController::progress() const { return m_bloc ? m_bloc->progress() : 0.0; }

QString UpdateDialogController::sizeText() const {
    return m_bloc ? sizeText(m_bloc->receivedBytes(), m_bloc->totalBytes()) : sizeText(0, 0);
}

QString UpdateDialogController::percentText(double progress) {
    // Cuts rather than rounds, so 0.999 shows 99%. A value that is not finite becomes 0, as it has
    // no defined conversion to an integer.
    const double percent = std::isfinite(progress) ? std::trunc(progress * 100.0) : 0.0;
    return QString::number(static_cast<qint64>(percent)) + QLatin1Char('%');
}

QString UpdateDialogController::sizeText(qint64 received, qint64 total) {
    constexpr double kMebibyte = 1048576.0;
    // 1572864 of 3145728 bytes reads "1.5 МБ из 3.0 МБ".
    return QString::number(static_cast<double>(received) / kMebibyte, 'f', 1) + QStringLiteral(" МБ из ") +
           QString::number(static_cast<double>(total) / kMebibyte, 'f', 1) + QStringLiteral(" МБ");
}

QString UpdateDialogController::changelogOf(const AppRelease &release) {
    const QString cleaned = HtmlUtils::clean(release.changelog);
    return cleaned.trimmed().isEmpty() ? kNoChangelog : cleaned;
}

void UpdateDialogController::later() {
    if (m_bloc)
        m_bloc->postpone();
    else
        close();
}

void UpdateDialogController::update() {
    if (m_bloc)
        m_bloc->add(StartDownloadRequested{m_release});
}

void UpdateDialogController::onState() {
    // A closed dialog can live on for its view and must not react to later states.
    if (!m_open || !m_bloc)
        return;
    // Sent on any state change, so the buttons also return when a download fails.
    emit progressChanged();
    if (m_bloc->postponed() || m_bloc->readyToInstall()) {
        close();
        return;
    }
    if (m_bloc->hasError())
        emit errorRaised(m_bloc->errorMessage());
}

void UpdateDialogController::close() {
    if (!m_open)
        return;
    // Cleared before the signal, since the listener asks isOpen() in its slot.
    m_open = false;
    emit openChanged();
}

} // namespace pylo::hub
