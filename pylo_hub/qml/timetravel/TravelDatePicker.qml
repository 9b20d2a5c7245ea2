import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A month calendar in a dialog: picks one day between `firstDate` and `lastDate`; cancelling
// picks nothing.
Popup {
    id: picker

    property date firstDate
    property date lastDate
    property date initialDate
    property int shownYear
    property int shownMonth
    signal picked(date day)

    function openAt(day) {
        const start = day < firstDate ? firstDate : (day > lastDate ? lastDate : day)
        initialDate = start
        shownYear = start.getFullYear()
        shownMonth = start.getMonth()
        open()
    }
    function step(months) {
        const m = shownYear * 12 + shownMonth + months
        const first = firstDate.getFullYear() * 12 + firstDate.getMonth()
        const last = lastDate.getFullYear() * 12 + lastDate.getMonth()
        if (m < first || m > last)
            return
        shownYear = Math.floor(m / 12)
        shownMonth = m % 12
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
                onActivated: picker.step(-1)
            }
            Text {
                objectName: "datePickerMonth"
                width: parent.width - 2 * 44
                horizontalAlignment: Text.AlignHCenter
                anchors.verticalCenter: parent.verticalCenter
                text: CalendarNames.monthNames[picker.shownMonth] + " " + picker.shownYear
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
                onActivated: picker.step(1)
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
        MonthGrid {
            id: grid
            width: parent.width
            // Six weeks of 36 high cells: the grid lays its cells out in the size it is given.
            height: 6 * 36 + 5 * spacing
            month: picker.shownMonth
            year: picker.shownYear
            locale: Qt.locale("ru_RU")
            delegate: Rectangle {
                id: cell
                required property var model
                readonly property bool allowed: model.date >= picker.firstDate && model.date <= picker.lastDate
                readonly property bool chosen: model.date.getFullYear() === picker.initialDate.getFullYear()
                    && model.date.getMonth() === picker.initialDate.getMonth()
                    && model.date.getDate() === picker.initialDate.getDate()
                objectName: "day-" + Qt.formatDate(model.date, "yyyy-MM-dd")
                implicitHeight: 36
                radius: 18
                color: chosen ? Theme.colors.primary : "transparent"
                opacity: model.month === picker.shownMonth ? (allowed ? 1 : 0.35) : 0
                Accessible.role: Accessible.Button
                Accessible.name: Qt.formatDate(model.date, "dd.MM.yyyy")
                Text {
                    anchors.centerIn: parent
                    text: cell.model.day
                    textFormat: Text.PlainText
                    color: cell.chosen ? Theme.colors.onPrimary : Theme.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 13 * Theme.fontScale
                }
                PressHandler {
                    enabled: cell.allowed && cell.model.month === picker.shownMonth
                    onTapped: {
                        const d = cell.model.date
                        picker.close()
                        picker.picked(new Date(d.getFullYear(), d.getMonth(), d.getDate()))
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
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
