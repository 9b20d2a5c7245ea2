import QtQuick
import Pylo.Hub

// A floating message at the bottom of a page that closes by itself after `duration`.
Rectangle {
    id: bar

    property int duration: 4000
    property string text
    property color textColor: Theme.colors.onError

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
    implicitHeight: Math.max(48, label.implicitHeight + 28)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Text {
        id: label
        objectName: "snackBarText"
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        verticalAlignment: Text.AlignVCenter
        text: bar.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: bar.textColor
        font.pixelSize: 14 * Theme.fontScale
    }

    Timer {
        id: closer
        interval: bar.duration
        onTriggered: bar.visible = false
    }
}
