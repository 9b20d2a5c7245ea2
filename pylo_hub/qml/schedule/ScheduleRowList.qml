import QtQuick
import Pylo.Hub

// The rows of a day's list, a week's list or a grid column, laid out in full: the lessons of a
// pair one below the other, break cards and, in the week list, the days' headings. With
// `animated`, each row enters 50 ms after the one before it; rows made for a state with the same
// identity stay as they are and do not enter again.
Column {
    id: root

    required property ScheduleRowSet rowSet
    property bool animated: true

    spacing: 12

    Repeater {
        model: root.rowSet.rows
        delegate: Item {
            id: row
            required property ScheduleRow modelData
            required property int index

            objectName: "scheduleRow_" + modelData.key
            width: root.width
            height: loader.height
            opacity: root.animated ? 0 : 1
            property real xShift: root.animated ? 0.05 : 0
            transform: Translate { x: row.xShift * row.width }

            Loader {
                id: loader
                width: parent.width
                Component.onCompleted: {
                    const kind = row.modelData.kind
                    const file = kind === "group" ? "LessonGroupColumn.qml"
                               : kind === "break" ? "CoffeeBreakCard.qml" : "ScheduleDayHeading.qml"
                    const properties = kind === "group" ? { row: row.modelData }
                                     : kind === "break" ? { breakCard: row.modelData.breakCard }
                                                        : { text: row.modelData.heading }
                    loader.setSource(file, properties)
                }
            }

            ScheduleEntryAnimation {
                target: row
                index: row.index
                running: root.animated
            }
        }
    }
}
