import QtQuick
import Pylo.Hub

// One card of the analytics dashboard: an icon, a title and its content.
Rectangle {
    id: section
    property string title
    property string icon
    property color iconColor: Theme.colors.primary
    default property alias content: body.data
    width: parent ? parent.width : 0
    height: body.y + body.childrenRect.height + 16
    radius: 16
    color: Theme.colors.surfaceContainerLow
    Accessible.role: Accessible.Grouping
    Accessible.name: title
    Row {
        id: head
        x: 16; y: 16
        spacing: 8
        Icon { objectName: "sectionIcon"; name: section.icon; size: 20; color: section.iconColor }
        Text {
            text: section.title
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 15 * Theme.fontScale
            font.weight: Font.DemiBold
        }
    }
    Item {
        id: body
        x: 16
        y: head.y + head.height + 12
        width: section.width - 32
    }
}
