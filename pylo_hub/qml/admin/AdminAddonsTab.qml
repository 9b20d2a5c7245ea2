import QtQuick
import Pylo.Hub

// Add-on moderation: status filter, approval, rejection, deletion.
Item {
    id: tab
    objectName: "adminAddonsTab"
    property AdminBloc bloc
    property var target: null

    AdminAddonsModel { id: addons; bloc: tab.bloc }

    ConfirmDialog {
        id: approveDialog
        objectName: "addonApproveDialog"
        title: "Одобрить расширение"
        confirmText: "Одобрить"
        destructive: false
        onConfirmed: addons.approve(tab.target.id)
    }
    // The shared question with a field for the reason under its text.
    ConfirmDialog {
        id: rejectDialog
        objectName: "addonRejectDialog"
        title: "Отклонить расширение"
        text: "Укажите причину отклонения расширения:"
        confirmText: "Отклонить"
        filled: true
        onAboutToShow: reasonField.text = ""
        onConfirmed: addons.reject(tab.target.id, reasonField.text)
        contentItem: Column {
            spacing: 12
            Text {
                objectName: "addonRejectDialogText"
                width: parent.width
                text: rejectDialog.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 14 * Theme.fontScale
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            OutlinedTextField {
                id: reasonField
                objectName: "addonRejectReason"
                width: parent.width
                label: "Причина отклонения"
            }
        }
    }
    ConfirmDialog {
        id: deleteDialog
        objectName: "addonDeleteDialog"
        title: "Удалить расширение"
        confirmText: "Удалить"
        filled: true
        onConfirmed: addons.remove(tab.target.id)
    }

    AdminErrorView {
        objectName: "addonsError"
        anchors.centerIn: parent
        visible: addons.view === AdminTabModel.Error
        title: "Не удалось загрузить расширения"
        detail: addons.errorText
        onRetry: addons.reload()
    }
    Spinner { objectName: "addonsSpinner"; anchors.centerIn: parent; visible: addons.view === AdminTabModel.Spinner; width: 36; height: 36 }

    ScrollingRow {
        id: chipsRow
        visible: addons.view === AdminTabModel.List
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16; leftMargin: 16 - chipsRow.ringRoom; rightMargin: 16 - chipsRow.ringRoom }
        height: 36
        spacing: 8
        Repeater {
            model: addons.chips
            delegate: AdminChip {
                required property var modelData
                objectName: "addonChip_" + modelData.value
                text: modelData.label
                selected: modelData.selected
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                onActivated: addons.filter = modelData.value // qmllint disable unqualified
            }
        }
    }

    ListView {
        id: list
        objectName: "addonsList"
        visible: addons.view === AdminTabModel.List
        anchors { left: parent.left; right: parent.right; top: chipsRow.bottom; bottom: parent.bottom; margins: 16 }
        spacing: 12
        clip: true
        model: addons.rows
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -60) addons.reload()
        footer: Text {
            objectName: "addonsNone"
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            visible: addons.rows.length === 0 // qmllint disable unqualified
            width: list.width // qmllint disable unqualified
            height: visible ? tab.height / 2 : 0 // qmllint disable unqualified
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Нет расширений с таким статусом"
            color: "#9E9E9E"
        }
        delegate: Rectangle {
            id: addonRow
            required property var modelData
            objectName: "addonCard_" + modelData.id
            width: list.width // qmllint disable unqualified
            height: card.height + 28
            radius: 24
            color: "transparent"
            border.color: Theme.colors.outlineVariant
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.name
            Column {
                id: card
                x: 14; y: 14
                width: parent.width - 28
                spacing: 6
                Item {
                    width: parent.width
                    height: Math.max(nameText.height, badge.height)
                    Text {
                        id: nameText
                        width: parent.width - badge.width - 8
                        text: addonRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.colors.onSurface
                        font.pixelSize: 16 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                    AdminBadge { id: badge; objectName: "addonBadge"; anchors.right: parent.right; text: addonRow.modelData.badge; tint: addonRow.modelData.badgeColor; fill: 0.1 }
                }
                Text {
                    visible: addonRow.modelData.description !== ""
                    width: parent.width
                    text: addonRow.modelData.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.7)
                    font.pixelSize: 13 * Theme.fontScale
                }
                Text {
                    objectName: "addonMeta"
                    text: addonRow.modelData.meta
                    textFormat: Text.PlainText
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.5)
                    font.pixelSize: 11 * Theme.fontScale
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    DialogTextButton {
                        objectName: "addonReject"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: addonRow.modelData.pending
                        text: "Отклонить"
                        textColor: Theme.colors.error
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        onActivated: { tab.target = modelData; rejectDialog.open() } // qmllint disable unqualified
                    }
                    AdminActionButton {
                        objectName: "addonApprove"
                        visible: addonRow.modelData.pending
                        text: "Одобрить"
                        tint: "#4CAF50"
                        filled: true
                        onActivated: {
                            tab.target = modelData // qmllint disable unqualified
                            approveDialog.text = "Вы действительно хотите одобрить «" + modelData.name + "»?"
                            approveDialog.open()
                        }
                    }
                    AdminActionButton {
                        objectName: "addonDelete"
                        text: "Удалить расширение"
                        icon: "delete"
                        tint: "#F44336"
                        Accessible.name: "Удалить расширение"
                        onActivated: {
                            tab.target = modelData // qmllint disable unqualified
                            deleteDialog.text = "Вы действительно хотите навсегда удалить «" + modelData.name + "» и все его файлы? Это действие необратимо."
                            deleteDialog.open()
                        }
                    }
                }
            }
        }
    }
}
