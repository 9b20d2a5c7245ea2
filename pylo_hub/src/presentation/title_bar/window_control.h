#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QWindow;

namespace pylo::hub {

// The window operations the title bar uses, and the events it listens to.
class WindowControl : public QObject {
    Q_OBJECT

public:
    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void minimize() = 0;
    // The platform moves the window with the pointer until the button is released.
    virtual void startSystemMove() = 0;
    // Hides the window while the process keeps running in the tray.
    virtual void minimizeToTray() = 0;

signals:
    // Also when the window was maximised or restored by other means (a shortcut, snapping).
    void maximizedChanged(bool maximized);

protected:
    explicit WindowControl(QObject *parent = nullptr) : QObject(parent) {}
};

// WindowControl over a real window, through the window's own calls.
class QWindowControl final : public WindowControl {
    Q_OBJECT

public:
    // toTray hides the window to the tray (the desktop window manager's); without one, closing
    // minimises, since a hidden window without a tray could not be brought back.
    explicit QWindowControl(QWindow *window, std::function<void()> toTray = {}, QObject *parent = nullptr);

    bool isMaximized() const override;
    void maximize() override;
    void unmaximize() override;
    void minimize() override;
    void startSystemMove() override;
    void minimizeToTray() override;

private:
    QPointer<QWindow> m_window;
    std::function<void()> m_toTray;
    bool m_maximized = false;
};

} // namespace pylo::hub
