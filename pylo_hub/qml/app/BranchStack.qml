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

            objectName: "branchPage" + stack.branchIndex + "_" + index
            width: stack.width
            height: stack.height
            router: stack.router
            frameProperties: stack.frameProperties
            visible: index === stack.model.count - 1
            focus: visible
        }
    }
}
