import QtQuick
import Pylo.Hub

// A plain list row that leads somewhere: an icon, a title over a subtitle, a chevron.
Pressable {
    id: row

    property string icon
    property string title
    property string subtitle

    width: parent ? parent.width : 320
    implicitHeight: Math.max(64, texts.implicitHeight + 24)
    radius: 12
    Accessible.name: row.title
    Accessible.description: row.subtitle

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: row.pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.08)
             : row.hovered ? Theme.withOpacity(Theme.colors.onSurface, 0.04) : "transparent"
    }
    Icon {
        id: leading
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        color: Theme.colors.primary
    }
    Column {
        id: texts
        anchors.left: leading.right
        anchors.leftMargin: 16
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
            font.weight: Font.Medium
        }
        Text {
            width: parent.width
            visible: row.subtitle !== ""
            text: row.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 13 * Theme.fontScale
        }
    }
    Icon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevronRight"
        size: 20
        color: Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.5)
    }
}
