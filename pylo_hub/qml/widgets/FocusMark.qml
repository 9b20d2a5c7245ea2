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
    // A row that fills a list or sheet to the edges the list clips at has its ring just inside
    // its own edge instead, where nothing cuts it.
    property bool inside: false
    // How far the ring reaches past its control: a clip around the control leaves this much room.
    readonly property real reach: mark.inside ? -1 : mark.gap + mark.border.width

    objectName: "focusMark"
    anchors.fill: parent
    anchors.margins: -mark.reach
    radius: mark.controlRadius > 0 ? Math.max(0, mark.controlRadius + mark.reach) : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.primary
    antialiasing: true
    visible: mark.shown
    Accessible.ignored: true
}
