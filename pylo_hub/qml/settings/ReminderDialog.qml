import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pylo.Hub

// "Время напоминания": the lead time of the pair reminder, typed, slid or picked from chips.
// "Сохранить" emits saved(minutes) and closes only for a number from 1 to 1440.
Dialog {
    id: dialog

    signal saved(int minutes)

    function openWith(minutes) {
        reminder.reset(minutes)
        dialog.open()
    }

    ReminderDialogModel { id: reminder }

    objectName: "reminderDialog"
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (Overlay.overlay ? Overlay.overlay.width : 440) - 32)
    padding: 24
    onOpened: field.forceActiveFocus()

    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerHigh
    }

    header: Row {
        leftPadding: 24
        topPadding: 24
        spacing: 10
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "timer"
            color: Theme.colors.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Время напоминания"
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.Medium
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    contentItem: Column {
        spacing: 16
        Text {
            width: parent.width
            text: "Укажите точное количество минут до начала пары:"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            TextField {
                id: field
                objectName: "reminderField"
                width: 90
                horizontalAlignment: Text.AlignHCenter
                validator: RegularExpressionValidator { regularExpression: /\d*/ }
                inputMethodHints: Qt.ImhDigitsOnly
                color: Theme.colors.primary
                font.pixelSize: 28 * Theme.fontScale
                font.weight: Font.Bold
                text: reminder.fieldText
                Accessible.name: "Минут до начала пары"
                onTextEdited: reminder.textEdited(field.text)
                background: Rectangle {
                    radius: 12
                    color: Theme.colors.surfaceContainerHighest
                    border.width: field.activeFocus ? 2 : 1
                    border.color: field.activeFocus ? Theme.colors.primary : Theme.colors.outline
                }
            }
            Text {
                objectName: "reminderUnit"
                anchors.verticalCenter: parent.verticalCenter
                text: reminder.unitWord
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 18 * Theme.fontScale
            }
        }
        PyloSlider {
            id: slider
            objectName: "reminderSlider"
            width: parent.width
            from: 1
            to: 180
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: reminder.sliderValue
            Accessible.name: "Минут до начала пары " + Math.round(slider.value) + " мин"
            onMoved: {
                reminder.sliderMoved(slider.value)
                slider.value = Qt.binding(() => reminder.sliderValue)
            }
            ToolTip {
                parent: slider.handle
                visible: slider.pressed
                text: Math.round(slider.value) + " мин"
            }
        }
        FilterChipRow {
            objectName: "reminderChips"
            width: parent.width
            // The list reaches JavaScript as an array; Qt 6.4's qmllint knows none of an array's methods on it.
            model: reminder.chipMinutes.map(n => ({ label: n + " мин", value: n })) // qmllint disable type
            selectedValue: reminder.fieldNumber
            onChipSelected: (value) => reminder.chipSelected(value)
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "reminderCancel"
            Layout.bottomMargin: 16
            text: "Отмена"
            onActivated: dialog.close()
        }
        DialogTextButton {
            objectName: "reminderSave"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            text: "Сохранить"
            onActivated: {
                const minutes = reminder.valueToSave()
                if (minutes < 1)
                    return
                dialog.close()
                dialog.saved(minutes)
            }
        }
    }
}
