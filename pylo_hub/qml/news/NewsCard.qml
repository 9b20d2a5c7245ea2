import QtQuick
import Pylo.Hub

// One entry of the news feed: cover, title, author, the cleaned preview and the date. Every
// text comes from the server and is shown as plain text. The item keeps 5 px clear above and
// below the card.
AnimatedInteractiveCard {
    id: root

    // One of NewsBloc.cards: id, title, authorName, preview, date, coverUrl.
    required property var card

    objectName: "newsCard_" + card.id
    tappable: true
    pressScale: 0.97
    hoverScale: 1.015
    duration: 400
    implicitWidth: 360
    implicitHeight: surface.height + 10

    Accessible.role: Accessible.Button
    Accessible.name: root.card.title
    Accessible.description: root.card.preview
    Accessible.onPressAction: root.tapped()

    readonly property real radius: Theme.ext.cardRadius > 0 ? Theme.ext.cardRadius : 30
    readonly property bool gradientAcross: Math.abs(Theme.ext.gradientEnd.x - Theme.ext.gradientBegin.x)
                                           > Math.abs(Theme.ext.gradientEnd.y - Theme.ext.gradientBegin.y)

    SoftShadow {
        anchors.fill: surface
        color: Theme.cardShadow.color
        offsetX: Theme.cardShadow.offsetX
        offsetY: Theme.cardShadow.offsetY
        blurRadius: Theme.cardShadow.blurRadius
        radius: root.radius
    }

    Rectangle {
        id: surface
        y: 5
        width: root.width
        height: body.y + body.height + 20
        radius: root.radius
        clip: true
        gradient: Gradient {
            orientation: root.gradientAcross ? Gradient.Horizontal : Gradient.Vertical
            GradientStop { position: 0; color: Theme.ext.gradientFrom }
            GradientStop { position: 1; color: Theme.ext.gradientTo }
        }

        // The cover is clipped to the card's rounded top by drawing it inside a rounded layer.
        Item {
            id: coverBox
            width: parent.width
            height: cover.visible ? cover.height : 0
            clip: true
            CachedImage {
                id: cover
                objectName: "newsCardCover"
                width: parent.width
                height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0
                visible: root.card.coverUrl !== "" && status === CachedImage.Ready
                source: root.card.coverUrl
                fillMode: CachedImage.PreserveAspectFit
                Accessible.ignored: true
            }
        }

        Column {
            id: body
            y: coverBox.height + 20
            x: 20
            width: parent.width - 40
            spacing: 0

            Text {
                objectName: "newsCardTitle"
                width: parent.width
                text: root.card.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.onSurface
                font.pixelSize: 22 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            Item { width: 1; height: 6 }
            Text {
                objectName: "newsCardAuthor"
                width: parent.width
                text: root.card.authorName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 12 * Theme.fontScale
            }
            Item { width: 1; height: 12 }
            Text {
                objectName: "newsCardPreview"
                width: parent.width
                text: root.card.preview
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                color: Theme.colors.onSurface
                font.pixelSize: 16 * Theme.fontScale
            }
            Item { width: 1; height: 12 }
            Text {
                objectName: "newsCardDate"
                width: parent.width
                text: root.card.date
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 12 * Theme.fontScale
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.width: 1
            border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.2)
        }
    }
}
