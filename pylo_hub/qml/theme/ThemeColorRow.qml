import QtQuick
import Pylo.Hub

// One colour of the editor's form: its swatch, label and "#RRGGBB"; a tap opens the picker.
AnimatedInteractiveCard {
    id: row

    required property var slot

    signal chosen()

    objectName: "colorRow_" + row.slot.key
    width: parent ? parent.width : 300
    height: 52
    tappable: true
    pressScale: 0.98
    hoverScale: 1.008
    onTapped: row.chosen()
    Accessible.role: Accessible.Button
    Accessible.name: row.slot.label + " " + row.slot.hex
    focusRadius: 14

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
        Rectangle {
            id: swatch
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 34; height: 34; radius: 10
            color: row.slot.color
            border.width: 1
            border.color: Theme.withOpacity(Theme.colors.outline, 0.3)
        }
        Column {
            anchors.left: swatch.right
            anchors.leftMargin: 12
            anchors.right: dropper.left
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: row.slot.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.colors.onSurface
                font.pixelSize: 14 * Theme.fontScale
            }
            Text {
                objectName: "colorHex_" + row.slot.key
                text: row.slot.hex
                textFormat: Text.PlainText
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 12 * Theme.fontScale
            }
        }
        Icon {
            id: dropper
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "eyedropper"
            size: 20
            color: Theme.colors.onSurfaceVariant
        }
    }
}
