/*
 * Connects the update holder to the interface: a timer asks for automatic checks, and a release on
 * offer opens a dialog controller or refreshes the open one. A dialog that closes is set aside in
 * m_retired, which makes room for the next offer. Separately, the item follows the window it sits
 * in and records when that window is shown or hidden.
 */
#include "presentation/update/view/update_listener.h"

#include <QQuickWindow>

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_repository.h"
#include "core/analytics/usage_recording.h"
#include "di/service_locator.h"
#include "error/exceptions.h"

namespace pylo::hub {

UpdateListener::UpdateListener(QQuickItem *parent) : QQuickItem(parent) {
    m_record = [](const char *event) { recordUsageNow(event); };
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_bloc)
            m_bloc->checkForUpdates(false);
    });
    m_timer.start();
}

UpdateListener::~UpdateListener() {
    m_timer.stop();
    disconnect(m_windowConnection);
    disconnect(m_stateConnection);
}

void UpdateListener::setUpdateBloc(UpdateBloc *bloc) {
    if (bloc == m_bloc)
        return;
    // Only the connection to the old holder is cut, so its later states no longer reach this item.
    disconnect(m_stateConnection);
    m_bloc = bloc;
    if (m_bloc)
        m_stateConnection = connect(m_bloc, &core::StateHolderBase::stateChanged, this, &UpdateListener::onState);
    emit updateBlocChanged();
    // The new holder may already have an offer, for which no further signal would come.
    onState();
}

void UpdateListener::setCheckIntervalMs(int interval) {
    // Zero is refused because such a timer would fire on every pass of the event loop.
    if (interval == m_timer.interval() || interval <= 0)
        return;
    // Starting again also restarts the countdown with the new interval.
    m_timer.start(interval);
    emit checkIntervalMsChanged();
}

void UpdateListener::onState() {
    if (!m_bloc)
        return;
    // States without an offer leave an open dialog alone; it follows the holder by itself.
    const std::optional<AppRelease> release = m_bloc->availableRelease();
    if (!release)
        return;
    if (m_dialog) {
        m_dialog->setRelease(*release);
        return;
    }
    m_dialog = new UpdateDialogController(m_bloc, *release, this);
    connect(m_dialog, &UpdateDialogController::openChanged, this, &UpdateListener::onDialogOpenChanged);
    ++m_dialogsOpened;
    emit dialogChanged();
}

void UpdateListener::onDialogOpenChanged() {
    if (!m_dialog || m_dialog->isOpen())
        return;
    // The closed dialog's view may still read it while it goes: it is kept until the next one
    // closes.
    if (m_retired)
        m_retired->deleteLater();
    m_retired = m_dialog;
    // Cleared before the signal, so views let go of the closed dialog and the next offer makes a
    // new one.
    m_dialog = nullptr;
    emit dialogChanged();
}

void UpdateListener::itemChange(ItemChange change, const ItemChangeData &value) {
    // The window is null when the item leaves its scene.
    if (change == ItemSceneChange)
        watchWindow(value.window);
    QQuickItem::itemChange(change, value);
}

void UpdateListener::watchWindow(QQuickWindow *window) {
    // Moving to another window must not leave the old one recording too.
    disconnect(m_windowConnection);
    if (!window)
        return;
    m_windowConnection = connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (m_record)
            m_record(visible ? analytics::event::appForeground : analytics::event::appBackground);
    });
}

} // namespace pylo::hub
