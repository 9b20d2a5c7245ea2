import QtQuick
import Pylo.Hub

// A square arrow button of the week navigator.
Rectangle {
    id: button

    property string icon
    property string accessibleName

    signal activated()

    width: 40
    height: 40
    radius: 16
    color: tap.pressed ? Theme.withOpacity(Theme.colors.primary, 0.15) : Theme.colors.surfaceContainerHighest
    Accessible.role: Accessible.Button
    Accessible.name: button.accessibleName
    // Out of the tree and not pressable while the navigator is not drawn (no work mode yet).
    Accessible.ignored: !button.visible
    Accessible.onPressAction: if (button.visible) button.activated()

    Icon {
        anchors.centerIn: parent
        name: button.icon
        size: 22
        color: Theme.colors.onSurface
    }
    TapHandler {
        id: tap
        onTapped: button.activated()
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
