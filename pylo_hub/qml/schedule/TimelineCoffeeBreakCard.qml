import QtQuick
import Pylo.Hub

// A break as a row of the timeline: its times and length in the time column, a rail segment
// whose dot pulses and fills while the break runs, and the compact break card.
Item {
    id: root

    required property TimelineItem item
    readonly property BreakCardView breakCard: root.item.breakCard
    readonly property bool past: root.breakCard.isPast
    readonly property bool running: root.breakCard.isRunning

    objectName: "timelineBreakRow"
    implicitHeight: Math.max(times.height + 22, card.height + 24)

    Column {
        id: times
        y: 10
        width: 88
        spacing: 2
        Text {
            text: root.breakCard.startTime
            textFormat: Text.PlainText
            font.pixelSize: 17 * Theme.fontScale
            font.weight: Font.Bold
            color: root.running ? Theme.colors.primary
                                : root.past ? Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.6) : Theme.colors.onSurface
        }
        Text {
            text: root.breakCard.endTime
            textFormat: Text.PlainText
            font.pixelSize: 13 * Theme.fontScale
            color: Theme.withOpacity(Theme.colors.onSurfaceVariant, root.past ? 0.5 : 0.8)
        }
        ScheduleChip {
            objectName: "timelineBreakDuration"
            visible: root.breakCard.durationChip !== ""
            readonly property color tone: root.past ? Theme.colors.outlineVariant : Theme.colors.primary
            text: root.breakCard.durationChip
            color: Theme.withOpacity(tone, 0.15)
            border.width: 1
            border.color: Theme.withOpacity(tone, 0.4)
            textColor: tone
            textPixelSize: 10
        }
    }

    Item {
        id: rail
        x: 92
        width: 24
        height: parent.height

        Rectangle {
            id: line
            x: 11
            y: 21
            width: 2
            height: parent.height - 21 + root.item.lineExtension
            color: root.past ? Theme.withOpacity(Theme.colors.outlineVariant, 0.25)
                             : Theme.withOpacity(Theme.colors.primary, Theme.isDark ? 0.35 : 0.25)
        }
        // The bar's soft glow, under it.
        SoftShadow {
            objectName: "timelineBreakProgressGlow"
            anchors.fill: bar
            visible: bar.visible
            radius: bar.radius
            color: Theme.withOpacity(Theme.colors.primary, 0.4)
            blurRadius: 4
        }
        Rectangle {
            id: bar
            objectName: "timelineBreakProgress"
            visible: root.running && root.breakCard.progress > 0
            x: 10.5
            y: 21
            width: 3
            radius: 1.5
            height: line.height * root.breakCard.progress
            color: Theme.colors.primary
        }
        TimelineNode {
            x: 12 - width / 2
            y: 21 - height / 2
            current: root.running
            past: root.past
        }
    }

    CoffeeBreakCard {
        id: card
        x: 126
        y: 12
        width: root.width - x
        breakCard: root.breakCard
        isCompact: true
    }
}
