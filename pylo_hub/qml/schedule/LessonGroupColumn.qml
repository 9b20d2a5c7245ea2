import QtQuick
import Pylo.Hub

// The lessons of one pair (subgroups, parallel classes) one below the other.
Column {
    id: root

    required property ScheduleRow row

    spacing: 12

    Repeater {
        model: root.row.cards
        delegate: LessonCard {
            required property LessonCardView modelData
            width: root.width
            card: modelData
        }
    }
}
