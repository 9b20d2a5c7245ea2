import QtQuick
import Pylo.Hub

// The six weekdays of the shown week with their dates; a tap selects a day, also the selected
// one and days without lessons, and a press inks the tile. Days with lessons carry a primary
// border.
Item {
    id: root

    property int activeIndex: 0
    property var dateLabels: []
    property var hasLessons: []

    signal daySelected(int index)

    readonly property var names: CalendarNames.shortDayNames

    objectName: "daySelector"
    implicitHeight: 64

    Row {
        x: 16
        width: parent.width - 32
        spacing: 4

        Repeater {
            model: 6
            delegate: Pressable {
                id: tile
                required property int index
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                readonly property bool selected: tile.index === root.activeIndex // qmllint disable unqualified
                readonly property bool busy: root.hasLessons[tile.index] === true // qmllint disable unqualified
                readonly property string dateLabel: root.dateLabels[tile.index] !== undefined ? root.dateLabels[tile.index] : "" // qmllint disable unqualified

                objectName: "dayTile" + index
                width: (parent.width - 5 * 4) / 6
                height: 64
                radius: 12
                color: tile.selected ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
                border.width: tile.selected ? 1.5 : tile.busy ? 1 : 0
                border.color: tile.selected ? Theme.colors.primary
                                            : tile.busy ? Theme.withOpacity(Theme.colors.primary, 0.5) : "transparent"
                Behavior on color { ColorAnimation { duration: 150 } }
                Behavior on border.color { ColorAnimation { duration: 150 } }
                Accessible.name: root.names[tile.index] + (tile.dateLabel !== "" ? " " + tile.dateLabel : "") // qmllint disable unqualified
                Accessible.checkable: true
                Accessible.checked: tile.selected
                onActivated: root.daySelected(tile.index) // qmllint disable unqualified

                // Press feedback in the tile's text colour, inside its corners.
                Ripple {
                    anchors.fill: parent
                    cornerRadius: tile.radius
                    color: Theme.withOpacity(tile.selected ? Theme.colors.onPrimary : Theme.colors.onSurface, 0.12)
                    handler: tile.pressHandler
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    Text {
                        objectName: "dayTileName"
                        anchors.horizontalCenter: parent.horizontalCenter
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        text: root.names[tile.index] // qmllint disable unqualified
                        textFormat: Text.PlainText
                        color: tile.selected ? Theme.colors.onPrimary : Theme.colors.onSurface
                        font.pixelSize: 13 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "dayTileDate"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: tile.dateLabel !== ""
                        text: tile.dateLabel
                        textFormat: Text.PlainText
                        color: tile.selected ? Theme.colors.onPrimary : Theme.withOpacity(Theme.colors.onSurface, 0.6)
                        font.pixelSize: 14 * Theme.fontScale
                    }
                }
            }
        }
    }
}
