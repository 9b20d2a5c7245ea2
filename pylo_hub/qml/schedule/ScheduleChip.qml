import QtQuick
import Pylo.Hub

// A small rounded label of a lesson or break card: an optional icon or dot and a text.
Rectangle {
    id: chip

    property string text
    property string icon
    property bool dot: false
    property color textColor: Theme.colors.onSurface
    property bool bold: false
    property int textPixelSize: 11

    implicitWidth: line.implicitWidth + 16
    implicitHeight: line.implicitHeight + 8
    radius: 8
    border.width: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: chip.text

    Row {
        id: line
        anchors.centerIn: parent
        spacing: 4
        Rectangle {
            visible: chip.dot
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: chip.textColor
        }
        Icon {
            visible: chip.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            size: 12
            color: chip.textColor
        }
        Text {
            objectName: "chipText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.textColor
            font.pixelSize: chip.textPixelSize * Theme.fontScale
            font.weight: chip.bold ? Font.Bold : Font.DemiBold
        }
    }
}
