import QtQuick
import Pylo.Hub

// One add-on of the author: name and status chip, the description, "Slug: … • v…", and the
// buttons "Манифест", "Файлы" and, unless it is under review or approved, "На проверку".
Rectangle {
    id: tile

    required property var addon
    signal manifestRequested(var addon)
    signal filesRequested(string id, string name)
    signal submitRequested(string id)

    implicitHeight: content.implicitHeight + 32
    radius: 16
    color: "transparent"
    border.width: 1
    border.color: Theme.colors.outlineVariant
    Accessible.role: Accessible.Grouping
    Accessible.name: tile.addon.name

    Column {
        id: content
        x: 16
        y: 16
        width: tile.width - 32
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(name.implicitHeight, chip.implicitHeight)
            Text {
                id: name
                objectName: "tileName"
                width: parent.width - chip.width - 12
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: tile.addon.name
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 16 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            DevStatusChip {
                id: chip
                objectName: "tileStatus"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: tile.addon.statusText
                statusColor: tile.addon.statusColor
            }
        }
        Text {
            objectName: "tileDescription"
            width: parent.width
            visible: tile.addon.description !== ""
            text: tile.addon.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.withOpacity(Theme.colors.onSurface, 0.7)
            font.pixelSize: 13 * Theme.fontScale
        }
        Text {
            objectName: "tileSlug"
            width: parent.width
            elide: Text.ElideRight
            text: tile.addon.slugLine
            textFormat: Text.PlainText
            color: Theme.withOpacity(Theme.colors.onSurface, 0.5)
            font.pixelSize: 12 * Theme.fontScale
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            DevTextButton {
                objectName: "tileManifest"
                text: "Манифест"
                outlined: false
                onActivated: tile.manifestRequested(tile.addon)
            }
            DevTextButton {
                objectName: "tileFiles"
                text: "Файлы"
                outlined: false
                onActivated: tile.filesRequested(tile.addon.id, tile.addon.name)
            }
            DevTextButton {
                objectName: "tileSubmit"
                visible: tile.addon.canSubmit
                text: "На проверку"
                raised: true
                onActivated: tile.submitRequested(tile.addon.id)
            }
        }
    }
}
