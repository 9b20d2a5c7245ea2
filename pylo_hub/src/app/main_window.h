#pragma once

#include <QSize>

class QQuickView;
class QWindow;

namespace pylo::hub {

inline constexpr QSize kMainWindowSize(1280, 800);
inline constexpr QSize kMainWindowMinimumSize(400, 600);

// Shapes the program's one window and shows it, before the services exist, so the first frame
// comes early: no system title bar (the view draws its own), out of full-screen, maximised and
// minimised states, 1280 x 800 centred in the available area of the screen under the pointer
// (the primary screen when none is), at least 400 x 600, in the taskbar; then focused.
void prepareMainWindow(QQuickView &window);

// What a later launch asks of the running one: un-minimised, shown, raised and focused.
void bringToFront(QWindow *window);

} // namespace pylo::hub
