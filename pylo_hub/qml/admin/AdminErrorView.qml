import QtQuick
import Pylo.Hub

// A tab's placeholder when its list could not be loaded.
Column {
    id: view
    property string title
    property string detail
    signal retry()
    spacing: 10
    width: Math.min(parent ? parent.width - 32 : 320, 420)
    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "warning"
        size: 48
        color: Theme.colors.error
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: view.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.onSurface
        font.pixelSize: 16 * Theme.fontScale
    }
    Text {
        width: parent.width
        visible: view.detail !== ""
        horizontalAlignment: Text.AlignHCenter
        text: view.detail
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
        font.pixelSize: 12 * Theme.fontScale
    }
    AdminActionButton {
        objectName: "adminRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Повторить"
        onActivated: view.retry()
    }
}
