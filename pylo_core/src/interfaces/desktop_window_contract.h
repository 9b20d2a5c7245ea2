#pragma once

#include <qcoro/qcorotask.h>

class QWindow;

namespace pylo::core {

// The application's one window and its tray icon: closing the window only hides it, the tray
// brings it back or ends the process, and the window's position and size outlive the run.
class DesktopWindowContract {
public:
    virtual ~DesktopWindowContract() = default;

    // Takes over `window` (shown by start-up with its default size and position): its close
    // requests stop closing it, its saved geometry comes back, and the tray icon appears. Fails
    // only when the window cannot be taken over.
    virtual QCoro::Task<void> initialize(QWindow *window) = 0;
    virtual QCoro::Task<void> restoreGeometry() = 0;
    virtual QCoro::Task<void> persistGeometry() = 0;
    // Hides the window, leaving the tray icon; without a tray it minimises the window instead.
    virtual QCoro::Task<void> minimizeToTray() = 0;
    // Un-minimises, shows and focuses the window.
    virtual QCoro::Task<void> showFromTray() = 0;
};

} // namespace pylo::core
