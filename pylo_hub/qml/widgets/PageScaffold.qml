import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A page pushed over the main-tab frame: a title bar with the page's name and a back arrow,
// and the content as one vertical scrolling list, at most 680 wide and centred.
//
//     PageScaffold {
//         objectName: "devicesPage"
//         title: "Устройства"
//         router: page.router            // the back arrow pops it; without a router it only
//                                        // signals backRequested()
//         SectionHeading { text: "Текущее устройство" }
//         Rectangle { width: parent.width; height: 64 }   // children stack top to bottom
//     }
//
// Children are laid out by a Column of `contentWidth`: give them `width: parent.width`.
// `scroller` is the Flickable (for tests and for pages that scroll to an item); `trailing`
// holds optional items at the right of the title bar; `overlay` sits above the list, for
// centred placeholders that must not scroll. Escape goes back, as the arrow does; Tab goes
// down the list, scrolling what it reaches into view.
Rectangle {
    id: scaffold

    property string title
    // Every page the router builds gets the router.
    property AppRouter router: null
    property bool centerTitle: true
    property bool showBack: true
    property real maxContentWidth: 680
    property real horizontalPadding: 16
    property real spacing: 12
    // Room below the list, so the last item is never under a floating bar or a snack bar.
    property real bottomPadding: 32
    readonly property real contentWidth: list.width
    readonly property alias scroller: scroller
    default property alias content: list.data
    property alias trailing: trailingRow.data
    property alias overlay: overlayItem.data

    signal backRequested()

    function goBack() {
        scaffold.backRequested()
        if (scaffold.router !== null && scaffold.router.canPop)
            scaffold.router.pop()
    }

    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: scaffold.title

    Keys.onEscapePressed: (event) => {
        event.accepted = scaffold.showBack
        if (scaffold.showBack)
            scaffold.goBack()
    }

    Item {
        id: titleBar
        objectName: "pageTitleBar"
        width: parent.width
        height: Math.max(56, titleText.implicitHeight + 20)

        BackButton {
            id: back
            objectName: "pageBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: scaffold.showBack
            onActivated: scaffold.goBack()
        }
        Text {
            id: titleText
            objectName: "pageTitle"
            readonly property real sideRoom: Math.max(back.width + 8, trailingRow.width + 8)
            x: scaffold.centerTitle ? Math.max(sideRoom, (parent.width - width) / 2) : back.x + back.width + 4
            width: Math.min(implicitWidth, parent.width - 2 * sideRoom)
            anchors.verticalCenter: parent.verticalCenter
            text: scaffold.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: scaffold.title
        }
        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
        }
    }

    Flickable {
        id: scroller
        objectName: "pageScroller"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: list.y + list.height + scaffold.bottomPadding
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        ScrollBar.vertical: ScrollBar { objectName: "pageScrollBar" }

        Column {
            id: list
            objectName: "pageContent"
            y: 8
            width: Math.min(scroller.width - 2 * scaffold.horizontalPadding, scaffold.maxContentWidth)
            x: (scroller.width - width) / 2
            spacing: scaffold.spacing
        }
    }

    KeepFocusInView { flickable: scroller }

    Item {
        id: overlayItem
        anchors.fill: scroller
    }
}
