import QtQuick
import Pylo.Hub

// A square arrow button of the week navigator. Out of the tree and not pressable while the
// navigator is not drawn (no work mode yet).
Pressable {
    id: button

    property string icon
    property string accessibleName

    width: 40
    height: 40
    radius: 16
    color: pressed ? Theme.withOpacity(Theme.colors.primary, 0.15) : Theme.colors.surfaceContainerHighest
    Accessible.name: button.accessibleName

    Icon {
        anchors.centerIn: parent
        name: button.icon
        size: 22
        color: Theme.colors.onSurface
    }
}
