import QtQuick
import Pylo.Hub

// The teacher's round photo on a lesson card; the account icon without one or while it fails.
// Without an address only the icon is made, as the picture view would show it: a grid holds
// thirty of these, and each item is walked by the scene graph on every frame.
Rectangle {
    id: avatar

    property string source
    property real size: 24

    readonly property string address: avatar.source.trim()

    width: size
    height: size
    radius: size / 2
    color: Theme.colors.surfaceContainerHighest
    Accessible.ignored: true

    Icon {
        objectName: "teacherAvatarIcon"
        visible: avatar.address === ""
        anchors.centerIn: parent
        name: "person"
        color: Theme.colors.onSurfaceVariant
        size: Math.max(12, avatar.size * 0.5)
    }
    Loader {
        anchors.fill: parent
        active: avatar.address !== ""
        visible: active
        sourceComponent: NetworkImage {
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            source: avatar.address // qmllint disable unqualified
            circular: true
            fallbackIcon: "person"
            fallbackColor: Theme.colors.onSurfaceVariant
        }
    }
}
