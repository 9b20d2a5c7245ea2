/*
 * Drives a QWindow through a QPointer, so once the window is destroyed the calls do nothing and it
 * reads as not maximised. The constructor stores the maximised state, and later state changes are
 * compared with it to decide whether to signal.
 */
#include "presentation/title_bar/window_control.h"

#include <QWindow>

namespace pylo::hub {

QWindowControl::QWindowControl(QWindow *window, std::function<void()> toTray, QObject *parent)
    : WindowControl(parent), m_window(window), m_toTray(std::move(toTray)) {
    if (!window)
        return;
    m_maximized = window->windowStates().testFlag(Qt::WindowMaximized);
    connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState) {
        // Reads the whole set of flags, not the signal's single state, because a minimised window
        // can still carry the maximised flag.
        const bool maximized = m_window && m_window->windowStates().testFlag(Qt::WindowMaximized);
        if (maximized == m_maximized)
            return;
        m_maximized = maximized;
        emit maximizedChanged(maximized);
    });
}

bool QWindowControl::isMaximized() const { return m_window && m_window->windowStates().testFlag(Qt::WindowMaximized); }

void QWindowControl::maximize() {
    if (m_window)
        m_window->showMaximized();
}

void QWindowControl::unmaximize() {
    if (m_window)
        m_window->showNormal();
}

void QWindowControl::minimize() {
    if (m_window)
        m_window->showMinimized();
}

void QWindowControl::startSystemMove() {
    if (m_window)
        m_window->startSystemMove();
}

void QWindowControl::minimizeToTray() {
    if (m_toTray)
        m_toTray();
    else
        minimize();
}

} // namespace pylo::hub
