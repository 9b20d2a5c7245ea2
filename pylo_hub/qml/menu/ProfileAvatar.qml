import QtQuick
import Pylo.Hub

// The user's picture cut to a circle, with a spinner while it loads; without a picture, or when
// it fails, a person icon on the primary-container colour.
Item {
    id: avatar

    property url source
    readonly property bool hasPicture: avatar.source.toString() !== ""
    property bool loaded: false
    property bool failed: false

    implicitWidth: 56
    implicitHeight: 56
    Accessible.role: Accessible.Graphic
    Accessible.name: "Аватар"

    onSourceChanged: {
        avatar.failed = false
        avatar.loaded = false
        if (avatar.hasPicture)
            picture.loadImage(avatar.source)
    }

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

    Canvas {
        id: picture
        anchors.fill: parent
        visible: avatar.loaded
        onImageLoaded: {
            avatar.failed = picture.isImageError(avatar.source)
            avatar.loaded = !avatar.failed && picture.isImageLoaded(avatar.source)
            requestPaint()
        }
        Component.onCompleted: if (avatar.hasPicture) loadImage(avatar.source)
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!avatar.loaded)
                return
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI)
            ctx.clip()
            ctx.drawImage(avatar.source, 0, 0, width, height)
        }
    }
}
