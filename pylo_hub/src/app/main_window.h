#pragma once

#include <QSize>
#include <QStringList>

class QProcessEnvironment;
class QQuickView;
class QWindow;

namespace pylo::hub {

inline constexpr QSize kMainWindowSize(1280, 800);
inline constexpr QSize kMainWindowMinimumSize(400, 600);

// Shapes the program's one window before the services exist: no system title bar (the view draws
// its own), out of full-screen, maximised and minimised states, 1280 x 800 centred in the
// available area of the screen under the pointer (the primary screen when none is), at least
// 400 x 600, in the taskbar. It is shown once it is ready to show (showMainWindow).
void prepareMainWindow(QQuickView &window);

// Shows the shaped window and focuses it: once its root view is in it, so that its first frame
// is that view's and not an empty window's.
void showMainWindow(QQuickView &window);

// Where the views are drawn. With a graphics device Qt's default stands (its graphics API on the
// GPU). Without one, OpenGL is a software rasterizer that compiles every shader on the CPU before
// its first use, which costs more than drawing the views with Qt's own software renderer (the
// renderer the view suites picture them with). A renderer asked for through QT_QUICK_BACKEND or
// QSG_RHI_BACKEND is left alone.
// `graphicsDevices` are the device nodes found (/dev/dri/card0, /dev/dri/renderD128, /dev/nvidiactl).
bool drawsInSoftware(const QProcessEnvironment &environment, const QStringList &graphicsDevices);
// The graphics device nodes of this computer.
QStringList graphicsDeviceNodes();
// Before the first window: applies drawsInSoftware() to this computer; answers whether software
// was chosen.
bool chooseSceneGraphRenderer();

// What a later launch asks of the running one: un-minimised, shown, raised and focused.
void bringToFront(QWindow *window);

} // namespace pylo::hub
