import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pylo.Hub

// Asks for a time of day as hours and minutes, in the "HH:mm" text the preferences keep.
// Each column turns with the wheel, a drag, a click on a number, or the arrow keys once it has
// the focus. "ОК" emits timeChosen(time) and closes; "Отмена", Esc and a tap outside close
// without it.
//
//     TimePickerDialog {
//         id: startPicker
//         objectName: "quietStartPicker"     // columns: quietStartPickerHours, quietStartPickerMinutes;
//                                            // buttons: quietStartPickerConfirm, quietStartPickerCancel
//         helpText: "Выберите время начала тишины"
//         onTimeChosen: (time) => cubit.setStart(time)
//     }
//     ... startPicker.openAt(cubit.quietHoursStart)
//
// A text that is not a time opens at 00:00.
Dialog {
    id: picker

    property string helpText
    // The time shown when the dialog opens.
    property string time: "00:00"
    readonly property string chosenTime: picker.twoDigits(hours.currentIndex) + ":" + picker.twoDigits(minutes.currentIndex)

    signal timeChosen(string time)

    function openAt(text) {
        picker.time = text
        picker.open()
    }
    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function applyTime() {
        const match = /^(\d{1,2}):(\d{2})$/.exec(String(picker.time).trim())
        let h = 0, m = 0
        if (match && Number(match[1]) < 24 && Number(match[2]) < 60) {
            h = Number(match[1])
            m = Number(match[2])
        }
        hours.currentIndex = h
        minutes.currentIndex = m
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(360, (Overlay.overlay ? Overlay.overlay.width : 360) - 48)
    padding: 24
    onAboutToShow: picker.applyTime()
    onOpened: picker.applyTime()
    PopupFocus {
        popup: picker
        initial: hours
    }

    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerHigh
    }

    header: Text {
        objectName: picker.objectName + "Help"
        leftPadding: 24
        rightPadding: 24
        topPadding: 20
        text: picker.helpText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.colors.onSurfaceVariant
        font.pixelSize: 12 * Theme.fontScale
        font.weight: Font.Medium
        Accessible.role: Accessible.Heading
        Accessible.name: picker.helpText
    }

    contentItem: Item {
        implicitHeight: columns.implicitHeight
        Row {
            id: columns
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            TimeTumbler {
                id: hours
                objectName: picker.objectName + "Hours"
                model: 24
                label: "Часы"
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                color: Theme.colors.onSurface
                font.pixelSize: 40 * Theme.fontScale
                font.weight: Font.Medium
                Accessible.ignored: true
            }
            TimeTumbler {
                id: minutes
                objectName: picker.objectName + "Minutes"
                model: 60
                label: "Минуты"
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: picker.objectName + "Cancel"
            Layout.bottomMargin: 16
            text: "Отмена"
            onActivated: picker.close()
        }
        DialogTextButton {
            objectName: picker.objectName + "Confirm"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            text: "ОК"
            onActivated: {
                const chosen = picker.chosenTime
                picker.close()
                picker.timeChosen(chosen)
            }
        }
    }
}
