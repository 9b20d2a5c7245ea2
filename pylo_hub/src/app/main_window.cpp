#include "app/main_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>

namespace pylo::hub {

void bringToFront(QWindow *window) {
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->showNormal();
    window->show();
    window->raise();
    window->requestActivate();
}

void prepareMainWindow(QQuickView &window) {
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowStates(Qt::WindowNoState);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(kMainWindowSize);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        window.setPosition(area.x() + (area.width() - kMainWindowSize.width()) / 2,
                           area.y() + (area.height() - kMainWindowSize.height()) / 2);
    }
    // Qt sizes are logical already: the pixel ratio is the platform's business.
    window.setMinimumSize(kMainWindowMinimumSize);
    window.show();
    window.requestActivate();
}

} // namespace pylo::hub
