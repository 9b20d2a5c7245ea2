import QtQuick
import Pylo.Hub

// The user's picture through the application's picture cache, covering the circle (cropped, never
// stretched), with a spinner while it loads; without a picture, or when it fails, a person icon
// on the primary-container colour.
Item {
    id: avatar

    property url source
    // A url is a JavaScript value with toString(); Qt 6.4's qmllint knows none of its methods.
    readonly property bool hasPicture: avatar.source.toString() !== "" // qmllint disable type
    readonly property bool loaded: avatar.hasPicture && picture.status === CachedImage.Ready
    readonly property bool failed: avatar.hasPicture && picture.status === CachedImage.Error

    implicitWidth: 56
    implicitHeight: 56
    Accessible.role: Accessible.Graphic
    Accessible.name: "Аватар"

    Rectangle {
        objectName: "avatarFallback"
        anchors.fill: parent
        radius: width / 2
        color: Theme.colors.primaryContainer
        visible: !avatar.loaded

        Icon {
            anchors.centerIn: parent
            visible: !avatar.hasPicture || avatar.failed
            name: "person"
            size: 32
            color: Theme.colors.onPrimaryContainer
        }
        Spinner {
            anchors.centerIn: parent
            visible: avatar.hasPicture && !avatar.failed
            width: 20
            height: 20
            strokeWidth: 2
        }
    }

    CachedImage {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        visible: avatar.loaded
        source: avatar.hasPicture ? avatar.source : ""
        circular: true
        fillMode: CachedImage.PreserveAspectCrop
    }
}
