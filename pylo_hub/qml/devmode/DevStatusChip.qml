import QtQuick
import Pylo.Hub

// The review status of an add-on: its text in its colour on the same colour at 10 %.
Rectangle {
    id: chip

    property string text
    property color statusColor

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: 8
    color: Theme.withOpacity(chip.statusColor, 0.1)
    Accessible.role: Accessible.StaticText
    Accessible.name: chip.text

    Text {
        id: label
        objectName: "statusChipText"
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: chip.statusColor
        font.pixelSize: 11 * Theme.fontScale
        font.weight: Font.DemiBold
    }
}
