import QtQuick
import Pylo.Hub

// One theme mode of the appearance page ("Система", "Светлая", "Темная").
AnimatedInteractiveCard {
    id: card

    property string label
    property string icon
    property bool selected: false

    tappable: true
    pressScale: 0.95
    hoverScale: 1.04
    height: 84
    focusRadius: 18

    Accessible.role: Accessible.RadioButton
    Accessible.name: card.label
    Accessible.checkable: true
    Accessible.checked: card.selected

    SoftShadow {
        visible: card.selected
        width: card.width
        height: card.height
        radius: 18
        readonly property var token: Theme.primaryGlow(Theme.colors.primary, 8, 0.15, 0, 4)
        color: token.color
        offsetX: token.offsetX
        offsetY: token.offsetY
        blurRadius: token.blurRadius
    }
    Rectangle {
        width: card.width
        height: card.height
        radius: 18
        color: card.selected ? Theme.withOpacity(Theme.colors.primary, 0.08) : Theme.colors.surfaceContainerLow
        border.width: card.selected ? 2.5 : 1
        border.color: card.selected ? Theme.colors.primary
                    : Theme.withOpacity(Theme.colors.outlineVariant, 0.5)
        Behavior on border.color {
            ColorAnimation { duration: 200 }
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 8
            spacing: 6
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: card.icon
                color: card.selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.onSurface, 0.6)
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: card.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: card.selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.onSurface, 0.6)
                font.pixelSize: 13 * Theme.fontScale
                font.weight: card.selected ? Font.DemiBold : Font.Normal
            }
        }
    }
}
