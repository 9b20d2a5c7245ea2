import QtQuick
import Pylo.Hub

// The lessons of one pair (subgroups, parallel classes) one below the other. The row keeps the
// cards it made; those beyond the pair's lesson count wait hidden.
Column {
    id: root

    required property ScheduleRow row

    spacing: 12

    Repeater {
        // Draws nothing itself (its views are its parent's children): hidden, it is one node
        // less for the software renderer to walk on every frame.
        visible: false
        model: root.row.cards
        delegate: LessonCard {
            required property LessonCardView modelData
            required property int index
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            visible: index < root.row.cardCount // qmllint disable unqualified
            width: root.width // qmllint disable unqualified
            card: modelData
        }
    }
}
