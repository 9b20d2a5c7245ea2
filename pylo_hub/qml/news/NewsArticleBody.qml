import QtQuick
import Pylo.Hub

// The loaded article of both article views: the cover, the date, the title, the author, a
// divider and the body laid out by Qt's rich-text engine from the cleaned HTML (nothing in it
// runs). Only the body is rich text; the other server texts are plain.
Flickable {
    id: body

    required property NewsArticleModel article
    // The sheet's sizes and date form; the page's otherwise.
    property bool sheet: false
    // What relative addresses in the body resolve against (the sheet's asset host "/api/").
    property url baseUrl: ""

    // A link of the body: only web addresses leave for the browser.
    function openLink(link) {
        return UrlOpener.openText(link)
    }

    contentWidth: width
    contentHeight: column.height
    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds
    Accessible.role: Accessible.Document
    Accessible.name: body.article.title

    Column {
        id: column
        width: body.width

        CachedImage {
            id: cover
            objectName: "articleCover"
            width: parent.width
            source: body.article.coverUrl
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
            bottomPadding: 40

            readonly property string dateText: body.sheet ? body.article.sheetDate : body.article.pageDate

            Text {
                objectName: "articleDate"
                width: parent.width
                visible: parent.dateText !== ""
                text: parent.dateText
                textFormat: Text.PlainText
                font.pixelSize: (body.sheet ? 14 : 12) * Theme.fontScale
                font.weight: Font.DemiBold
                color: body.sheet ? Theme.colors.onSurfaceVariant : Theme.withOpacity(Theme.colors.onSurface, 0.4)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 8; visible: parent.dateText !== "" }
            Text {
                objectName: "articleTitle"
                width: parent.width
                text: body.article.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: (body.sheet ? 24 : 22) * Theme.fontScale
                font.weight: Font.DemiBold
                color: Theme.colors.onSurface
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 8; visible: body.article.authorName !== "" }
            Text {
                objectName: "articleAuthor"
                width: parent.width
                visible: body.article.authorName !== ""
                text: body.sheet ? body.article.authorName : "Автор: " + body.article.authorName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: (body.sheet ? 14 : 13) * Theme.fontScale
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
            Text {
                objectName: "articleContent"
                width: parent.width
                text: body.article.renderedHtml(Theme.colors.onSurface, font.pixelSize, width, body.baseUrl)
                textFormat: Text.RichText
                baseUrl: body.baseUrl.toString() !== "" ? body.baseUrl : Qt.resolvedUrl(".")
                wrapMode: Text.Wrap
                lineHeight: 1.5
                font.pixelSize: (body.sheet ? 16 : 18) * Theme.fontScale
                color: Theme.colors.onSurface
                linkColor: Theme.colors.primary
                // Only http and https leave for the system browser; other schemes do nothing.
                onLinkActivated: (link) => body.openLink(link)
                Accessible.role: Accessible.Paragraph
                Accessible.name: body.article.title
                // The rich-text item has no text interface: the body is read as its description.
                Accessible.description: body.article.plainText

                HoverHandler {
                    cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
        }
    }
}
