import QtQuick
import Pylo.Hub

// The loaded article of both article views: the cover, the date, the title, the author, a
// divider and the body, one delegate for each of its blocks in reading order (headings,
// paragraphs, list items, quotes, links, pictures). The blocks and their inline markup are the
// article model's own, made from an allow-list of the server's markup; the other server texts
// are plain. Nothing in the body fetches by itself: pictures come through the picture cache.
ListView {
    id: body

    required property NewsArticleModel article
    // The sheet's sizes and date form; the page's otherwise.
    property bool sheet: false
    // What relative addresses in the body resolved against (the sheet's asset host "/api/").
    property url baseUrl: ""
    readonly property real textSize: (body.sheet ? 16 : 18) * Theme.fontScale
    // The room above and below a block, as the rich-text engine gave a paragraph.
    readonly property real blockGap: 12

    // A link of the body: only web addresses leave for the browser.
    function openLink(link) {
        return UrlOpener.openText(link)
    }

    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds
    Accessible.role: Accessible.Document
    Accessible.name: body.article.title
    model: body.article.blocks
    // Every block of a long article is laid out once it is in reach, not at the open.
    cacheBuffer: 1200
    reuseItems: false

    header: Column {
        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
        width: body.width // qmllint disable unqualified

        CachedImage {
            id: cover
            objectName: "articleCover"
            width: parent.width
            source: body.article.coverUrl // qmllint disable unqualified
            fillMode: CachedImage.PreserveAspectFit
            // A cover that fails leaves no gap; the picture is fitted to the width from the top.
            visible: status === CachedImage.Ready
            height: visible ? sourceSize.height * width / Math.max(1, sourceSize.width) : 0
            Accessible.role: Accessible.Graphic
            Accessible.name: "Обложка"
        }

        Column {
            x: 20
            width: parent.width - 40
            topPadding: 20

            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            readonly property string dateText: body.sheet ? body.article.sheetDate : body.article.pageDate // qmllint disable unqualified

            Text {
                objectName: "articleDate"
                width: parent.width
                visible: parent.dateText !== ""
                text: parent.dateText
                textFormat: Text.PlainText
                font.pixelSize: (body.sheet ? 14 : 12) * Theme.fontScale // qmllint disable unqualified
                font.weight: Font.DemiBold
                color: body.sheet ? Theme.colors.onSurfaceVariant : Theme.withOpacity(Theme.colors.onSurface, 0.4) // qmllint disable unqualified
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 8; visible: parent.dateText !== "" }
            Text {
                objectName: "articleTitle"
                width: parent.width
                text: body.article.title // qmllint disable unqualified
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: (body.sheet ? 24 : 22) * Theme.fontScale // qmllint disable unqualified
                font.weight: Font.DemiBold
                color: Theme.colors.onSurface
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 8; visible: body.article.authorName !== "" } // qmllint disable unqualified
            Text {
                objectName: "articleAuthor"
                width: parent.width
                visible: body.article.authorName !== "" // qmllint disable unqualified
                text: body.sheet ? body.article.authorName : "Автор: " + body.article.authorName // qmllint disable unqualified
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: (body.sheet ? 14 : 13) * Theme.fontScale // qmllint disable unqualified
                font.weight: Font.DemiBold
                color: Theme.colors.primary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 20 }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
            }
            Item { width: 1; height: 16 }
        }
    }

    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
    footer: Item { width: body.width; height: 40 - body.blockGap } // qmllint disable unqualified

    // Tab goes through the body's links; the one it reaches is scrolled into view.
    KeepFocusInView { flickable: body }

    delegate: ArticleBlockView {
        width: body.width // qmllint disable unqualified
        article: body.article // qmllint disable unqualified
        textSize: body.textSize // qmllint disable unqualified
        gap: body.blockGap // qmllint disable unqualified
        onLinkActivated: (link) => body.openLink(link)
    }
}
