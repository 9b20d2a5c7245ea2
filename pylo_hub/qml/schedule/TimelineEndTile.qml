import QtQuick
import Pylo.Hub

// The last row of a timeline: the day's last end time and "Конец дня", in the primary colour
// once the day is over.
Item {
    id: root

    required property TimelineItem item
    readonly property bool finished: root.item.dayFinished
    readonly property color tone: finished ? Theme.colors.primary : Theme.colors.outlineVariant

    objectName: "timelineEndTile"
    // As tall as its tallest part: the time column, or the line with 12 px above and below.
    implicitHeight: Math.max(times.height + 22, endLine.height + 24)

    Column {
        id: times
        y: 10
        width: 88
        spacing: 2
        Text {
            visible: root.item.startText !== ""
            text: root.item.startText
            textFormat: Text.PlainText
            font.pixelSize: 16 * Theme.fontScale
            font.weight: Font.Bold
            color: root.finished ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        }
        Rectangle {
            width: endText.width + 12
            height: endText.height + 4
            radius: 6
            color: Theme.withOpacity(root.tone, 0.12)
            Text {
                id: endText
                objectName: "timelineEndBadge"
                anchors.centerIn: parent
                text: "Конец дня"
                textFormat: Text.PlainText
                color: root.tone
                font.pixelSize: 10 * Theme.fontScale
                font.weight: Font.Bold
            }
        }
    }

    Rectangle {
        objectName: "timelineEndNode"
        x: 92 + 12 - 9
        y: 21 - 9
        width: 18
        height: 18
        radius: 9
        color: root.finished ? root.tone : Theme.colors.surface
        border.width: 2
        border.color: root.tone
        Icon { anchors.centerIn: parent; name: "flag"; size: 10; strokeWidth: 2.5; color: root.finished ? "white" : root.tone }
    }

    // Centred in the row's height.
    Rectangle {
        id: endLine
        objectName: "timelineEndLine"
        x: 126
        y: (root.height - height) / 2
        width: root.width - x
        height: 1
        color: Theme.withOpacity(root.tone, 0.2)
    }
}
