import QtQuick
import Pylo.Hub

// A caption button of the title bar: 46 x 36, its icon in the on-surface colour at 60 %. Like
// the caption buttons the desktop draws for other windows, it is not on Tab's way: the window
// manager's own keys move, minimise and close the window.
Item {
    id: button

    property string iconName
    property real iconSize: 16
    property color hoverColor: Theme.withOpacity(Theme.colors.onSurface, 0.08)
    property string accessibleName

    signal activated()

    width: 46
    height: 36
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.activated()

    Rectangle {
        anchors.fill: parent
        color: tap.pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.12)
               : hover.hovered ? button.hoverColor : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        name: button.iconName
        size: button.iconSize
        strokeWidth: 1.6
        color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
    }
    PressHandler {
        id: tap
        onTapped: button.activated()
    }
    HoverHandler {
        id: hover
    }
}
