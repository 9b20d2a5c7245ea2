import QtQuick
import Pylo.Hub

// A row of a menu: an icon, a title and a chevron in a pill; destructive rows are in the
// error colour.
AnimatedInteractiveCard {
    id: row

    property string title
    property string icon
    property bool isDestructive: false

    tappable: true
    pressScale: 0.97
    hoverScale: 1.015
    implicitWidth: 320
    // Larger text may take a second line; the row grows with it.
    implicitHeight: Math.max(56, label.implicitHeight + 20)

    focusRadius: height / 2
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        width: row.width
        height: row.height
        radius: 100
        color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.8)
        border.width: 1
        border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.4)

        Row {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 8

            Item {
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    anchors.centerIn: parent
                    name: row.icon
                    size: 22
                    color: row.isDestructive ? Theme.colors.error : Theme.colors.primary
                }
            }
            Text {
                textFormat: Text.PlainText
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 40 - 20 - 2 * parent.spacing
                text: row.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: row.isDestructive ? Theme.colors.error : Theme.colors.onSurface
                font.pixelSize: 16 * Theme.fontScale
                font.weight: Font.Medium
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevronRight"
                size: 20
                color: Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.5)
            }
        }
    }
}
