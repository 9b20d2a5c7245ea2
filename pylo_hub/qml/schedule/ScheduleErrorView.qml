import QtQuick
import QtQuick.Controls.Basic
import Pylo.Hub

// A load that failed: its message and "Повторить".
Column {
    id: root

    property string message

    signal retryRequested()

    objectName: "scheduleErrorView"
    spacing: 16
    topPadding: 48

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
    Button {
        objectName: "scheduleRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Повторить"
        Accessible.name: text
        onClicked: root.retryRequested()
        // Space presses a button of the style; Return and Enter press this one too.
        Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) root.retryRequested() }
        Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) root.retryRequested() }
    }
}
