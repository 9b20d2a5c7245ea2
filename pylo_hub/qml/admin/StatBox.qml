import QtQuick
import Pylo.Hub

// One counter tile of the overview.
Rectangle {
    id: box
    property string counter
    property string label
    property string icon
    property color accent
    readonly property bool dark: Theme.isDark

    radius: 24
    border.width: 1.5
    border.color: Qt.rgba(accent.r, accent.g, accent.b, dark ? 0.3 : 0.2)
    clip: true
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(box.accent.r, box.accent.g, box.accent.b, box.dark ? 0.2 : 0.1) }
        GradientStop { position: 1; color: Qt.rgba(box.accent.r, box.accent.g, box.accent.b, box.dark ? 0.05 : 0.02) }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + counter

    Icon {
        name: box.icon
        size: 80
        color: Qt.rgba(box.accent.r, box.accent.g, box.accent.b, box.dark ? 0.1 : 0.05)
        x: box.width - 70
        y: box.height - 70
    }
    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        transformOrigin: Item.TopLeft
        scale: Math.min(1, (box.width - 24) / Math.max(1, implicitWidth), (box.height - 24) / Math.max(1, implicitHeight))
        Rectangle {
            width: 40; height: 40; radius: 12
            color: Qt.rgba(box.accent.r, box.accent.g, box.accent.b, box.dark ? 0.2 : 0.15)
            Icon { anchors.centerIn: parent; name: box.icon; size: 24; color: box.accent }
        }
        Text {
            objectName: "statCounter"
            text: box.counter
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 32 * Theme.fontScale
            font.weight: Font.DemiBold
        }
        Text {
            text: box.label
            textFormat: Text.PlainText
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
            font.weight: Font.DemiBold
        }
    }
}
