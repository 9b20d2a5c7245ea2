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
    readonly property var monthNames: ["Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль",
        "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"]

    // The day the picker opened on, else the shown month's first day that may be chosen.
    function dayToFocus() {
        let first = null
        const cells = grid.contentItem.children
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
                onActivated: picker.step(-1)
            }
            Text {
                objectName: "datePickerMonth"
                width: parent.width - 2 * 44
                horizontalAlignment: Text.AlignHCenter
                anchors.verticalCenter: parent.verticalCenter
                text: picker.monthNames[picker.shownMonth] + " " + picker.shownYear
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
        DayOfWeekRow {
            width: parent.width
            locale: Qt.locale("ru_RU")
            delegate: Text {
                required property string shortName
                text: shortName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 12 * Theme.fontScale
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
            // A day of the shown month is pressed as the kit's controls are; one outside the
            // range is drawn faint and takes no press. The neighbouring months' days keep their
            // places in the grid undrawn: they leave the tree and Tab passes them by.
            delegate: Pressable {
                id: cell
                required property var model
                readonly property bool inMonth: model.month === picker.shownMonth
                readonly property bool allowed: model.date >= picker.firstDate && model.date <= picker.lastDate
                readonly property bool chosen: model.date.getFullYear() === picker.initialDate.getFullYear()
                    && model.date.getMonth() === picker.initialDate.getMonth()
                    && model.date.getDate() === picker.initialDate.getDate()
                objectName: "day-" + Qt.formatDate(model.date, "yyyy-MM-dd")
                implicitHeight: 36
                radius: 18
                enabled: cell.inMonth && cell.allowed
                activeFocusOnTab: cell.inMonth && cell.allowed
                color: chosen ? Theme.colors.primary
                     : cell.pressed ? Theme.withOpacity(Theme.colors.primary, 0.12) : "transparent"
                opacity: cell.inMonth ? (allowed ? 1 : 0.35) : 0
                Accessible.name: Qt.formatDate(model.date, "dd.MM.yyyy")
                Accessible.ignored: !cell.visible || !cell.inMonth
                onActivated: {
                    const d = cell.model.date
                    picker.close()
                    picker.picked(new Date(d.getFullYear(), d.getMonth(), d.getDate()))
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
        DialogTextButton {
            id: cancelButton
            objectName: "datePickerCancel"
            anchors.right: parent.right
            text: "Отмена"
            onActivated: picker.close()
        }
    }
}
