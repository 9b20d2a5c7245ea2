import QtQuick
import Pylo.Hub

// A lesson row of the timeline: start and end, the status badge with its countdown, the node
// and the rail line reaching the next node, with the running pair's progress on it.
Item {
    id: root

    required property TimelineItem item
    readonly property bool current: root.item.isCurrent
    readonly property bool past: root.item.isPast

    objectName: "timelineLessonRow"
    implicitHeight: Math.max(times.height + 22, card.height + 24)

    Column {
        id: times
        y: 10
        width: 88
        spacing: 0
        Text {
            objectName: "timelineStart"
            text: root.item.startText
            textFormat: Text.PlainText
            font.pixelSize: 17 * Theme.fontScale
            font.weight: Font.Bold
            color: root.current ? Theme.colors.primary
                                : root.past ? Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.6) : Theme.colors.onSurface
        }
        Text {
            objectName: "timelineEnd"
            visible: root.item.endText !== ""
            text: root.item.endText
            textFormat: Text.PlainText
            font.pixelSize: 13 * Theme.fontScale
            font.weight: Font.Medium
            color: Theme.withOpacity(Theme.colors.onSurfaceVariant, root.past ? 0.5 : 0.8)
        }
        Item { width: 1; height: 6; visible: root.current || root.item.isNext }
        Rectangle {
            objectName: "timelineNowBadge"
            visible: root.current
            width: nowLine.width + 12
            height: nowLine.height + 4
            radius: 6
            color: Theme.colors.primary
            // Its soft shadow in its own colour, a little below it.
            SoftShadow {
                objectName: "timelineNowBadgeShadow"
                anchors.fill: parent
                z: -1
                radius: parent.radius
                color: Theme.withOpacity(Theme.colors.primary, 0.35)
                blurRadius: 6
                offsetY: 2
                hollow: parent.color.a >= 1
            }
            Row {
                id: nowLine
                anchors.centerIn: parent
                spacing: 3
                Rectangle { width: 5; height: 5; radius: 2.5; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "СЕЙЧАС"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 9 * Theme.fontScale
                    font.weight: Font.Black
                    font.letterSpacing: 0.4
                }
            }
        }
        Rectangle {
            objectName: "timelineNextBadge"
            visible: root.item.isNext && !root.current
            width: nextText.width + 12
            height: nextText.height + 4
            radius: 6
            color: Theme.withOpacity(Theme.colors.primary, 0.15)
            border.width: 1
            border.color: Theme.withOpacity(Theme.colors.primary, 0.4)
            Text {
                id: nextText
                anchors.centerIn: parent
                text: "СЛЕДУЮЩАЯ"
                textFormat: Text.PlainText
                color: Theme.colors.primary
                font.pixelSize: 9 * Theme.fontScale
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.4
            }
        }
        Item { width: 1; height: 3; visible: subtitle.visible }
        Text {
            id: subtitle
            objectName: "timelineSubtitle"
            visible: (root.current || root.item.isNext) && root.item.subtitle !== ""
            width: 88
            text: root.item.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.primary
            font.pixelSize: 13 * Theme.fontScale
            font.weight: Font.DemiBold
        }
    }

    Item {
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
        // The strip's soft glow, under it.
        SoftShadow {
            objectName: "timelineProgressGlow"
            anchors.fill: strip
            visible: strip.visible
            radius: strip.radius
            color: Theme.withOpacity(Theme.colors.primary, 0.4)
            blurRadius: 4
        }
        Rectangle {
            id: strip
            objectName: "timelineProgress"
            visible: root.current && root.item.progress > 0
            x: 10.5
            y: 21
            width: 3
            radius: 1.5
            height: line.height * Math.max(0, Math.min(1, root.item.progress))
            color: Theme.colors.primary
        }
        TimelineNode {
            x: 12 - width / 2
            y: 21 - height / 2
            current: root.current
            past: root.past
        }
    }

    TimelineLessonCard {
        id: card
        x: 126
        y: 12
        width: root.width - x
        card: root.item.card
    }
}
