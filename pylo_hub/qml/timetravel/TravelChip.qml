import QtQuick
import Pylo.Hub

// A chip of the time-travel controls: a rounded label with an optional icon, filled when
// selected.
Rectangle {
    id: chip

    property string text
    property string icon
    property bool selected: false
    signal activated()

    implicitWidth: row.width + 24
    implicitHeight: 34
    radius: 8
    color: selected ? Theme.colors.secondaryContainer : "transparent"
    border.width: 1
    border.color: selected ? Theme.colors.secondaryContainer : Theme.colors.outlineVariant
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: chip.activated()

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.icon !== ""
            name: chip.icon
            size: 16
            color: chip.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 13 * Theme.fontScale
            font.weight: Font.Medium
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.activated()
    }
}
