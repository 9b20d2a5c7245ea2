import QtQuick
import Pylo.Hub

// A chip that is on or off, as a filter or a quick choice. The owner decides the state: a tap
// asks for the other state through toggled(selected); bind `selected` to the owner's value.
//
//     FilterChip {
//         objectName: "chip45"
//         text: "45 мин"
//         selected: dialog.minutes === 45
//         onToggled: (on) => { if (on) dialog.minutes = 45 }
//     }
//
// For a row of chips over one value see FilterChipRow.
Rectangle {
    id: chip

    property string text
    property bool selected: false
    property string icon

    signal toggled(bool selected)

    function activate() {
        if (chip.visible && chip.enabled)
            chip.toggled(!chip.selected)
    }

    implicitWidth: row.implicitWidth + 24
    implicitHeight: Math.max(32, label.implicitHeight + 12)
    radius: 8
    color: chip.selected ? Theme.colors.secondaryContainer
         : hover.hovered ? Theme.withOpacity(Theme.colors.onSurface, 0.06) : "transparent"
    border.width: chip.selected ? 0 : 1
    border.color: Theme.colors.outline
    Behavior on color {
        ColorAnimation { duration: 150 }
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: chip.text
    Accessible.checkable: true
    Accessible.checked: chip.selected
    // Out of the tree and not pressable while it is not drawn (the time-travel card's "Сброс"
    // while real time runs).
    Accessible.ignored: !chip.visible
    Accessible.onPressAction: chip.activate()
    Accessible.onToggleAction: chip.activate()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) chip.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) chip.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) chip.activate() }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.selected || chip.icon !== ""
            name: chip.selected ? "check" : chip.icon
            size: 18
            color: chip.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
            font.weight: Font.Medium
        }
    }

    PressHandler {
        onTapped: chip.activate()
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        controlRadius: chip.radius
    }
}
