import QtQuick
import Pylo.Hub

// One counter tile of the overview: a diagonal wash of its accent with a soft glow of it around.
Item {
    id: box
    property string counter
    property string label
    property string icon
    property color accent
    readonly property bool dark: Theme.isDark

    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + counter

    SoftShadow {
        objectName: "statGlow"
        anchors.fill: parent
        radius: 24
        readonly property var token: Theme.primaryGlow(box.accent, 20, box.dark ? 0.1 : 0.05, 0, 10)
        color: token.color
        offsetX: token.offsetX
        offsetY: token.offsetY
        blurRadius: token.blurRadius
        hollow: true
    }
    // The wash lies on the page's colour: the glow only shows around the tile.
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: Theme.pageBackground
        antialiasing: true
    }
    DiagonalGradientBox {
        objectName: "statFill"
        anchors.fill: parent
        radius: 24
        from: Qt.rgba(box.accent.r, box.accent.g, box.accent.b, box.dark ? 0.2 : 0.1)
        to: Qt.rgba(box.accent.r, box.accent.g, box.accent.b, box.dark ? 0.05 : 0.02)
    }
    Item {
        anchors.fill: parent
        clip: true
        Icon {
            name: box.icon
            size: 80
            color: Qt.rgba(box.accent.r, box.accent.g, box.accent.b, box.dark ? 0.1 : 0.05)
            x: box.width - 70
            y: box.height - 70
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: "transparent"
        border.width: 1.5
        border.color: Qt.rgba(box.accent.r, box.accent.g, box.accent.b, box.dark ? 0.3 : 0.2)
        antialiasing: true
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
