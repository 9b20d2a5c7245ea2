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
                readonly property bool selected: bar.section === index

                objectName: index === 0 ? "sectionInstalled" : "sectionStore"
                width: bar.width / 2
                height: bar.height
                radius: bar.radius
                color: selected ? Theme.colors.secondaryContainer : "transparent"
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: segment.modelData.label
                Accessible.selectable: true
                Accessible.selected: segment.selected
                Accessible.onPressAction: bar.chosen(segment.index)
                Keys.onReturnPressed: bar.chosen(segment.index)
                Keys.onSpacePressed: bar.chosen(segment.index)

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
                    onTapped: bar.chosen(segment.index)
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
}
