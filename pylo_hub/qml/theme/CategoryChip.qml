import QtQuick
import Pylo.Hub

// One category of the catalog's chip row.
AnimatedInteractiveCard {
    id: chip

    required property string label
    property bool selected: false

    objectName: "categoryChip_" + chip.label
    height: 38
    width: text.implicitWidth + 32
    tappable: true
    pressScale: 0.96
    hoverScale: 1.03
    Accessible.role: Accessible.RadioButton
    Accessible.name: chip.label
    Accessible.checkable: true
    Accessible.checked: chip.selected
    Accessible.onPressAction: chip.tapped()
    Accessible.onToggleAction: chip.tapped()

    Rectangle {
        anchors.fill: parent
        radius: 19
        color: chip.selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.6)
        border.width: 1
        border.color: chip.selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.outlineVariant, 0.25)
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Text {
            id: text
            anchors.centerIn: parent
            text: chip.label
            textFormat: Text.PlainText
            color: chip.selected ? Theme.colors.onPrimary : Theme.colors.onSurfaceVariant
            font.pixelSize: 13 * Theme.fontScale
            font.weight: Font.DemiBold
        }
    }
}
