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
    focusRadius: root.radius
    implicitWidth: 360
    implicitHeight: surface.height + 10

    Accessible.role: Accessible.Button
    Accessible.name: root.card.title
    Accessible.description: root.card.preview

    readonly property real radius: Theme.ext.cardRadius > 0 ? Theme.ext.cardRadius : 30

    SoftShadow {
        anchors.fill: surface
        color: Theme.cardShadow.color
        offsetX: Theme.cardShadow.offsetX
        offsetY: Theme.cardShadow.offsetY
        blurRadius: Theme.cardShadow.blurRadius
        radius: root.radius
        hollow: Theme.ext.gradientFrom.a >= 1 && Theme.ext.gradientTo.a >= 1
    }

    // Plain items placed by their own bindings, no nested layouts: the feed makes a card per
    // news, and each item of a card counts before the feed's first frame.
    Rectangle {
        id: surface
        y: 5
        width: root.width
        height: date.y + date.height + 20
        radius: root.radius
        clip: true
        gradient: ThemeGradient {}

        // The card's clip keeps the cover inside its box; its top corners follow the card's. The
        // cover is the picture fitted to the card's width. While it loads, its box has a news
        // picture's usual shape (16:9), so that a picture of that shape moves no card of the feed
        // when it comes (every card below would be laid out and painted again in that frame); a
        // picture of another shape takes its own height then, and one that cannot be had gives
        // the box back.
        CachedImage {
            id: cover
            objectName: "newsCardCover"
            readonly property real shape: status === CachedImage.Ready && sourceSize.width > 0
                                          ? sourceSize.height / sourceSize.width
                                          : status === CachedImage.Loading ? 9 / 16 : 0
            topCornerRadius: root.radius
            width: parent.width
            height: Math.round(width * shape)
            visible: root.card.coverUrl !== "" && status === CachedImage.Ready
            source: root.card.coverUrl
            fillMode: CachedImage.PreserveAspectFit
            Accessible.ignored: true
        }

        Text {
            id: title
            objectName: "newsCardTitle"
            x: 20
            y: cover.height + 20
            width: parent.width - 40
            text: root.card.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 22 * Theme.fontScale
            font.weight: Font.DemiBold
        }
        Text {
            id: author
            objectName: "newsCardAuthor"
            x: 20
            y: title.y + title.height + 6
            width: parent.width - 40
            text: root.card.authorName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 12 * Theme.fontScale
        }
        Text {
            id: preview
            objectName: "newsCardPreview"
            x: 20
            y: author.y + author.height + 12
            width: parent.width - 40
            text: root.card.preview
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
        }
        Text {
            id: date
            objectName: "newsCardDate"
            x: 20
            y: preview.y + preview.height + 12
            width: parent.width - 40
            text: root.card.date
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 12 * Theme.fontScale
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
