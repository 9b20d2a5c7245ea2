import QtQuick

// How a control of this program takes a press from the pointer: the kit's controls and the
// views' tap handlers are all this one, not Qt's TapHandler as it comes. A press released on
// the control it began on is a click however long it was held: Qt's own tap handler drops a
// press held past its long-press threshold (about 0.8 s), and people with a tremor, or on a
// touchpad, press longer than that. A press dragged off the control lets go there (`pressed` turns false, so
// the pressed look goes at once) and is no click, even when it comes back before the release;
// a list the control sits in still takes the press over when it is flicked.
//
// Put it on a plain Item or Rectangle, not right on a Text or a MouseArea: a Flickable around
// those (a page's, a list's) takes the press away from the handler; wrap it in an Item that
// fills them.
//
//     PressHandler { id: press; onTapped: control.activate() }
//     ... scale: press.pressed ? 0.96 : 1.0
TapHandler {
    gesturePolicy: TapHandler.WithinBounds
    // No press here is a long press: a day is longer than anyone holds one.
    longPressThreshold: 86400
}
