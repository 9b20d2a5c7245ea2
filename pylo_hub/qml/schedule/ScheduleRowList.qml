import QtQuick
import Pylo.Hub

// The rows of a day's list, a week's list or a grid column, laid out in full: the lessons of a
// pair one below the other, break cards and, in the week list, the days' headings. One view per
// place of the row set, made once: a new week hands the places other rows and the views follow
// them; a place that once showed a pair keeps its cards' view and one that once showed a break
// keeps its break card, so switching between them makes nothing. Places beyond the list wait
// hidden. With `animated`, each row that enters its list fades and slides in 50 ms after the row
// before it: every row when the list takes a new identity, only the new rows when a state of the
// same identity adds some; the rows that stay keep their views and do not enter again.
Column {
    id: root

    required property ScheduleRowSet rowSet
    property bool animated: true

    spacing: 12

    Repeater {
        // Draws nothing itself (its views are its parent's children): hidden, it is one node
        // less for the software renderer to walk on every frame.
        visible: false
        model: root.rowSet
        delegate: Item {
            id: place
            required property ScheduleRow row
            required property int index

            readonly property int kind: place.row.kind
            property real xShift: 0

            objectName: place.row.active ? "scheduleRow_" + place.row.key : ""
            visible: place.row.active
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            width: root.width // qmllint disable unqualified
            height: place.kind === ScheduleRow.Group ? group.height
                  : place.kind === ScheduleRow.Break ? pause.height : heading.height
            transform: Translate { x: place.xShift * place.width }

            // A place makes the view of a kind the first time it shows that kind.
            function prepare() {
                if (place.kind === ScheduleRow.Group)
                    group.active = true
                else if (place.kind === ScheduleRow.Break)
                    pause.active = true
                else
                    heading.active = true
            }
            function enter() {
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                if (!root.animated || !place.row.active) // qmllint disable unqualified
                    return
                entry.stop()
                place.opacity = 0
                place.xShift = 0.05
                entry.start()
            }

            Component.onCompleted: {
                place.prepare()
                place.enter()
            }
            onKindChanged: place.prepare()

            Connections {
                target: place.row
                function onEntered() { place.enter() }
            }

            Loader {
                id: group
                active: false
                visible: place.kind === ScheduleRow.Group
                width: parent.width
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                sourceComponent: LessonGroupColumn { row: place.row } // qmllint disable unqualified
            }
            Loader {
                id: pause
                active: false
                visible: place.kind === ScheduleRow.Break
                width: parent.width
                sourceComponent: CoffeeBreakCard { breakCard: place.row.breakCard } // qmllint disable unqualified
            }
            Loader {
                id: heading
                active: false
                visible: place.kind === ScheduleRow.Heading
                width: parent.width
                sourceComponent: ScheduleDayHeading { text: place.row.heading } // qmllint disable unqualified
            }

            ScheduleEntryAnimation {
                id: entry
                target: place
                index: place.index
                running: false
            }
        }
    }
}
