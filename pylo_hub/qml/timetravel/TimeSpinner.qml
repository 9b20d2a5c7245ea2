import QtQuick
import Pylo.Hub

// One spinner of the precision sheet: its label, an up arrow, the value in two digits and a
// down arrow; each arrow wraps within 0 to `maximum`.
Column {
    id: spinner

    required property string label
    required property int maximum
    property int value: 0

    spacing: 4

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: spinner.label
        textFormat: Text.PlainText
        color: Theme.colors.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 12 * Theme.fontScale
    }
    TravelChip {
        objectName: spinner.objectName + "Up"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "▲"
        Accessible.name: spinner.label + " +1"
        onActivated: spinner.value = TimeTravelSteps.up(spinner.value, spinner.maximum)
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 60
        height: 44
        radius: 12
        color: Theme.colors.surfaceContainerHighest
        Text {
            objectName: spinner.objectName + "Value"
            anchors.centerIn: parent
            text: (spinner.value < 10 ? "0" : "") + spinner.value
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22 * Theme.fontScale
            font.bold: true
        }
    }
    TravelChip {
        objectName: spinner.objectName + "Down"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "▼"
        Accessible.name: spinner.label + " -1"
        onActivated: spinner.value = TimeTravelSteps.down(spinner.value, spinner.maximum)
    }
}
