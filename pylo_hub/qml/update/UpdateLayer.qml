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
            if (listener.dialog)
                dialogLoader.setSource("qrc:/Pylo/Hub/qml/update/UpdateDialog.qml", { controller: listener.dialog })
            else
                dialogLoader.source = ""
        }
    }

    Loader {
        id: dialogLoader
        objectName: "updateDialogLoader"
        anchors.fill: parent
    }
}
