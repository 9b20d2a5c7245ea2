import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A square icon button of a theme card, with its label as a tooltip and a tint under the pointer.
Rectangle {
    id: action

    required property string icon
    required property string label
    property color tint: Theme.colors.onSurfaceVariant

    signal activated()

    width: 36
    height: 36
    radius: 10
    color: hover.hovered ? Theme.withOpacity(action.tint, 0.12) : "transparent"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: action.label
    // Out of the tree and not pressable while it is not drawn (no background picture to remove).
    Accessible.ignored: !action.visible
    Accessible.onPressAction: if (action.visible) action.activated()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat && action.visible) action.activated() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat && action.visible) action.activated() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat && action.visible) action.activated() }

    Icon {
        anchors.centerIn: parent
        name: action.icon
        size: 20
        color: action.tint
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    // A mouse area, not the kit's press handler: inside a card that takes its own press, the
    // button's press stays the button's. Its click comes however long the press was held.
    MouseArea {
        anchors.fill: parent
        onClicked: action.activated()
    }
    FocusMark {
        controlRadius: 10
    }
    ToolTip.visible: hover.hovered
    ToolTip.text: action.label
    ToolTip.delay: 400
}
