import QtQuick
import Pylo.Hub

// One developer of the About page: the avatar (rounded, cropped to fill; a person icon on the
// secondary container colours when it cannot be loaded), the nickname and the role.
Rectangle {
    id: card

    property url avatar
    property string nickname
    property string role
    property bool pictureReady: false
    property bool pictureFailed: false

    width: parent ? parent.width : 320
    height: Math.max(80, texts.implicitHeight + 24)
    radius: 20
    color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
    Accessible.role: Accessible.StaticText
    Accessible.name: card.nickname + ". " + card.role

    Item {
        id: picture
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 56
        height: 56

        Rectangle {
            objectName: "developerAvatarFallback"
            anchors.fill: parent
            radius: 28
            visible: !card.pictureReady
            color: Theme.colors.secondaryContainer
            Icon {
                anchors.centerIn: parent
                name: "person"
                size: 28
                color: Theme.colors.onSecondaryContainer
            }
        }
        Canvas {
            id: canvas
            objectName: "developerAvatar"
            anchors.fill: parent
            visible: card.pictureReady
            Component.onCompleted: loadImage(card.avatar)
            onImageLoaded: {
                card.pictureFailed = canvas.isImageError(card.avatar)
                card.pictureReady = !card.pictureFailed && canvas.isImageLoaded(card.avatar)
                requestPaint()
            }
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                if (!card.pictureReady)
                    return
                const r = 14
                ctx.beginPath()
                ctx.roundedRect(0, 0, width, height, r, r)
                ctx.clip()
                ctx.drawImage(card.avatar, 0, 0, width, height)
            }
        }
    }

    Column {
        id: texts
        anchors.left: picture.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: card.nickname
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: card.role
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 13 * Theme.fontScale
        }
    }
}
