import QtQuick
import Pylo.Hub

// One filter chip: selected ones are filled in the primary colour with a check mark. Pressed as
// the kit's controls are (the pointer, Tab and Return or Space, an assistive press). One chip of
// a row is chosen at a time (a period, a filter), and choosing it again keeps it: a radio
// button to a screen reader, not a check box that a press would clear.
Pressable {
    id: chip
    property string text
    property bool selected: false
    radius: 10
    height: 34
    width: row.implicitWidth + 24
    color: selected ? (chip.pressed ? Qt.darker(Theme.colors.primary, 1.1) : Theme.colors.primary)
                    : chip.pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.08) : "transparent"
    border.width: selected ? 0 : 1
    border.color: Theme.colors.outlineVariant
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            textFormat: Text.PlainText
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
}
