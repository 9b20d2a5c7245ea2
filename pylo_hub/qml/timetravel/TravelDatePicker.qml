import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A month calendar in a dialog: picks one day between `firstDate` and `lastDate`; cancelling
// picks nothing.
Popup {
    id: picker

    property alias firstDate: calendar.firstDate
    property alias lastDate: calendar.lastDate
    signal picked(date day)

    function openAt(day) {
        calendar.openAt(day)
        open()
    }

    TravelCalendar {
        id: calendar
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerHigh
    }

    // The popup sizes its content; the calendar's rows take their width from it.
    width: 300 + leftPadding + rightPadding
    contentItem: Column {
        spacing: 8

        Row {
            width: parent.width
            DialogTextButton {
                objectName: "datePickerPrevious"
                width: 44
                text: "‹"
                onActivated: calendar.step(-1)
            }
            Text {
                objectName: "datePickerMonth"
                width: parent.width - 2 * 44
                horizontalAlignment: Text.AlignHCenter
                anchors.verticalCenter: parent.verticalCenter
                text: calendar.title
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 15 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            DialogTextButton {
                objectName: "datePickerNext"
                width: 44
                text: "›"
                onActivated: calendar.step(1)
            }
        }
        Row {
            id: weekdays
            objectName: "datePickerWeekdays"
            width: parent.width
            spacing: 6
            topPadding: 6
            bottomPadding: 6
            Repeater {
                model: CalendarNames.shortDayNames
                delegate: Text {
                    required property string modelData
                    width: (weekdays.width - 6 * weekdays.spacing) / 7
                    text: modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 12 * Theme.fontScale
                }
            }
        }
        // Six weeks of 36 high cells, Monday first.
        Grid {
            id: grid
            width: parent.width
            columns: 7
            rowSpacing: 6
            columnSpacing: 6
            Repeater {
                model: calendar
                delegate: Rectangle {
                    id: cell
                    required property var model
                    readonly property bool allowed: model.allowed
                    readonly property bool chosen: model.chosen
                    objectName: "day-" + model.key
                    width: (grid.width - 6 * grid.columnSpacing) / 7
                    height: 36
                    radius: 18
                    color: chosen ? Theme.colors.primary : "transparent"
                    opacity: model.inMonth ? (allowed ? 1 : 0.35) : 0
                    Accessible.role: Accessible.Button
                    Accessible.name: model.label
                    Text {
                        anchors.centerIn: parent
                        text: cell.model.day
                        textFormat: Text.PlainText
                        color: cell.chosen ? Theme.colors.onPrimary : Theme.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 13 * Theme.fontScale
                    }
                    PressHandler {
                        enabled: cell.allowed && cell.model.inMonth
                        onTapped: {
                            const day = cell.model.date
                            picker.close()
                            picker.picked(day)
                        }
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
        }
        DialogTextButton {
            objectName: "datePickerCancel"
            anchors.right: parent.right
            text: "Отмена"
            onActivated: picker.close()
        }
    }
}
