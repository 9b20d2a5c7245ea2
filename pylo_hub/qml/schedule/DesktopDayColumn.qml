import QtQuick
import Pylo.Hub

// One day of the desktop grid: its name and date, then its lessons and breaks or "Пар нет".
Rectangle {
    id: root

    property GridDayView day: null

    objectName: "gridDay"
    height: content.height + 16
    color: "transparent"
    radius: 12
    border.width: 1
    border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.5)
    Accessible.role: Accessible.Grouping
    Accessible.name: root.day !== null ? root.day.dayName + " " + root.day.headerDate : ""

    Column {
        id: content
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 12

        Rectangle {
            width: parent.width
            height: header.height + 16
            radius: 8
            color: Theme.colors.surfaceContainerHighest
            Column {
                id: header
                anchors.centerIn: parent
                width: parent.width - 8
                spacing: 2
                Text {
                    objectName: "gridDayName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.day !== null ? root.day.dayName : ""
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurface
                    font.pixelSize: 13 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "gridDayDate"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.day !== null ? root.day.headerDate : ""
                    textFormat: Text.PlainText
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
                    font.pixelSize: 11 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
            }
        }

        Text {
            objectName: "gridDayEmpty"
            visible: root.day !== null && root.day.rows.count === 0
            width: parent.width
            topPadding: 32
            bottomPadding: 32
            horizontalAlignment: Text.AlignHCenter
            text: "Пар нет"
            textFormat: Text.PlainText
            color: Theme.withOpacity(Theme.colors.onSurface, 0.4)
            font.pixelSize: 12 * Theme.fontScale
            font.weight: Font.DemiBold
        }

        // Kept while the column shows another week or none, so the cards' views stay made.
        Loader {
            width: parent.width
            active: root.day !== null
            visible: root.day !== null && root.day.rows.count > 0
            sourceComponent: ScheduleRowList {
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                rowSet: root.day.rows // qmllint disable unqualified
                animated: false
            }
        }
    }
}
