import QtQuick
import Pylo.Hub

// The root view's self-update layer: the listener that checks every hour and records the
// window's showing and hiding, and the update dialog whenever it offers a release, one at a time.
Item {
    id: layer

    // Null until the root view has made the run's update holder.
    required property UpdateBloc updateBloc

    objectName: "updateLayer"

    UpdateListener {
        id: listener
        objectName: "updateListener"
        updateBloc: layer.updateBloc
        onDialogChanged: {
            dialogHolder.clear()
            if (listener.dialog) {
                dialogHolder.properties = { controller: listener.dialog }
                dialogHolder.make()
            }
        }
    }

    // Made for each offer: a dialog is the style's control, whose module the first frame does
    // without.
    DeferredView {
        id: dialogHolder
        objectName: "updateDialogLoader"
        anchors.fill: parent
        view: "qml/update/UpdateDialog.qml"
    }
}
