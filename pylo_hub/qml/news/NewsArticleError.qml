import QtQuick
import Pylo.Hub

// An article that could not be loaded: the icon and the failure's message, and for the page a
// button that asks again.
Column {
    id: error
    objectName: "articleError"

    required property string message
    property bool canRetry: false
    signal retry()

    spacing: 0
    Accessible.role: Accessible.AlertMessage
    Accessible.name: error.message

    Icon {
        objectName: "articleErrorIcon"
        anchors.horizontalCenter: parent.horizontalCenter
        name: "errorOutline"
        size: 48
        color: Theme.colors.error
    }
    Item { width: 1; height: 16 }
    Text {
        objectName: "articleErrorMessage"
        width: parent.width
        text: error.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 16 * Theme.fontScale
        color: Theme.colors.onSurface
    }
    Item { width: 1; height: 24; visible: error.canRetry }
    PyloButton {
        objectName: "articleRetry"
        visible: error.canRetry
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Повторить"
        Accessible.role: Accessible.Button
        Accessible.name: "Повторить"
        onPressed: error.retry()
    }
}
