import QtQuick
import Pylo.Hub

// The signed-in account's sessions: this device first, the others each with a way to end it,
// ending all others at once, and signing out here. Every ending is asked first.
PageScaffold {
    id: page

    required property SettingsBloc settingsBloc
    required property AuthBloc authBloc

    objectName: "devicesPage"
    title: "Устройства"

    // A QVariantMap reaches JavaScript as an object with these keys; Qt 6.4's qmllint sees no keys on it.
    readonly property bool hasList: page.settingsBloc.loaded && page.settingsBloc.currentSession.id !== undefined // qmllint disable type
    // The session a row asked to end, while its question is open.
    property var pendingSession: null

    overlay: [
        Spinner {
            objectName: "devicesLoading"
            anchors.centerIn: parent
            width: 40
            height: 40
            visible: page.settingsBloc.loading
        },
        Column {
            objectName: "devicesError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            visible: page.settingsBloc.hasError
            spacing: 16
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "errorOutline"
                size: 48
                color: Theme.colors.error
            }
            Text {
                objectName: "devicesErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.settingsBloc.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.onSurface
                font.pixelSize: 16 * Theme.fontScale
            }
            PyloButton {
                objectName: "devicesRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 240)
                text: "Повторить"
                type: PyloButton.Secondary
                onPressed: page.settingsBloc.load()
            }
        },
        Text {
            objectName: "devicesEmpty"
            anchors.centerIn: parent
            visible: page.settingsBloc.loaded && !page.hasList
            text: "Нет активных сессий"
            textFormat: Text.PlainText
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 16 * Theme.fontScale
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    ]

    Component.onCompleted: page.settingsBloc.pageOpened()

    SectionHeading {
        visible: page.hasList
        label: "Текущее устройство"
        size: 13
        spacingWidth: 0.5
    }
    SettingsCard {
        objectName: "currentDeviceCard"
        visible: page.hasList
        SessionRow {
            objectName: "currentSessionRow"
            session: page.hasList ? page.settingsBloc.currentSession : ({ deviceName: "", osLabel: "", icon: "" })
        }
    }

    SectionHeading {
        visible: page.hasList && page.settingsBloc.otherSessions.length > 0
        label: "Другие устройства"
        size: 13
        spacingWidth: 0.5
    }
    SettingsCard {
        objectName: "otherDevicesCard"
        visible: page.hasList && page.settingsBloc.otherSessions.length > 0
        Repeater {
            model: page.settingsBloc.otherSessions
            delegate: Column {
                id: entry
                required property var modelData
                required property int index
                width: parent.width
                Rectangle {
                    visible: entry.index > 0
                    x: 60
                    width: parent.width - 60
                    height: 1
                    color: Theme.withOpacity(Theme.colors.outlineVariant, 0.5)
                }
                SessionRow {
                    objectName: "otherSessionRow" + entry.index
                    session: entry.modelData
                    revocable: true
                    onRevokeRequested: {
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        page.pendingSession = entry.modelData // qmllint disable unqualified
                        revokeOne.text = entry.modelData.revokeQuestion
                        revokeOne.open()
                    }
                }
            }
        }
    }
    PyloButton {
        objectName: "revokeAllButton"
        visible: page.hasList && page.settingsBloc.otherSessions.length > 0
        width: parent.width
        text: "Завершить другие сеансы"
        onPressed: revokeAll.open()
    }
    PyloButton {
        objectName: "signOutButton"
        visible: page.hasList
        width: parent.width
        text: "Выйти на этом устройстве"
        type: PyloButton.Danger
        icon: "logout"
        onPressed: signOut.open()
    }

    ConfirmDialog {
        id: revokeOne
        objectName: "revokeSessionDialog"
        title: "Завершение сеанса"
        confirmText: "Завершить"
        onConfirmed: {
            if (page.pendingSession !== null)
                page.settingsBloc.revokeSession(page.pendingSession.id)
            page.pendingSession = null
        }
        onCancelled: page.pendingSession = null
    }
    ConfirmDialog {
        id: revokeAll
        objectName: "revokeAllDialog"
        title: "Завершение сеансов"
        text: "Вы уверены, что хотите завершить все остальные активные сеансы?"
        confirmText: "Завершить"
        onConfirmed: page.settingsBloc.revokeAllOtherSessions()
    }
    ConfirmDialog {
        id: signOut
        objectName: "signOutDialog"
        title: "Выход из аккаунта"
        text: "Вы уверены, что хотите выйти из аккаунта на этом устройстве?"
        confirmText: "Выйти"
        onConfirmed: page.authBloc.logout()
    }
}
