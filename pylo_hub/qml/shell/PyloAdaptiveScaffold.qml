import QtQuick
import QtQuick.Layouts
import Pylo.Hub

// The frame around the three main tabs: a sidebar in a wide window, a bottom bar otherwise;
// the custom theme's picture and mask behind the tabs; the main screen's keys; the connection
// messages and the consent question. Its logic is the controller's; this lays out and forwards.
FocusScope {
    id: root

    required property AppRouter router
    required property MainFrameController controller
    required property ScheduleBloc scheduleBloc
    required property NewsBloc newsBloc
    // Builds one tab's stack of pages; it gets the tab's index as `branchIndex` and, as
    // `frameProperties`, the holders this frame owns for its tab pages.
    required property Component branchDelegate

    readonly property var tabs: [
        { label: "Расписание", icon: "calendar", selectedIcon: "calendar" },
        { label: "Новости", icon: "newspaper", selectedIcon: "newspaper" },
        { label: "Меню", icon: "menu", selectedIcon: "menuOpen" }
    ]
    readonly property bool narrow: root.controller.layout === MainFrameController.BottomBar

    objectName: "pyloAdaptiveScaffold"
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: "Pylo Hub"

    // Handed over at every change, also while the frame is being made (it is given its size
    // before its bindings are evaluated), so that what follows the layout is made for the right
    // one at once. A Binding would apply only when the frame is complete, after its loaders had
    // acted on no width: a wide start built the bottom bar and dropped it again.
    onWidthChanged: root.controller.windowWidth = root.width

    Keys.onPressed: (event) => {
        event.accepted = root.controller.handleKey(event.key, event.modifiers)
    }

    // Ahead of the tabs in the item tree, so that Tab and a screen reader meet the sidebar first,
    // as a reader's eye does at its place on the left.
    DesktopSidebar {
        id: sidebar
        objectName: "desktopSidebar"
        visible: !root.narrow
        // Drawn over the tabs, whose picture its backdrop blurs.
        z: 1
        height: root.height
        tabs: root.tabs
        selectedIndex: root.controller.currentIndex
        isExpanded: root.controller.layout === MainFrameController.ExpandedSidebar
        animated: root.firstFrameSeen
        backdropContent: frameContent
        backdropPicture: Theme.ext.backgroundImage
        backdropMask: Theme.ext.backgroundColorMask
        onItemSelected: (index) => root.controller.selectTab(index)
    }

    // Everything behind the panels, which their frosted backgrounds blur.
    Item {
        id: frameContent
        objectName: "frameContent"
        anchors.fill: parent

        // Through the picture loader, so the theme's picture shows offline once seen; the loader
        // takes web addresses only, so a theme from the catalogue cannot point the frame at a
        // file of this computer. Made only for a theme with a picture: even empty, a painted
        // item of the frame's size has its canvas allocated, cleared and copied when drawn.
        Loader {
            objectName: "frameBackgroundHolder"
            anchors.fill: parent
            active: Theme.ext.backgroundImage !== ""
            sourceComponent: CachedImage {
                objectName: "frameBackgroundImage"
                visible: status === CachedImage.Ready
                source: Theme.ext.backgroundImage
                fillMode: CachedImage.PreserveAspectCrop
            }
        }
        Rectangle {
            objectName: "frameBackgroundMask"
            anchors.fill: parent
            visible: Theme.ext.backgroundColorMask
            color: Theme.withOpacity(Theme.colors.surface, 0.5)
        }

        StackLayout {
            id: branches
            objectName: "frameBranches"
            x: root.narrow ? 0 : sidebar.width
            width: root.width - x
            height: root.height
            currentIndex: root.controller.currentIndex

            Repeater {
                model: 3
                delegate: Item {
                    id: holder
                    required property int index
                    // The layout sizes its children only when it lays them out; a tab built
                    // before that would lay its page out for no width first, then again.
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    width: branches.width // qmllint disable unqualified
                    height: branches.height // qmllint disable unqualified
                    // A tab's stack is built when the tab is first shown, then kept.
                    property Item branch: null
                    objectName: "frameBranch" + index
                    readonly property bool current: branches.currentIndex === index // qmllint disable unqualified
                    onCurrentChanged: holder.build()
                    Component.onCompleted: holder.build()
                    function build() {
                        if (!holder.current || holder.branch !== null)
                            return
                        holder.branch = root.branchDelegate.createObject(holder, { // qmllint disable unqualified
                            width: holder.width,
                            height: holder.height,
                            branchIndex: holder.index,
                            frameProperties: { scheduleBloc: root.scheduleBloc, newsBloc: root.newsBloc }
                        })
                        if (holder.branch !== null) {
                            holder.branch.width = Qt.binding(() => holder.width)
                            holder.branch.height = Qt.binding(() => holder.height)
                        }
                    }
                }
            }
        }
    }

    // Built only while the window is narrow: a wide start, the usual one, has no use for it.
    Loader {
        id: bottomBar
        objectName: "bottomNavBarHolder"
        active: root.narrow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: BottomNavBar {
            objectName: "bottomNavBar"
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            tabs: root.tabs // qmllint disable unqualified
            floating: root.controller.floatingBottomBar // qmllint disable unqualified
            selectedIndex: root.controller.currentIndex // qmllint disable unqualified
            backdropContent: frameContent // qmllint disable unqualified
            backdropPicture: Theme.ext.backgroundImage
            backdropMask: Theme.ext.backgroundColorMask
            onItemSelected: (index) => root.controller.selectTab(index)
        }
    }

    // The connection's messages are the window's snack bars, as every message is: each replaces
    // the one shown, a page's too. While the bottom bar is on screen they all sit above it.
    Connections {
        target: root.controller
        function onConnectivityToastRequested(text, kind, durationMs) {
            SnackBarHost.show(text, durationMs, kind)
        }
    }
    Binding {
        target: SnackBarHost
        property: "bottomInset"
        value: root.narrow && root.visible ? bottomBar.height : 0
    }
    Component.onDestruction: SnackBarHost.bottomInset = 0

    // Made when the question is first asked, then kept for its closing: most starts never ask,
    // and a dialog is the style's control, whose module the frame's first frame does without.
    DeferredView {
        id: consentHolder
        objectName: "consentDialogHolder"
        view: "qml/analytics/AnalyticsConsentDialog.qml"
        properties: ({ controller: root.controller.consentQuestion })
    }
    Connections {
        target: root.controller.consentQuestion
        function onOpenChanged() {
            if (root.controller.consentQuestion.open)
                consentHolder.make()
        }
    }

    // The consent question waits for the frame's first picture.
    property bool firstFrameSeen: false
    Connections {
        target: root.Window.window
        enabled: target !== null && !root.firstFrameSeen
        function onFrameSwapped() {
            root.firstFrameSeen = true
            root.controller.frameShown()
        }
    }
}
