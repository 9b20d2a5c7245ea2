import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The users: local search, roles and bans.
Item {
    id: tab
    objectName: "adminUsersTab"
    property AdminBloc bloc

    AdminUsersModel { id: users; bloc: tab.bloc }

    property var pendingAction: null

    function confirm(row, wording, action) {
        tab.pendingAction = action
        dialog.title = wording.toUpperCase()
        dialog.text = users.confirmText(wording, row.shortName)
        dialog.destructive = users.isDangerous(wording)
        dialog.open()
    }

    ConfirmDialog {
        id: dialog
        objectName: "usersConfirm"
        confirmText: "Подтвердить"
        // Only a ban is confirmed with the filled error action; a role change is no harm done.
        filled: dialog.destructive
        // It holds a function the caller passes; Qt 6.4's qmllint cannot tell a callable var from a value.
        onConfirmed: if (tab.pendingAction) tab.pendingAction() // qmllint disable type
    }

    AdminErrorView {
        objectName: "usersError"
        anchors.centerIn: parent
        visible: users.view === AdminTabModel.Error
        title: "Не удалось загрузить пользователей"
        detail: users.errorText
        onRetry: users.reload()
    }
    Spinner {
        objectName: "usersSpinner"
        anchors.centerIn: parent
        visible: users.view === AdminTabModel.Spinner
        width: 36; height: 36
    }

    TextField {
        id: search
        objectName: "usersSearch"
        visible: users.view === AdminTabModel.List
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        placeholderText: "Поиск по имени или логину..."
        placeholderTextColor: Theme.withOpacity(Theme.colors.onSurface, 0.5)
        color: Theme.colors.onSurface
        Accessible.name: "Поиск по имени или логину..."
        onTextEdited: users.query = text
        background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerLow }
    }

    ListView {
        id: list
        objectName: "usersList"
        visible: users.view === AdminTabModel.List
        anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom; margins: 16 }
        spacing: 12
        clip: true
        model: users.rows
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -60) users.reload()
        footer: Text {
            objectName: "usersNone"
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            visible: users.rows.length === 0 // qmllint disable unqualified
            width: list.width // qmllint disable unqualified
            height: visible ? tab.height / 2 : 0 // qmllint disable unqualified
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Пользователи не найдены"
            color: "#9E9E9E"
        }
        delegate: Rectangle {
            id: userRow
            required property var modelData
            required property int index
            objectName: "userRow_" + modelData.id
            width: list.width // qmllint disable unqualified
            height: rowColumn.height + 24
            radius: 20
            color: Theme.colors.surfaceContainerLow
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.displayName
            Column {
                id: rowColumn
                x: 12; y: 12
                width: parent.width - 24
                spacing: 10
                Row {
                    spacing: 10
                    Rectangle {
                        width: 40; height: 40; radius: 20
                        color: Theme.colors.primaryContainer
                        Icon { anchors.centerIn: parent; name: "person"; size: 20; color: Theme.colors.onPrimaryContainer }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "userName"
                            text: userRow.modelData.displayName
                            textFormat: Text.PlainText
                            color: Theme.colors.onSurface
                            font.pixelSize: 16 * Theme.fontScale
                            font.weight: Font.DemiBold
                        }
                        Text {
                            visible: userRow.modelData.login !== ""
                            text: userRow.modelData.login
                            textFormat: Text.PlainText
                            color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
                            font.pixelSize: 13 * Theme.fontScale
                        }
                    }
                }
                Row {
                    spacing: 6
                    AdminBadge { visible: userRow.modelData.isAdmin; text: "Админ"; tint: "#2196F3" }
                    AdminBadge { visible: userRow.modelData.isDeveloper; text: "Разраб"; tint: "#4CAF50" }
                    AdminBadge { objectName: "userBanned"; visible: userRow.modelData.isBanned; text: "Бан"; tint: "#F44336" }
                }
                Row {
                    width: parent.width
                    spacing: 8
                    AdminActionButton {
                        objectName: "userBan"
                        width: (parent.width - 8) / 2
                        text: userRow.modelData.isBanned ? "Разбанить" : "Забанить"
                        tint: userRow.modelData.isBanned ? "#4CAF50" : "#F44336"
                        onActivated: {
                            const id = modelData.id
                            if (modelData.isBanned)
                                tab.confirm(modelData, "разбанить", () => users.unban(id))
                            else
                                tab.confirm(modelData, "забанить", () => users.ban(id))
                        }
                    }
                    AdminActionButton {
                        objectName: "userDeveloper"
                        width: (parent.width - 8) / 2
                        text: userRow.modelData.isDeveloper ? "Снять разраб." : "Дать разраб."
                        onActivated: {
                            const id = modelData.id
                            if (modelData.isDeveloper)
                                tab.confirm(modelData, "снять роль разработчика", () => users.revokeDeveloper(id))
                            else
                                tab.confirm(modelData, "назначить разработчиком", () => users.grantDeveloper(id))
                        }
                    }
                }
            }
        }
    }
}
