import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A month calendar in a dialog: picks one day between `firstDate` and `lastDate`; cancelling
// picks nothing.
// Aliases of the calendar's QDate limits: Qt 6.4's type information has no QDate for qmllint.
Popup { // qmllint disable alias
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

    // The day the picker opened on, else the shown month's first day that may be chosen.
    function dayToFocus() {
        let first = null
        const cells = grid.children
        for (let i = 0; i < cells.length; ++i) {
            const item = cells[i]
            if (item.inMonth === undefined || !item.enabled)
                continue
            if (item.chosen)
                return item
            if (first === null)
                first = item
        }
        return first
    }

    modal: true
    // It takes the keyboard while open, on the chosen day, and gives it back when it closes.
    focus: true
    readonly property PopupFocus focusKeeper: PopupFocus { popup: picker }
    onOpened: {
        const day = picker.dayToFocus()
        if (day !== null)
            day.forceActiveFocus(Qt.PopupFocusReason)
        else
            cancelButton.forceActiveFocus(Qt.PopupFocusReason)
    }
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
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    width: (weekdays.width - 6 * weekdays.spacing) / 7 // qmllint disable unqualified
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
                // A day of the shown month is pressed as the kit's controls are; one outside the
                // range is drawn faint and takes no press. The neighbouring months' days keep their
                // places in the grid undrawn: they leave the tree and Tab passes them by.
                delegate: Pressable {
                    id: cell
                    required property var model
                    readonly property bool inMonth: model.inMonth
                    readonly property bool allowed: model.allowed
                    readonly property bool chosen: model.chosen
                    objectName: "day-" + model.key
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    width: (grid.width - 6 * grid.columnSpacing) / 7 // qmllint disable unqualified
                    height: 36
                    radius: 18
                    enabled: cell.inMonth && cell.allowed
                    activeFocusOnTab: cell.inMonth && cell.allowed
                    color: chosen ? Theme.colors.primary
                         : cell.pressed ? Theme.withOpacity(Theme.colors.primary, 0.12) : "transparent"
                    opacity: cell.inMonth ? (allowed ? 1 : 0.35) : 0
                    Accessible.name: model.label
                    Accessible.ignored: !cell.visible || !cell.inMonth
                    onActivated: {
                        const day = cell.model.date
                        picker.close()
                        picker.picked(day)
                    }
                    Text {
                        anchors.centerIn: parent
                        text: cell.model.day
                        textFormat: Text.PlainText
                        color: cell.chosen ? Theme.colors.onPrimary : Theme.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 13 * Theme.fontScale
                    }
                }
            }
        }
        DialogTextButton {
            id: cancelButton
            objectName: "datePickerCancel"
            anchors.right: parent.right
            text: "Отмена"
            onActivated: picker.close()
        }
    }
}
