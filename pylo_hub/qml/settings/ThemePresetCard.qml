import QtQuick
import Pylo.Hub

// One colour preset of the appearance page: its three colours above its name; the selected one
// is outlined in the primary colour with a soft glow.
AnimatedInteractiveCard {
    id: card

    property string label
    property bool selected: false
    property color primary
    property color secondary
    property color background

    tappable: true
    focusRadius: 20
    pressScale: 0.95
    hoverScale: 1.04
    // Larger text widens the card, so its name still fits on one line.
    width: 140 * Math.max(1, Theme.fontScale)
    height: 76 + 20 * Theme.fontScale

    Accessible.role: Accessible.RadioButton
    Accessible.name: card.label
    Accessible.checkable: true
    Accessible.checked: card.selected

    SoftShadow {
        width: card.width
        height: card.height
        radius: 20
        readonly property var token: card.selected ? Theme.primaryGlow(Theme.colors.primary, 8, 0.15, 0, 4)
                                                   : Theme.shadow("subtle")
        color: token.color
        offsetX: token.offsetX
        offsetY: token.offsetY
        blurRadius: token.blurRadius
    }
    Rectangle {
        width: card.width
        height: card.height
        radius: 20
        color: Theme.colors.surfaceContainerLow
        border.width: card.selected ? 2.5 : 1
        border.color: card.selected ? Theme.colors.primary
                    : Theme.withOpacity(Theme.colors.outlineVariant, 0.5)
        Behavior on border.color {
            ColorAnimation { duration: 200 }
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 20
            spacing: 10
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Repeater {
                    model: [card.primary, card.secondary, card.background]
                    delegate: Rectangle {
                        required property color modelData
                        required property int index
                        width: 20
                        height: 20
                        radius: 10
                        color: modelData
                        border.width: index === 2 ? 1 : 0
                        border.color: "#FF9E9E9E"
                    }
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: card.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: card.selected ? Theme.colors.primary : Theme.colors.onSurface
                font.pixelSize: 14 * Theme.fontScale
                font.weight: card.selected ? Font.DemiBold : Font.Medium
            }
        }
    }
}
