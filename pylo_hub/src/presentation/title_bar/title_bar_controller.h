#pragma once

#include <memory>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "interfaces/desktop_window_contract.h"

namespace pylo::hub {

// The state of the custom title bar: whether the window is maximised, as the window last said,
// and the caption buttons' actions, all through the window service that the tray uses too.
class TitleBarController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The title bar's controller is made with its window")
    Q_PROPERTY(bool maximized READ isMaximized NOTIFY maximizedChanged)

public:
    explicit TitleBarController(std::shared_ptr<core::DesktopWindowContract> window, QObject *parent = nullptr);

    bool isMaximized() const { return m_maximized; }

    // Maximises or restores; the icon changes when the window reports its new state.
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void startMove();
    // The close button does not end the program: the window goes to the tray.
    Q_INVOKABLE void close();

signals:
    void maximizedChanged();

private:
    void setMaximized(bool maximized);

    std::shared_ptr<core::DesktopWindowContract> m_window;
    bool m_maximized = false;
};

} // namespace pylo::hub
