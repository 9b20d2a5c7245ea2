import QtQuick
import Pylo.Hub

// The teacher's round photo on a lesson card; the account icon without one or while it fails.
Rectangle {
    id: avatar

    property string source
    property real size: 24

    width: size
    height: size
    radius: size / 2
    color: Theme.colors.surfaceContainerHighest
    Accessible.ignored: true

    NetworkImage {
        anchors.fill: parent
        source: avatar.source.trim()
        circular: true
        fallbackIcon: "person"
        fallbackColor: Theme.colors.onSurfaceVariant
    }
}
