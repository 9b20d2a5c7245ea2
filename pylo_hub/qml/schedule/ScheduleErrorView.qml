import QtQuick
import Pylo.Hub

// A load that failed: its message and the kit's raised "Повторить".
Column {
    id: root

    property string message

    signal retryRequested()

    objectName: "scheduleErrorView"
    spacing: 16
    topPadding: 48
    bottomPadding: 24

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "errorOutline"
        size: 48
        color: Theme.colors.error
    }
    Text {
        objectName: "scheduleErrorMessage"
        x: 24
        width: root.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.message
        textFormat: Text.PlainText
        color: Theme.colors.onSurface
        font.pixelSize: 16 * Theme.fontScale
    }
    PyloButton {
        objectName: "scheduleRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(240, root.width - 48)
        text: "Повторить"
        icon: "refresh"
        onPressed: root.retryRequested()
    }
}
