/*
 * Decides how Qt Quick draws, then shapes, shows and raises the program's window.
 * chooseSceneGraphRenderer joins graphicsDeviceNodes, which looks at the file system, with
 * drawsInSoftware, which judges by its arguments alone and so can be tried with made-up ones.
 * prepareMainWindow leaves the view hidden for showMainWindow to put up later.
 */
#include "app/main_window.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>

namespace pylo::hub {

bool drawsInSoftware(const QProcessEnvironment &environment, const QStringList &graphicsDevices) {
    // A variable that is set but empty counts as not set. Any other value answers false even
    // without a graphics device, which leaves the choice to Qt.
    for (const char *chosen : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"})
        if (!environment.value(QString::fromLatin1(chosen)).isEmpty())
            return false;
    return graphicsDevices.isEmpty();
}

QStringList graphicsDeviceNodes() {
    QStringList nodes;
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are neither regular files nor directories, so entryList lists them only with
    // the System filter. A missing directory gives an empty list.
    for (const QString &name : dri.entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::System))
        nodes << dri.filePath(name);
    // The vendor's own driver may run without a DRM node.
    if (QFileInfo::exists(QStringLiteral("/dev/nvidiactl")))
        nodes << QStringLiteral("/dev/nvidiactl");
    return nodes;
}

bool chooseSceneGraphRenderer() {
    if (!drawsInSoftware(QProcessEnvironment::systemEnvironment(), graphicsDeviceNodes()))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

void bringToFront(QWindow *window) {
    if (!window)
        return;
    // Raising alone would not bring back a minimised window, so that state is cleared first.
    if (window->windowStates() & Qt::WindowMinimized)
        window->showNormal();
    window->show();
    window->raise();
    window->requestActivate();
}

void prepareMainWindow(QQuickView &window) {
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    // The frame draws its own title bar, but a window list and a screen reader announce this.
    window.setTitle(QGuiApplication::applicationName());
    window.setWindowStates(Qt::WindowNoState);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(kMainWindowSize);
    // No screen is found when the pointer's position lies outside all of them.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The available area leaves out task bars and may not start at zero. With a 1920 x 1040
        // area at (1920, 0) the window goes to x = 1920 + 320 = 2240 and y = 120.
        const QRect area = screen->availableGeometry();
        window.setPosition(area.x() + (area.width() - kMainWindowSize.width()) / 2,
                           area.y() + (area.height() - kMainWindowSize.height()) / 2);
    }
    // Qt sizes are logical already: the pixel ratio is the platform's business.
    window.setMinimumSize(kMainWindowMinimumSize);
}

void showMainWindow(QQuickView &window) {
    window.show();
    window.requestActivate();
}

} // namespace pylo::hub
