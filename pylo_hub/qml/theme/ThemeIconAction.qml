import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A square icon button of a theme card, with its label as a tooltip and a tint under the pointer.
Pressable {
    id: action

    required property string icon
    required property string label
    property color tint: Theme.colors.onSurfaceVariant

    width: 36
    height: 36
    radius: 10
    color: action.hovered ? Theme.withOpacity(action.tint, 0.12) : "transparent"
    // Out of the tree and not pressable while it is not drawn (no background picture to remove).
    Accessible.name: action.label

    Icon {
        anchors.centerIn: parent
        name: action.icon
        size: 20
        color: action.tint
    }
    ToolTip.visible: action.hovered
    ToolTip.text: action.label
    ToolTip.delay: 400
}
