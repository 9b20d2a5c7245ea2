import QtQuick
import QtQuick.Controls
import Pylo.Hub

// Shifts and speeds up the application's clock for the whole application: the live clock and
// its mode on top, a moment composed to the second, the speed, the presets of the computer's
// week, and the way back to real time.
Rectangle {
    id: page
    objectName: "timeTravelPage"

    required property TimeTravelViewModel viewModel
    property AppRouter router: null

    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Time Travel"

    component CardTitle: Row {
        property string icon
        property string text
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: parent.icon
            size: 20
            color: Theme.colors.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.text
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16 * Theme.fontScale
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    component PageCard: Rectangle {
        default property alias content: inner.data
        width: parent ? parent.width : 0
        height: inner.height + 32
        radius: 20
        color: Theme.colors.surfaceContainerLow
        Column {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
        }
    }
    component OutlinedAction: Pressable {
        id: action
        property string text
        property string icon
        property color tone: Theme.colors.primary
        height: 44
        radius: 22
        color: action.pressed ? Theme.withOpacity(action.tone, 0.12) : "transparent"
        border.width: 1
        border.color: Theme.withOpacity(action.tone, 0.5)
        Accessible.name: text
        Row {
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: action.icon
                size: 18
                color: action.tone
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: action.text
                textFormat: Text.PlainText
                color: action.tone
                font.family: Theme.fontFamily
                font.pixelSize: 14 * Theme.fontScale
                font.weight: Font.Medium
            }
        }
    }

    Item {
        id: titleBar
        width: parent.width
        height: 56
        BackButton {
            objectName: "pageBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: page.router !== null && page.router.canPop
            onActivated: page.router.pop()
        }
        Text {
            objectName: "pageTitle"
            x: 64
            anchors.verticalCenter: parent.verticalCenter
            text: "Time Travel"
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    KeepFocusInView { flickable: scroller }
    Flickable {
        id: scroller
        objectName: "timeTravelScroll"
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 20
            y: 20
            width: Math.min(scroller.width - 40, 680)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            // The live clock and its mode.
            Rectangle {
                objectName: "statusHeader"
                width: parent.width
                height: header.height + 40
                radius: 24
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: page.viewModel.overridden ? Theme.colors.primaryContainer : Theme.colors.surfaceContainerHighest
                    }
                    GradientStop {
                        position: 1
                        color: page.viewModel.overridden ? Theme.colors.tertiaryContainer : Theme.colors.surfaceContainerHigh
                    }
                }
                Column {
                    id: header
                    x: 20
                    y: 20
                    width: parent.width - 40
                    Row {
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: page.viewModel.overridden ? "sparkle" : "clock"
                            size: 22
                            color: page.viewModel.overridden ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: badge.width + 20
                            height: badge.height + 8
                            radius: 12
                            color: page.viewModel.overridden ? Theme.colors.primary : Theme.colors.outlineVariant
                            Text {
                                id: badge
                                objectName: "statusBadge"
                                anchors.centerIn: parent
                                text: page.viewModel.badgeText
                                textFormat: Text.PlainText
                                color: page.viewModel.overridden ? Theme.colors.onPrimary : Theme.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 12 * Theme.fontScale
                                font.bold: true
                            }
                        }
                    }
                    Item { width: 1; height: 12 }
                    TextEdit {
                        objectName: "clockNow"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        text: page.viewModel.nowText
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        color: Theme.colors.onSurface
                        font.family: "monospace"
                        font.pixelSize: 32 * Theme.fontScale
                        font.weight: Font.ExtraBold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Item { width: 1; height: 4 }
                    Text {
                        objectName: "clockWeekday"
                        text: page.viewModel.nowWeekday
                        textFormat: Text.PlainText
                        color: Theme.colors.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: 15 * Theme.fontScale
                    }
                }
            }

            PageCard {
                CardTitle {
                    icon: "calendarEdit"
                    text: "Установка времени (секундная точность)"
                }
                Rectangle {
                    width: parent.width
                    height: 72
                    radius: 12
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.colors.outlineVariant
                    Column {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            text: "Выбранное время"
                            textFormat: Text.PlainText
                            color: Theme.colors.onSurfaceVariant
                            font.family: Theme.fontFamily
                            font.pixelSize: 12 * Theme.fontScale
                        }
                        Text {
                            objectName: "selectedTime"
                            text: page.viewModel.selectedText
                            textFormat: Text.PlainText
                            color: Theme.colors.onSurface
                            font.family: "monospace"
                            font.pixelSize: 18 * Theme.fontScale
                            font.bold: true
                        }
                    }
                    Pressable {
                        id: timerButton
                        objectName: "timerButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44
                        height: 44
                        radius: 22
                        color: timerButton.pressed ? Qt.darker(Theme.colors.secondaryContainer, 1.1) : Theme.colors.secondaryContainer
                        Accessible.name: "Изменить ЧЧ:мм:сс"
                        onActivated: page.openSheet()
                        ToolTip.visible: timerButton.hovered
                        ToolTip.text: "Изменить ЧЧ:мм:сс"
                        Icon {
                            anchors.centerIn: parent
                            name: "timer"
                            size: 20
                            color: Theme.colors.onSecondaryContainer
                        }
                    }
                }
                Row {
                    width: parent.width
                    spacing: 8
                    OutlinedAction {
                        objectName: "pickDate"
                        width: (parent.width - 8) / 2
                        text: "Выбрать дату"
                        icon: "calendar"
                        // A QDate crosses to QML as a date; Qt 6.4's type information has no QDate for qmllint.
                        onActivated: datePicker.openAt(page.viewModel.selectedDate) // qmllint disable type
                    }
                    OutlinedAction {
                        objectName: "pickTime"
                        width: (parent.width - 8) / 2
                        text: "ЧЧ:мм:сс"
                        icon: "clock"
                        onActivated: page.openSheet()
                    }
                }
                PyloButton {
                    objectName: "startTime"
                    width: parent.width
                    text: "Запустить время"
                    icon: "play"
                    onPressed: SnackBarHost.show(page.viewModel.start(), 4000)
                }
            }

            PageCard {
                CardTitle {
                    icon: "speed"
                    text: "Ускорение времени"
                }
                Text {
                    width: parent.width
                    text: "Выберите скорость прохождения времени или введите кастомный коэффициент:"
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Theme.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 13 * Theme.fontScale
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: page.viewModel.speedChips
                        delegate: FilterChip {
                            required property var modelData
                            objectName: "speed" + modelData.value
                            text: modelData.label
                            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                            selected: page.viewModel.multiplier === modelData.value // qmllint disable unqualified
                            // One speed of the set is in force, and tapping it again keeps it:
                            // a radio button, not a check box that a press would clear.
                            Accessible.role: Accessible.RadioButton
                            onToggled: page.viewModel.chooseSpeed(modelData.value) // qmllint disable unqualified
                        }
                    }
                }
                Row {
                    width: parent.width
                    spacing: 8
                    PyloTextField {
                        id: field
                        objectName: "multiplierField"
                        width: parent.width - 8 - setButton.width
                        label: "Кастомный множитель (N×)"
                        text: page.viewModel.fieldText
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextChanged: page.viewModel.fieldText = text
                    }
                    PyloButton {
                        id: setButton
                        objectName: "applyMultiplier"
                        width: 96
                        anchors.verticalCenter: parent.verticalCenter
                        type: PyloButton.Secondary
                        text: "Задать"
                        onPressed: page.viewModel.applyField()
                    }
                }
            }

            PageCard {
                CardTitle {
                    icon: "touch"
                    text: "Быстрые пресеты"
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: page.viewModel.presets
                        // Action chips: a tap jumps, nothing stays selected.
                        delegate: FilterChip {
                            required property var modelData
                            required property int index
                            objectName: "preset" + index
                            text: modelData.label
                            icon: modelData.icon
                            Accessible.role: Accessible.Button
                            Accessible.checkable: false
                            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                            onToggled: page.viewModel.applyPreset(index) // qmllint disable unqualified
                        }
                    }
                }
            }

            OutlinedAction {
                objectName: "resetTime"
                width: parent.width
                text: "Сбросить на реальное время"
                icon: "restart"
                tone: Theme.colors.error
                onActivated: SnackBarHost.show(page.viewModel.reset(), 4000)
            }
        }
    }

    function openSheet() {
        sheet.openWith(viewModel.selectedHour, viewModel.selectedMinute, viewModel.selectedSecond)
    }

    TravelDatePicker {
        id: datePicker
        objectName: "datePicker"
        // A QDate crosses to QML as a date; Qt 6.4's type information has no QDate for qmllint.
        firstDate: page.viewModel.firstDate // qmllint disable type
        lastDate: page.viewModel.lastDate // qmllint disable type
        onPicked: day => page.viewModel.pickDate(day)
    }

    PrecisionTimeSheet {
        id: sheet
        objectName: "precisionSheet"
        onApplied: (h, m, s) => page.viewModel.pickTime(h, m, s)
    }
}
