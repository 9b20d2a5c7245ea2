import QtQuick
import Pylo.Hub

// The one mark of the keyboard focus: a ring in the primary colour just outside the control,
// drawn while the keyboard is on it, in every theme. Every control that Tab reaches has it, as
// its last child so that it is drawn over the control's own fill:
//
//     FocusMark { controlRadius: 12 }              // around its parent
//     FocusMark { target: input; controlRadius: 12; anchors.fill: box }
//
// A plain item takes the keyboard only from Tab or from the page, never from a click, so the
// mark shows where the keyboard is and nowhere else; a control of the style's set that is in
// the chain sets `focusPolicy: Qt.TabFocus` for the same.
Rectangle {
    id: mark

    property Item target: parent
    property bool shown: mark.target !== null && mark.target.activeFocus
    // The corner radius of the control; the ring follows it at its own distance.
    property real controlRadius: 0
    readonly property real gap: 3

    objectName: "focusMark"
    anchors.fill: parent
    anchors.margins: -mark.gap - border.width
    radius: mark.controlRadius > 0 ? mark.controlRadius + mark.gap + border.width : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.primary
    antialiasing: true
    visible: mark.shown
    Accessible.ignored: true
}
