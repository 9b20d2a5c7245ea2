import QtQuick
import Pylo.Hub

// The developer cabinet's compact clock control: the application time live, one-tap presets
// that restart the virtual time at normal speed, a picked date and time, and a reset while
// time travel is on.
Item {
    id: card
    objectName: "timeTravelCard"

    required property TimeTravelCardModel model

    implicitHeight: box.height + 16
    Accessible.role: Accessible.Grouping
    Accessible.name: "Time Travel (Динамическое время)"

    Rectangle {
        id: box
        x: 16
        y: 8
        width: card.width - 32
        height: inner.height + 32
        radius: 16
        color: card.model.active ? Theme.withOpacity(Theme.colors.primaryContainer, 0.3)
                                 : Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
        border.width: card.model.active ? 1.5 : 1
        border.color: card.model.active ? Theme.colors.primary : Theme.withOpacity(Theme.colors.outlineVariant, 0.5)

        Column {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32

            // The title takes the room the reset leaves it and wraps there: in a narrow window
            // it would otherwise run on under the button.
            Item {
                width: parent.width
                height: Math.max(36, titleRow.height)
                Row {
                    id: titleRow
                    width: parent.width - (resetChip.visible ? resetChip.width + 8 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Icon {
                        id: clockIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: "clock"
                        size: 22
                        color: card.model.active ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, titleRow.width - clockIcon.width - titleRow.spacing)
                        wrapMode: Text.WordWrap
                        text: "Time Travel (Динамическое время)"
                        textFormat: Text.PlainText
                        color: card.model.active ? Theme.colors.primary : Theme.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 16 * Theme.fontScale
                        font.bold: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                FilterChip {
                    id: resetChip
                    objectName: "cardReset"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.model.active
                    text: "Сброс"
                    icon: "restore"
                    Accessible.role: Accessible.Button
                    Accessible.checkable: false
                    onToggled: card.model.reset()
                }
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "cardTimeLine"
                width: parent.width
                text: card.model.timeLine
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            Item { width: 1; height: 12 }
            Text {
                width: parent.width
                text: "Пресеты на 25 мая (время тикает дальше):"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 12 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            Item { width: 1; height: 8 }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: card.model.presets
                    // Action chips: a tap jumps, nothing stays selected.
                    delegate: FilterChip {
                        required property string modelData
                        required property int index
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        readonly property bool picker: index === card.model.presets.length - 1 // qmllint disable unqualified
                        objectName: "cardPreset" + index
                        text: modelData
                        icon: picker ? "calendarEdit" : ""
                        Accessible.role: Accessible.Button
                        Accessible.checkable: false
                        onToggled: {
                            if (picker)
                                card.pickDateTime() // qmllint disable unqualified
                            else
                                card.model.applyPreset(index)
                        }
                    }
                }
            }
        }
    }

    // The picker reads the clock once, then asks for a date and then a time.
    property date pickerStart
    function pickDateTime() {
        pickerStart = model.now
        datePicker.openAt(pickerStart)
    }
    property date pickedDay

    TravelDatePicker {
        id: datePicker
        objectName: "cardDatePicker"
        // A QDate crosses to QML as a date; Qt 6.4's type information has no QDate for qmllint.
        firstDate: card.model.firstDate // qmllint disable type
        lastDate: card.model.lastDate // qmllint disable type
        onPicked: day => {
            card.pickedDay = day
            timeSheet.openAt(Qt.formatTime(card.pickerStart, "hh:mm"))
        }
    }

    TimePickerDialog {
        id: timeSheet
        objectName: "cardTimePicker"
        helpText: "Выберите время"
        onTimeChosen: time => {
            const parts = time.split(":")
            card.model.pickDateTime(card.pickedDay, Number(parts[0]), Number(parts[1]))
        }
    }
}
