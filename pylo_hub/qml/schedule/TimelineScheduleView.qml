import QtQuick
import Pylo.Hub

// One day as a timeline: the time column with the "СЕЙЧАС" and "СЛЕДУЮЩАЯ" badges, the rail
// with its nodes and the running pair's progress, the compact cards and the end-of-day tile.
// Each row fades and slides in when it is first shown; a new lesson list keeps the rows that
// stay, and only its new rows enter. It has no scrolling of its own: on first showing, and for
// every new lesson list, it scrolls `flickable` so that the running or next pair stands 20 % down
// the viewport.
Column {
    id: root

    required property TimelineDayView timeline
    property Flickable flickable: null

    objectName: "timelineScheduleView"
    topPadding: 8
    bottomPadding: 16
    spacing: 0

    Repeater {
        id: rows
        model: root.timeline
        delegate: Item {
            id: row
            required property TimelineItem item

            x: 16
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            width: root.width - 32 // qmllint disable unqualified
            height: loader.height
            opacity: 0
            property real xShift: 0.05
            transform: Translate { x: row.xShift * row.width }
            objectName: "timelineRow_" + row.item.key

            Loader {
                id: loader
                width: parent.width
                Component.onCompleted: {
                    const kind = row.item.kind
                    const file = kind === TimelineItem.Lesson ? "TimelineLessonRow.qml"
                               : kind === TimelineItem.Break ? "TimelineCoffeeBreakCard.qml" : "TimelineEndTile.qml"
                    loader.setSource(file, { item: row.item })
                }
            }

            ScheduleEntryAnimation {
                target: row
                index: row.item.entryIndex
            }
        }
    }

    NumberAnimation {
        id: scroller
        target: root.flickable
        property: "contentY"
        duration: 600
        easing.type: Easing.InOutCubic
    }

    function scrollToTarget() {
        if (root.flickable === null || !root.timeline.wantsScroll())
            return
        const target = rows.itemAt(root.timeline.scrollTargetIndex)
        if (target === null)
            return
        root.timeline.markScrolled()
        const y = target.mapToItem(root.flickable.contentItem, 0, 0).y - root.flickable.height * 0.2
        const limit = Math.max(0, root.flickable.contentHeight - root.flickable.height)
        scroller.to = Math.max(0, Math.min(limit, y))
        scroller.restart()
    }

    Connections {
        target: root.timeline
        // Qt.callLater is a method of the Qt object, which Qt 6.4's qmllint types as a plain value.
        function onScrollRequested() { Qt.callLater(root.scrollToTarget) } // qmllint disable type
    }
    // Qt.callLater is a method of the Qt object, which Qt 6.4's qmllint types as a plain value.
    Component.onCompleted: Qt.callLater(root.scrollToTarget) // qmllint disable type
}
