import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The news tab: the feed of the news holder that the main-tab frame owns. Loading placeholders,
// a failure with its retry, the empty message, or the cards: one column below 600 px, two
// masonry columns from 600 px on. Pulling the feed down reloads it.
Item {
    id: page

    objectName: "newsListPage"
    property NewsBloc newsBloc: null
    // Makes the holder of each article the sheet opens; without it a tap only signals.
    property NewsArticleOpener articleOpener: null
    // What every page of the router has; the tab's page has no way back.
    property AppRouter router: null
    readonly property string title: "Новости"
    readonly property int kind: newsBloc ? newsBloc.viewKind : NewsBloc.Initial
    readonly property bool twoColumns: width >= 600
    // The page opens with the keyboard on the feed's first card once it is made (the cards come
    // after the page), or on "Повторить" when the feed failed.
    readonly property Item initialFocus: page.kind === NewsBloc.List && masonry.count > 0 ? masonry.itemAt(0)
                                       : page.kind === NewsBloc.Error ? retryButton as Item : null
    // How far the feed must be pulled past its top to reload it.
    readonly property real pullThreshold: 72

    // A card was tapped: the page opens the article sheet for that id.
    signal articleRequested(string newsId)
    onArticleRequested: (newsId) => articleSheet.openFor(newsId)

    NewsArticleSheet {
        id: articleSheet
        opener: page.articleOpener
    }

    Accessible.role: Accessible.Pane
    Accessible.name: "Новости"

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    KeepFocusInView { flickable: feed }
    Flickable {
        id: feed
        objectName: "newsFeed"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(content.height + 100, height + 1)
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        Accessible.role: Accessible.List
        Accessible.name: "Лента новостей"

        onDragEnded: if (contentY < -page.pullThreshold) page.refresh()

        Item {
            id: content
            objectName: "newsContent"
            width: feed.width
            height: body.height
            opacity: 1

            Item {
                id: body
                width: parent.width
                height: page.kind === NewsBloc.Initial ? shimmers.height
                      : page.kind === NewsBloc.Error ? errorView.height + 48
                      : page.kind === NewsBloc.Empty ? emptyView.height + 80
                      : page.kind === NewsBloc.List ? masonry.height + 16 : 0

                Column {
                    id: shimmers
                    objectName: "newsShimmers"
                    visible: page.kind === NewsBloc.Initial
                    x: 16
                    y: 8
                    width: parent.width - 32
                    height: visible ? implicitHeight + 16 : 0
                    Repeater {
                        model: shimmers.visible ? 4 : 0
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        NewsCardShimmer { width: shimmers.width } // qmllint disable unqualified
                    }
                }

                Column {
                    id: errorView
                    objectName: "newsError"
                    visible: page.kind === NewsBloc.Error
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 24
                    width: parent.width - 48
                    spacing: 0
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "errorOutline"
                        size: 48
                        color: Theme.colors.error
                    }
                    Item { width: 1; height: 16 }
                    Text {
                        objectName: "newsErrorMessage"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: page.newsBloc ? page.newsBloc.errorMessage : ""
                        textFormat: Text.PlainText
                        color: Theme.colors.onSurface
                        font.pixelSize: 16 * Theme.fontScale
                    }
                    Item { width: 1; height: 24 }
                    Button {
                        id: retryButton
                        objectName: "newsRetry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Повторить"
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        // Out of the tree and not pressable while the feed shows instead.
                        Accessible.ignored: !retryButton.visible
                        Accessible.onPressAction: if (retryButton.visible) page.refresh()
                        leftPadding: 24
                        rightPadding: 24
                        topPadding: 10
                        bottomPadding: 10
                        onClicked: page.refresh()
                        // Space presses a button of the style; Return and Enter press this one too.
                        Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) page.refresh() }
                        Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) page.refresh() }
                        background: Rectangle {
                            radius: 20
                            FocusMark { target: retryButton; controlRadius: 20 }
                            color: retryButton.down ? Qt.darker(Theme.colors.primaryContainer, 1.1)
                                                    : Theme.colors.primaryContainer
                            border.width: retryButton.activeFocus ? 1 : 0
                            border.color: Theme.colors.primary
                        }
                        contentItem: Text {
                            text: retryButton.text
                            color: Theme.colors.onPrimaryContainer
                            font.pixelSize: 15 * Theme.fontScale
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }

                Column {
                    id: emptyView
                    objectName: "newsEmpty"
                    visible: page.kind === NewsBloc.Empty
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 40
                    spacing: 0
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "newspaper"
                        size: 56
                        color: Theme.withOpacity(Theme.colors.onSurface, 0.4)
                    }
                    Item { width: 1; height: 16 }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Новостей пока нет"
                        color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
                        font.pixelSize: 16 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                }

                // Cards keep the list's order, each in the column that is shorter so far; those
                // below the feed's visible part are made in the frames after the first.
                NewsMasonry {
                    id: masonry
                    objectName: "newsMasonry"
                    visible: page.kind === NewsBloc.List
                    x: 16
                    y: 8
                    width: parent.width - 32
                    columns: page.twoColumns ? 2 : 1
                    spacing: 12
                    cards: page.kind === NewsBloc.List && page.newsBloc ? page.newsBloc.cards : []
                    viewportBottom: feed.contentY + feed.height - y

                    NewsCard {
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        onTapped: page.articleRequested(card.id) // qmllint disable unqualified
                    }
                }
            }

            // A change of content kind fades in while sliding up from 5 % of its height.
            transform: Translate { id: slide; y: 0 }
        }
    }

    Connections {
        target: page
        function onKindChanged() { appear.restart() }
    }
    ParallelAnimation {
        id: appear
        NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 300 }
        NumberAnimation { target: slide; property: "y"; from: content.height * 0.05; to: 0; duration: 300
                          easing.type: Easing.OutCubic }
    }

    // The pull indicator: a ring that fills while the feed is pulled and closes once it is let
    // go; the reload itself shows through the holder's next state.
    Canvas {
        id: pullRing
        objectName: "newsPullIndicator"
        readonly property real progress: Math.max(0, Math.min(1, -feed.contentY / page.pullThreshold))
        visible: feed.dragging && progress > 0
        width: 32
        height: 32
        anchors.horizontalCenter: parent.horizontalCenter
        y: appBar.height + Math.min(-feed.contentY, page.pullThreshold) / 2
        Accessible.ignored: true
        onProgressChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2.5
            ctx.strokeStyle = Theme.colors.primary
            ctx.beginPath()
            ctx.arc(16, 16, 12, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * progress)
            ctx.stroke()
        }
    }

    Rectangle {
        id: appBar
        objectName: "newsAppBar"
        width: parent.width
        height: 56
        color: Theme.pageBackground
        Text {
            textFormat: Text.PlainText
            objectName: "pageTitle"
            anchors.centerIn: parent
            text: page.title
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    function refresh() {
        if (page.newsBloc)
            page.newsBloc.loadList()
    }
}
