import QtQuick
import Pylo.Hub

// The two-segment switch of the store's sections: "Установленные" (0) and "Магазин" (1). One is
// always selected; choosing one only changes the section shown.
Rectangle {
    id: bar

    property int section: 0
    signal chosen(int index)

    implicitHeight: 44
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: Theme.colors.outline

    Row {
        anchors.fill: parent
        Repeater {
            model: [{ "label": "Установленные", "icon": "downloadDone" }, { "label": "Магазин", "icon": "store" }]
            delegate: Rectangle {
                id: segment
                required property int index
                required property var modelData
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                readonly property bool selected: bar.section === index // qmllint disable unqualified

                objectName: index === 0 ? "sectionInstalled" : "sectionStore"
                width: bar.width / 2 // qmllint disable unqualified
                height: bar.height // qmllint disable unqualified
                radius: bar.radius // qmllint disable unqualified
                color: selected ? Theme.colors.secondaryContainer : "transparent"
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: segment.modelData.label
                Accessible.selectable: true
                Accessible.selected: segment.selected
                Accessible.onPressAction: bar.chosen(segment.index) // qmllint disable unqualified
                Keys.onReturnPressed: bar.chosen(segment.index) // qmllint disable unqualified
                Keys.onSpacePressed: bar.chosen(segment.index) // qmllint disable unqualified

                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: segment.modelData.icon
                        size: 18
                        color: segment.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        textFormat: Text.PlainText
                        color: segment.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
                        font.pixelSize: 14 * Theme.fontScale
                        font.weight: Font.Medium
                    }
                }
                PressHandler {
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    onTapped: bar.chosen(segment.index) // qmllint disable unqualified
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
}
