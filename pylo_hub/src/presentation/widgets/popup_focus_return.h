#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace pylo::hub {

// Gives the keyboard back to the item outside any popup that last held it, when a popup that
// had taken the keyboard closes. Qt Quick hands it to the window's root item instead (only an
// ApplicationWindow keeps a scope of its own for its content), and the page under a closed
// sheet or dialog would stop hearing its keys until clicked.
class PopupFocusReturn final : public QObject {
    Q_OBJECT

public:
    // Watches `window` for as long as both live.
    static void install(QQuickWindow *window);

private:
    explicit PopupFocusReturn(QQuickWindow *window);
    void focusMoved();

    QQuickWindow *m_window;
    QPointer<QQuickItem> m_outside;
    bool m_inPopup = false;
};

} // namespace pylo::hub
