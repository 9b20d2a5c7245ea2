#pragma once

#include <QQuickWindow>
#include <QStringList>

// What a person sees wrong in a window, measured from the items drawn there whatever a reference
// picture says. Each fault names the item (its object name, else its type and the nearest named
// ancestor) and where it is.
namespace pylo::test {

// Every check below, in this order.
QStringList lookFaults(QQuickWindow *window);

// A visible item that is drawn past the window's edge (clipping ancestors taken into account; a
// list scrolled past its end clips what lies outside it).
QStringList itemsOutsideTheWindow(QQuickWindow *window);
// A text cut off (elided, or cut to its line count, or running past its own box), or one whose
// letters overlap a sibling text or picture.
QStringList textFaults(QQuickWindow *window);
// A text whose letters run partly under a control beside it (a title under the button at the
// end of its line), in the same layer and scrolled with it.
QStringList textsUnderControls(QQuickWindow *window);
// A part drawn by the style's own plain delegates (the Basic style's button, menu, dialog card,
// title or field) where the kit draws its own. The style's scroll bars and a modal dialog's shade
// are the kit's too.
QStringList unstyledControls(QQuickWindow *window);
// A control laid out smaller than the indicator it draws (a switch's track, a check box's box):
// its row and its card make no room for what hangs past it.
QStringList partsOutsideTheirControl(QQuickWindow *window);
// A control wholly in sight whose keyboard focus ring is cut by a clipping ancestor or the
// window's edge (the ring lies just outside its control, where a clip at the control's edge cuts
// it away).
QStringList focusMarksCutOff(QQuickWindow *window);
// An open dialog that is not inside the window or not centred in it.
QStringList dialogFaults(QQuickWindow *window);

} // namespace pylo::test
