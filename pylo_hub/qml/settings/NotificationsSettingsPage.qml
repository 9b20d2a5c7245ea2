import QtQuick
import Pylo.Hub

// The notification preferences of this device: the master switch over four sections of
// switches, with the quiet-hours interval, the reminder's lead time and the digest's time.
// Every change is stored at once; the quiet hours are the ones the lesson notification keeps.
PageScaffold {
    id: page

    required property NotificationsSettingsCubit notificationsSettingsCubit
    readonly property NotificationsSettingsCubit cubit: page.notificationsSettingsCubit

    objectName: "notificationsSettingsPage"
    title: "Уведомления"

    component SectionTitle: SectionHeading {
        size: 12
        spacingWidth: 0.8
        tint: Theme.colors.primary
        font.weight: Font.Bold
    }
    // A row with a pill at its end that opens a picker.
    component PickerRow: Item {
        id: pickerRow
        property string icon
        property string title
        property string value
        signal activated()
        width: parent ? parent.width : 320
        implicitHeight: 56
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: pickerRow.title + " " + pickerRow.value
        // Out of the tree and not pressable while hidden (the quiet hours are off).
        Accessible.ignored: !pickerRow.visible
        Accessible.onPressAction: if (pickerRow.visible) pickerRow.activated()
        Keys.onReturnPressed: pickerRow.activated()
        Keys.onSpacePressed: pickerRow.activated()
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: rowHover.hovered ? Theme.withOpacity(Theme.colors.onSurface, 0.04) : "transparent"
            border.width: pickerRow.activeFocus ? 1 : 0
            border.color: Theme.colors.primary
        }
        Icon {
            id: rowIcon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: pickerRow.icon
            color: Theme.colors.primary
        }
        Text {
            anchors.left: rowIcon.right
            anchors.leftMargin: 16
            anchors.right: pill.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: pickerRow.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
            font.weight: Font.Medium
        }
        Rectangle {
            id: pill
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: pillText.implicitWidth + 24
            height: pillText.implicitHeight + 12
            radius: height / 2
            color: Theme.colors.primaryContainer
            Text {
                id: pillText
                objectName: pickerRow.objectName + "Value"
                anchors.centerIn: parent
                text: pickerRow.value
                textFormat: Text.PlainText
                color: Theme.colors.onPrimaryContainer
                font.pixelSize: 14 * Theme.fontScale
                font.weight: Font.DemiBold
            }
        }
        PressHandler { onTapped: pickerRow.activated() }
        HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
    }

    SettingsCard {
        objectName: "masterCard"
        SwitchTile {
            objectName: "masterSwitch"
            width: parent.width
            icon: page.cubit.isNotificationsEnabled ? "bellRing" : "bellOff"
            iconColor: page.cubit.isNotificationsEnabled ? Theme.colors.primary : Theme.colors.outline
            title: "Разрешить уведомления"
            subtitle: "Включить или полностью отключить все push-уведомления"
            checked: page.cubit.isNotificationsEnabled
            onToggled: (on) => page.cubit.toggleMasterNotifications(on)
        }
    }

    Column {
        id: sections
        objectName: "notificationSections"
        width: parent.width
        spacing: 12
        opacity: page.cubit.isNotificationsEnabled ? 1 : 0.4
        enabled: page.cubit.isNotificationsEnabled
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }

        SectionTitle { label: "ТИХИЙ РЕЖИМ" }
        SettingsCard {
            SwitchTile {
                objectName: "quietSwitch"
                width: parent.width
                icon: "bedtime"
                title: "Ночной режим"
                subtitle: "Отключает звук и всплывающие окна в указанное время"
                checked: page.cubit.isQuietHoursEnabled
                onToggled: (on) => page.cubit.toggleQuietHours(on)
            }
            PickerRow {
                objectName: "quietIntervalRow"
                visible: page.cubit.isQuietHoursEnabled
                icon: "clock"
                title: "Интервал тишины"
                value: page.cubit.quietHoursStart + " — " + page.cubit.quietHoursEnd
                onActivated: quietStartPicker.openAt(page.cubit.quietHoursStart)
            }
        }

        SectionTitle { label: "РАСПИСАНИЕ И УЧЁБА" }
        SettingsCard {
            SwitchTile {
                objectName: "pairReminderSwitch"
                width: parent.width
                icon: "alarm"
                title: "Напоминание о парах"
                subtitle: "Уведомлять до начала занятия"
                checked: page.cubit.isPairReminderEnabled
                onToggled: (on) => page.cubit.togglePairReminder(on)
            }
            Item {
                id: reminderRow
                objectName: "reminderRow"
                visible: page.cubit.isPairReminderEnabled
                width: parent.width
                height: Math.max(64, reminderTexts.implicitHeight + 24)
                Icon {
                    id: reminderIcon
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "timer"
                    color: Theme.colors.primary
                }
                Column {
                    id: reminderTexts
                    anchors.left: reminderIcon.right
                    anchors.leftMargin: 16
                    anchors.right: reminderButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: "За сколько напоминать"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.colors.onSurface
                        font.pixelSize: 16 * Theme.fontScale
                        font.weight: Font.Medium
                    }
                    Text {
                        objectName: "reminderSubtitle"
                        width: parent.width
                        text: page.cubit.pairReminderSubtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.colors.onSurfaceVariant
                        font.pixelSize: 13 * Theme.fontScale
                    }
                }
                Rectangle {
                    id: reminderButton
                    objectName: "reminderButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: buttonRow.implicitWidth + 24
                    height: buttonRow.implicitHeight + 14
                    radius: height / 2
                    color: reminderHover.hovered ? Theme.withOpacity(Theme.colors.primary, 0.08) : "transparent"
                    border.width: reminderButton.activeFocus ? 2 : 1
                    border.color: Theme.colors.primary
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "За сколько напоминать: " + page.cubit.pairReminderMinutes + " мин"
                    Accessible.onPressAction: reminderDialog.openWith(page.cubit.pairReminderMinutes)
                    Keys.onReturnPressed: reminderDialog.openWith(page.cubit.pairReminderMinutes)
                    Keys.onSpacePressed: reminderDialog.openWith(page.cubit.pairReminderMinutes)
                    Row {
                        id: buttonRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "edit"
                            size: 16
                            color: Theme.colors.primary
                        }
                        Text {
                            objectName: "reminderButtonText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.cubit.pairReminderMinutes + " мин"
                            textFormat: Text.PlainText
                            color: Theme.colors.primary
                            font.pixelSize: 14 * Theme.fontScale
                            font.weight: Font.DemiBold
                        }
                    }
                    PressHandler { onTapped: reminderDialog.openWith(page.cubit.pairReminderMinutes) }
                    HoverHandler { id: reminderHover; cursorShape: Qt.PointingHandCursor }
                }
            }
            SwitchTile {
                objectName: "auditoryChangeSwitch"
                width: parent.width
                icon: "door"
                title: "Изменение аудитории"
                subtitle: "Оперативные переносы пар в другой кабинет или корпус"
                checked: page.cubit.isAuditoryChangeEnabled
                onToggled: (on) => page.cubit.toggleAuditoryChange(on)
            }
            SwitchTile {
                objectName: "pairCancellationSwitch"
                width: parent.width
                icon: "eventBusy"
                title: "Отмена и замена пар"
                subtitle: "Уведомления об отменённых занятиях с кнопкой проверки"
                checked: page.cubit.isPairCancellationEnabled
                onToggled: (on) => page.cubit.togglePairCancellation(on)
            }
            SwitchTile {
                objectName: "dailyDigestSwitch"
                width: parent.width
                icon: "sun"
                title: "Утренний дайджест"
                subtitle: "Краткий обзор занятий на сегодня в " + page.cubit.dailyDigestTime
                checked: page.cubit.isDailyDigestEnabled
                onToggled: (on) => page.cubit.toggleDailyDigest(on)
            }
            PickerRow {
                objectName: "digestTimeRow"
                visible: page.cubit.isDailyDigestEnabled
                icon: "clock"
                title: "Время получения дайджеста"
                value: page.cubit.dailyDigestTime
                onActivated: digestPicker.openAt(page.cubit.dailyDigestTime)
            }
            SwitchTile {
                objectName: "examsSwitch"
                width: parent.width
                icon: "document"
                title: "Экзамены и сессия"
                subtitle: "Публикация и изменение расписания экзаменов"
                checked: page.cubit.isExamsScheduleEnabled
                onToggled: (on) => page.cubit.toggleExamsSchedule(on)
            }
        }

        SectionTitle { label: "НОВОСТИ И ПРИЛОЖЕНИЕ" }
        SettingsCard {
            SwitchTile {
                objectName: "appNewsSwitch"
                width: parent.width
                icon: "newspaper"
                title: "Новости Pylo Hub"
                subtitle: "Информация о новых функциях, релизах и возможностях"
                checked: page.cubit.isAppNewsEnabled
                onToggled: (on) => page.cubit.toggleAppNews(on)
            }
        }

        SectionTitle { label: "БЕЗОПАСНОСТЬ И СИСТЕМА" }
        SettingsCard {
            SwitchTile {
                objectName: "securitySwitch"
                width: parent.width
                icon: "shield"
                title: "Безопасность аккаунта"
                subtitle: "Предупреждения о входе с нового устройства"
                checked: page.cubit.isSecurityAlertsEnabled
                onToggled: (on) => page.cubit.toggleSecurityAlerts(on)
            }
            SwitchTile {
                objectName: "broadcastSwitch"
                width: parent.width
                icon: "megaphone"
                title: "Важные объявления"
                subtitle: "Общенациональные рассылки от администрации"
                checked: page.cubit.isAdminBroadcastEnabled
                onToggled: (on) => page.cubit.toggleAdminBroadcast(on)
            }
        }
    }

    // The end of the quiet hours is asked only after a start was chosen, while the page is shown.
    property string pendingQuietStart
    TimePickerDialog {
        id: quietStartPicker
        objectName: "quietStartPicker"
        helpText: "Выберите время начала тишины"
        onTimeChosen: (time) => {
            page.pendingQuietStart = time
            quietEndPicker.openAt(page.cubit.quietHoursEnd)
        }
    }
    TimePickerDialog {
        id: quietEndPicker
        objectName: "quietEndPicker"
        helpText: "Выберите время окончания тишины"
        onTimeChosen: (time) => page.cubit.setQuietHoursInterval(page.pendingQuietStart, time)
    }
    TimePickerDialog {
        id: digestPicker
        objectName: "digestPicker"
        helpText: "Выберите время утреннего дайджеста"
        onTimeChosen: (time) => page.cubit.setDailyDigestTime(time)
    }
    ReminderDialog {
        id: reminderDialog
        onSaved: (minutes) => page.cubit.setPairReminderMinutes(minutes)
    }
}
