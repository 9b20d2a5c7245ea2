import QtQuick
import Pylo.Hub

// One block of an article's body, as the body's list gives it: a heading, a paragraph, a list
// item (its bullet or number ahead of it), a quote, a link or a picture. Text blocks show the
// inline markup the article model wrote (styled text: emphasis, links, inline icons); a screen
// reader reads each block by its role and its text. A link inside a text block is a link of its
// own after the block's text: Tab reaches it, Return or Space, a click or an assistive press
// opens it, and it lies over its drawn text on each line that text wraps onto.
Item {
    id: block

    required property int index
    required property string kind
    required property string text
    required property int level
    required property int number
    required property url href
    required property url picture
    required property string alt
    required property int pictureWidth
    required property int pictureHeight
    required property bool hasLinks

    property NewsArticleModel article: null
    property real textSize: 16
    property real gap: 12
    signal linkActivated(string link)

    readonly property real indent: block.kind === "listItem" ? 28 * Math.max(0, block.level - 1)
                                   : block.kind === "quote" ? 40 : 0
    readonly property real headingScale: [1, 1.6, 1.4, 1.2, 1.1, 1, 0.9][Math.max(0, Math.min(6, block.level))]

    objectName: "articleBlock_" + index
    height: content.height + block.gap

    Loader {
        id: content
        x: 20 + block.indent
        width: block.width - 40 - block.indent - (block.kind === "quote" ? 40 : 0)
        sourceComponent: block.kind === "picture" ? pictureBlock : block.kind === "link" ? linkBlock
                         : block.hasLinks ? linkedTextBlock : textBlock
    }

    Component {
        id: textBlock

        Row {
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            width: content.width // qmllint disable unqualified

            Text {
                id: bullet
                visible: block.kind === "listItem" // qmllint disable unqualified
                width: visible ? 28 : 0
                text: block.number > 0 ? block.number + "." : "•" // qmllint disable unqualified
                textFormat: Text.PlainText
                lineHeight: 1.5
                font.pixelSize: block.textSize // qmllint disable unqualified
                color: Theme.colors.onSurface
                Accessible.ignored: true
            }
            Text {
                objectName: "articleBlockText"
                width: content.width - bullet.width // qmllint disable unqualified
                text: block.article ? block.article.inlineText(block.index, Theme.colors.onSurface, font.pixelSize) : "" // qmllint disable unqualified
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                lineHeight: 1.5
                font.pixelSize: block.kind === "heading" ? block.textSize * block.headingScale : block.textSize // qmllint disable unqualified
                font.weight: block.kind === "heading" ? Font.Bold : Font.Normal // qmllint disable unqualified
                color: Theme.colors.onSurface
                linkColor: Theme.colors.primary
                // Only http and https leave for the system browser; the model wrote no other.
                onLinkActivated: (link) => block.linkActivated(link)
                Accessible.role: block.kind === "heading" ? Accessible.Heading // qmllint disable unqualified
                                 : block.kind === "listItem" ? Accessible.ListItem : Accessible.Paragraph
                Accessible.name: block.kind === "listItem" ? bullet.text + " " + block.text : block.text // qmllint disable unqualified

                HoverHandler {
                    cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
        }
    }

    Component {
        id: linkedTextBlock

        // The text is one read-only view over a document the article model fills from the
        // block's markup (nothing of it is read as the server wrote it); the model answers where
        // each link's characters are drawn, so each link is a pressable over its own text.
        Row {
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            width: content.width // qmllint disable unqualified

            Text {
                id: linkedBullet
                visible: block.kind === "listItem" // qmllint disable unqualified
                width: visible ? 28 : 0
                text: block.number > 0 ? block.number + "." : "•" // qmllint disable unqualified
                textFormat: Text.PlainText
                lineHeight: 1.5
                font.pixelSize: block.textSize // qmllint disable unqualified
                color: Theme.colors.onSurface
                Accessible.ignored: true
            }
            TextEdit {
                id: linkedText
                objectName: "articleBlockText"

                // Filled again when the colours or the size change; each fill gives the links.
                readonly property var links: block.article // qmllint disable unqualified
                                             ? block.article.fillText(linkedText.textDocument, block.index,
                                                                      Theme.colors.onSurface, Theme.colors.primary,
                                                                      linkedText.font.pixelSize)
                                             : []

                width: content.width - linkedBullet.width // qmllint disable unqualified
                readOnly: true
                selectByMouse: false
                activeFocusOnPress: false
                // The document is the model's; no text of the view's own is ever set.
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: block.kind === "heading" ? block.textSize * block.headingScale : block.textSize // qmllint disable unqualified
                font.weight: block.kind === "heading" ? Font.Bold : Font.Normal // qmllint disable unqualified
                color: Theme.colors.onSurface
                Accessible.role: block.kind === "heading" ? Accessible.Heading // qmllint disable unqualified
                                 : block.kind === "listItem" ? Accessible.ListItem : Accessible.Paragraph
                Accessible.name: block.kind === "listItem" ? linkedBullet.text + " " + block.text : block.text // qmllint disable unqualified

                Repeater {
                    model: linkedText.links

                    delegate: Pressable {
                        id: inlineLink

                        required property var modelData
                        // Asked again whenever the text is laid out anew (a new width rewraps it).
                        readonly property var boxes: {
                            linkedText.width // qmllint disable unqualified
                            linkedText.contentWidth
                            linkedText.contentHeight
                            return block.article ? block.article.linkBoxes(linkedText.textDocument, modelData.start,
                                                                           modelData.length)
                                                 : []
                        }

                        objectName: "articleInlineLink"
                        // Its first line's piece of text; the lines it wraps onto follow below.
                        visible: boxes.length > 0
                        x: visible ? boxes[0].x : 0
                        y: visible ? boxes[0].y : 0
                        width: visible ? boxes[0].width : 0
                        height: visible ? boxes[0].height : 0
                        radius: 2
                        Accessible.role: Accessible.Link
                        Accessible.name: modelData.text
                        // Only http and https leave for the system browser; the model wrote no other.
                        onActivated: block.linkActivated(modelData.href) // qmllint disable unqualified

                        Repeater {
                            model: inlineLink.boxes.length > 1 ? inlineLink.boxes.slice(1) : []

                            // The link's text on a further line: pressed as the link, marked
                            // with it, read once with it.
                            delegate: Item {
                                required property var modelData
                                objectName: "articleInlineLinkPiece"
                                x: modelData.x - inlineLink.x
                                y: modelData.y - inlineLink.y
                                width: modelData.width
                                height: modelData.height
                                Accessible.ignored: true

                                PressHandler {
                                    onTapped: inlineLink.activate() // qmllint disable unqualified
                                }
                                HoverHandler {
                                    cursorShape: Qt.PointingHandCursor
                                }
                                FocusMark {
                                    target: inlineLink // qmllint disable unqualified
                                    controlRadius: inlineLink.radius // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: linkBlock

        // A paragraph that is one link: pressed by the pointer, the keyboard or an assistive
        // tool, it opens its address as a click on a link does.
        Pressable {
            objectName: "articleLink"
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            width: Math.min(content.width, linkText.implicitWidth) // qmllint disable unqualified
            height: linkText.height
            radius: 4
            Accessible.role: Accessible.Link
            Accessible.name: block.text // qmllint disable unqualified
            onActivated: block.linkActivated(block.href.toString()) // qmllint disable unqualified

            Text {
                id: linkText
                width: content.width // qmllint disable unqualified
                text: block.text // qmllint disable unqualified
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.5
                font.pixelSize: block.textSize // qmllint disable unqualified
                font.underline: true
                color: Theme.colors.primary
                Accessible.ignored: true
            }
        }
    }

    Component {
        id: pictureBlock

        CachedImage {
            objectName: "articlePicture"
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            readonly property real natural: block.pictureWidth > 0 ? block.pictureWidth // qmllint disable unqualified
                                            : status === CachedImage.Ready ? sourceSize.width : content.width
            width: Math.min(content.width, natural) // qmllint disable unqualified
            source: block.picture // qmllint disable unqualified
            fillMode: CachedImage.PreserveAspectFit
            // Sized by the picture once it is there; by the sizes the article declares before;
            // a picture that cannot be had leaves no gap.
            height: status === CachedImage.Ready ? sourceSize.height * width / Math.max(1, sourceSize.width)
                    : status === CachedImage.Loading && block.pictureWidth > 0 && block.pictureHeight > 0 // qmllint disable unqualified
                      ? block.pictureHeight * width / block.pictureWidth : 0
            Accessible.role: Accessible.Graphic
            Accessible.name: block.alt !== "" ? block.alt : "Изображение" // qmllint disable unqualified
        }
    }
}
