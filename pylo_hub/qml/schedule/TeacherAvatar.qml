import QtQuick
import Pylo.Hub

// The teacher's round photo on a lesson card, the account icon without one.
Rectangle {
    id: avatar

    property string source
    property real size: 24

    width: size
    height: size
    radius: size / 2
    color: Theme.colors.surfaceContainerHighest
    Accessible.ignored: true

    Icon {
        anchors.centerIn: parent
        name: "person"
        size: avatar.size * 0.7
        color: Theme.colors.onSurfaceVariant
    }
}
