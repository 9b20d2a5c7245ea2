import QtQuick
import Pylo.Hub

// The base of a control that is pressed as a button, the one way the views make one: the
// pointer presses it (a press released on it, however long it was held; one dragged off it is
// not a press), Tab reaches it and Return, Enter or Space press it, an assistive tool's press
// does the same, and the kit's focus mark shows where the keyboard is. Each of them acts only
// while the control is drawn and enabled, and a control that is not drawn leaves the
// accessibility tree. A Rectangle, transparent until given a colour:
//
//     Pressable {
//         objectName: "addonInstall"
//         radius: 18
//         color: pressed ? Theme.withOpacity(Theme.colors.primary, 0.85) : Theme.colors.primary
//         Accessible.name: "Установить"
//         onActivated: card.installRequested(card.addon.id)
//         Text { anchors.centerIn: parent; text: "Установить" }
//     }
//
// A control that is on or off gives itself the role of a check box (or a radio button) and
// says `Accessible.checked`; its press still goes through activated().
Rectangle {
    id: control

    // The radius of the focus mark's corners; the control's own by default.
    property real focusRadius: control.radius
    // A row that fills its list side to side rings itself inside its edge (see FocusMark).
    property bool focusInside: false
    property int cursorShape: Qt.PointingHandCursor
    readonly property bool pressed: press.pressed
    readonly property bool hovered: hover.hovered
    // For a Ripple that inks the press.
    readonly property PressHandler pressHandler: press

    signal activated()

    function activate() {
        if (control.visible && control.enabled)
            control.activated()
    }

    color: "transparent"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.ignored: !control.visible
    Accessible.onPressAction: control.activate()
    Accessible.onToggleAction: control.activate()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) control.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) control.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) control.activate() }

    PressHandler {
        id: press
        onTapped: control.activate()
    }
    HoverHandler {
        id: hover
        cursorShape: control.cursorShape
    }
    FocusMark {
        controlRadius: control.focusRadius
        inside: control.focusInside
    }
}
