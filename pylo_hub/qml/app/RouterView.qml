import QtQuick
import Pylo.Hub

// The router's root stack as the window shows it: one page per entry, only the topmost visible
// and focused. Entries come and go only at the top, so the pages that stay keep their state.
Item {
    id: view

    required property AppRouter router

    objectName: "routerView"
    Component.onCompleted: view.router.rootNavigatorKey = view
    Component.onDestruction: {
        if (view.router.rootNavigatorKey === view)
            view.router.rootNavigatorKey = null
    }

    Repeater {
        model: view.router.rootStack
        delegate: RoutePage {
            required property int index

            objectName: "rootPage" + index
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            width: view.width // qmllint disable unqualified
            height: view.height // qmllint disable unqualified
            router: view.router // qmllint disable unqualified
            branchDelegate: branchStack // qmllint disable unqualified
            visible: index === view.router.rootStack.count - 1 // qmllint disable unqualified
            focus: visible
        }
    }

    // What the frame shows for one tab: that branch's own stack.
    Component {
        id: branchStack
        BranchStack {
            router: view.router // qmllint disable unqualified
        }
    }
}
