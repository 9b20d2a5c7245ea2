#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

class QWindow;

namespace pylo::core {

// The application's one window, for everything that acts on it: start-up hands it over, the tray
// hides and shows it, the title bar moves, minimises and maximises it. Closing the window only
// hides it, the tray brings it back or ends the process, and the window's position and size
// outlive the run.
class DesktopWindowContract : public QObject {
    Q_OBJECT

public:
    // Takes over `window` (shown by start-up with its default size and position): its close
    // requests stop closing it and its saved geometry comes back. Fails only when the window
    // cannot be taken over.
    virtual QCoro::Task<void> initialize(QWindow *window) = 0;
    // Puts up the tray icon with its menu. Until then, and on a desktop without a tray, closing
    // the window minimises it. Failures are only logged; a second call does nothing.
    virtual QCoro::Task<void> setUpTray() = 0;
    virtual QCoro::Task<void> restoreGeometry() = 0;
    virtual QCoro::Task<void> persistGeometry() = 0;
    // Hides the window, leaving the tray icon; without a tray it minimises the window instead.
    virtual QCoro::Task<void> minimizeToTray() = 0;
    // Un-minimises, shows and focuses the window.
    virtual QCoro::Task<void> showFromTray() = 0;

    // The title bar's operations. Before a window was taken over they do nothing and the window
    // counts as not maximised.
    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void minimize() = 0;
    // The platform moves the window with the pointer until the button is released.
    virtual void startSystemMove() = 0;

signals:
    // Whenever the window became maximised or stopped being so, by whatever means (the title
    // bar, a shortcut, snapping), and when a window taken over is maximised already.
    void maximizedChanged(bool maximized);

protected:
    explicit DesktopWindowContract(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace pylo::core
