import QtQuick
import Pylo.Hub

// One tab's stack inside the main-tab frame, mirroring the router's branch: empty until the tab
// is first shown, then its pages, the topmost visible.
Item {
    id: stack

    required property int branchIndex
    required property AppRouter router
    // What the frame hands its tab pages (its schedule and news holders).
    property var frameProperties: ({})
    // Untyped on purpose: the ahead-of-time compiler of this Qt cannot take the result of an
    // invokable returning a model of a namespace into a typed property.
    readonly property var model: stack.router.branchStack(stack.branchIndex)

    objectName: "branchStack" + branchIndex

    Repeater {
        model: stack.model
        delegate: RoutePage {
            required property int index

            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            objectName: "branchPage" + stack.branchIndex + "_" + index // qmllint disable unqualified
            width: stack.width // qmllint disable unqualified
            height: stack.height // qmllint disable unqualified
            router: stack.router // qmllint disable unqualified
            frameProperties: stack.frameProperties // qmllint disable unqualified
            visible: index === stack.model.count - 1 // qmllint disable unqualified
            focus: visible
        }
    }
}
