/*
 * Mirrors the window's maximised flag for the title bar and passes the button actions on to the
 * window service. A toggle only sends a request; the flag changes when the window's signal reaches
 * setMaximized.
 */
#include "presentation/title_bar/title_bar_controller.h"

#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::hub {

TitleBarController::TitleBarController(std::shared_ptr<core::DesktopWindowContract> window, QObject *parent)
    : QObject(parent), m_window(std::move(window)) {
    // The window must not be null. Its present state is read as well, since the signal reports
    // only later changes.
    connect(m_window.get(), &core::DesktopWindowContract::maximizedChanged, this, &TitleBarController::setMaximized);
    setMaximized(m_window->isMaximized());
}

void TitleBarController::setMaximized(bool maximized) {
    // A repeated report of the same state emits nothing.
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    emit maximizedChanged();
}

void TitleBarController::toggleMaximize() {
    if (m_maximized)
        m_window->unmaximize();
    else
        m_window->maximize();
}

void TitleBarController::minimize() { m_window->minimize(); }

void TitleBarController::startMove() { m_window->startSystemMove(); }

void TitleBarController::close() {
    // Nothing waits for the window to go: the button has done its part once it asked.
    core::detach(m_window->minimizeToTray(), lcDesktopWindow());
}

} // namespace pylo::hub
