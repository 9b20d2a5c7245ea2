import QtQuick
import Pylo.Hub

// The overview: the server's six counters.
Item {
    id: tab
    objectName: "adminStatsTab"
    required property AdminPageModel model

    Spinner {
        objectName: "statsSpinner"
        anchors.centerIn: parent
        visible: tab.model.overviewView === AdminTabModel.Spinner
        width: 36; height: 36
    }
    AdminErrorView {
        objectName: "statsError"
        anchors.centerIn: parent
        visible: tab.model.overviewView === AdminTabModel.Error
        title: "Не удалось загрузить статистику"
        onRetry: tab.model.reloadStats()
    }
    Flickable {
        objectName: "statsList"
        anchors.fill: parent
        anchors.margins: 16
        visible: tab.model.overviewView === AdminTabModel.Tiles
        contentHeight: column.height
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -60) tab.model.reloadStats()
        Column {
            id: column
            width: parent.width
            spacing: 16
            Text {
                objectName: "statsLastUpdate"
                width: parent.width
                visible: text !== ""
                horizontalAlignment: Text.AlignHCenter
                text: tab.model.lastUpdateLine
                textFormat: Text.PlainText
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 13 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            Flow {
                id: grid
                readonly property int columns: Math.max(1, Math.ceil((width + 16) / (260 + 16)))
                // Whole pixels: a tile's glow is drawn in pieces that meet exactly only there.
                readonly property real tileWidth: Math.floor(Math.min(260, (width - (columns - 1) * 16) / columns))
                width: parent.width
                spacing: 16
                Repeater {
                    model: tab.model.tiles
                    delegate: StatBox {
                        required property var modelData
                        required property int index
                        objectName: "statBox_" + index
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        width: grid.tileWidth // qmllint disable unqualified
                        height: Math.round(grid.tileWidth / 1.1) // qmllint disable unqualified
                        counter: modelData.counter
                        label: modelData.label
                        icon: modelData.icon
                        accent: modelData.accent
                    }
                }
            }
        }
    }
}
