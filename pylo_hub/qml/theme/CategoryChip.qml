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
    focusRadius: 19

    // The chosen chip glows softly in the primary colour.
    SoftShadow {
        objectName: "chipGlow"
        width: chip.width
        height: chip.height
        radius: 19
        hollow: true
        readonly property var token: Theme.primaryGlow(Theme.colors.primary, 10, 0.3, 0, 3)
        color: token.color
        offsetX: token.offsetX
        offsetY: token.offsetY
        blurRadius: token.blurRadius
        opacity: chip.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        anchors.fill: parent
        radius: 19
        color: chip.selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.6)
        border.width: 1
        border.color: chip.selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.outlineVariant, 0.25)
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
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
