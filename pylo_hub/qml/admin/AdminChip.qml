import QtQuick
import Pylo.Hub

// One filter chip: selected ones are filled in the primary colour with a check mark.
Rectangle {
    id: chip
    property string text
    property bool selected: false
    signal activated()
    radius: 10
    height: 34
    width: row.implicitWidth + 24
    color: selected ? Theme.colors.primary : "transparent"
    border.width: selected ? 0 : 1
    border.color: Theme.colors.outlineVariant
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: chip.activated()
    Accessible.onToggleAction: chip.activated()
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            visible: chip.selected
            text: "✓"
            color: Theme.colors.onPrimary
            font.pixelSize: 13 * Theme.fontScale
        }
        Text {
            text: chip.text
            textFormat: Text.PlainText
            color: chip.selected ? Theme.colors.onPrimary : Theme.colors.onSurface
            font.pixelSize: 13 * Theme.fontScale
        }
    }
    TapHandler { onTapped: chip.activated() }
}
