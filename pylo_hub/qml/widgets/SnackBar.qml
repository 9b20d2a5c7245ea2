import QtQuick
import Pylo.Hub

// A floating message at the bottom of a page that closes by itself after `duration`.
Rectangle {
    id: bar

    property int duration: 4000
    property string text
    property color textColor: Theme.colors.onError
    // A message with an icon shows both centred in one row.
    property string icon
    property int textPixelSize: 14
    property int textWeight: Font.Normal

    function show(message) {
        bar.text = message
        bar.visible = true
        closer.restart()
    }
    function hide() {
        closer.stop()
        bar.visible = false
    }

    visible: false
    color: Theme.colors.error
    radius: 24
    implicitHeight: Math.max(48, label.height + 28)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Row {
        id: line
        readonly property real iconSpace: bar.icon !== "" ? 16 + spacing : 0
        x: bar.icon !== "" ? (bar.width - width) / 2 : 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.icon !== ""
            name: bar.icon
            size: 16
            color: bar.textColor
        }
        Text {
            id: label
            objectName: "snackBarText"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.icon !== "" ? Math.min(implicitWidth, bar.width - 40 - line.iconSpace)
                                   : bar.width - 40
            text: bar.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: bar.textColor
            font.pixelSize: bar.textPixelSize * Theme.fontScale
            font.weight: bar.textWeight
        }
    }

    Timer {
        id: closer
        interval: bar.duration
        onTriggered: bar.visible = false
    }
}
