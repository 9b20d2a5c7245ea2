import QtQuick
import QtQuick.Controls
import Pylo.Hub

// Teacher records: search, completeness filter, editor and clearing (the server refuses both).
Item {
    id: tab
    objectName: "adminTeachersTab"
    property AdminBloc bloc
    property int target: -1

    AdminTeachersModel { id: teachers; bloc: tab.bloc }

    ConfirmDialog {
        id: clearDialog
        objectName: "teacherClearDialog"
        title: "Очистить информацию"
        confirmText: "Удалить"
        filled: true
        onConfirmed: teachers.clearCard(tab.target)
    }

    AdminTeacherSheet {
        id: editor
        model: teachers
    }

    Spinner { objectName: "teachersSpinner"; anchors.centerIn: parent; visible: teachers.view === AdminTabModel.Spinner; width: 36; height: 36 }
    Column {
        objectName: "teachersError"
        anchors.centerIn: parent
        visible: teachers.view === AdminTabModel.Error
        spacing: 10
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "warning"; size: 48; color: Theme.colors.error }
        Text { text: "Не удалось загрузить список преподавателей"; color: Theme.colors.error; font.pixelSize: 16 * Theme.fontScale; font.weight: Font.DemiBold; textFormat: Text.PlainText }
        AdminActionButton { objectName: "adminRetry"; anchors.horizontalCenter: parent.horizontalCenter; text: "Повторить"; onActivated: teachers.reload() }
    }

    TextField {
        id: search
        objectName: "teachersSearch"
        visible: teachers.view === AdminTabModel.List
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        placeholderText: "Поиск преподавателя..."
        placeholderTextColor: Theme.withOpacity(Theme.colors.onSurface, 0.5)
        color: Theme.colors.onSurface
        background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerLow }
        Accessible.name: "Поиск преподавателя..."
        onTextEdited: teachers.query = text
    }
    ScrollingRow {
        id: chipsRow
        visible: teachers.view === AdminTabModel.List
        anchors { left: parent.left; right: parent.right; top: search.bottom; margins: 16; leftMargin: 16 - chipsRow.ringRoom; rightMargin: 16 - chipsRow.ringRoom }
        height: 36
        spacing: 8
        Repeater {
            model: teachers.chips
            delegate: AdminChip {
                required property var modelData
                objectName: "teacherChip_" + modelData.value
                text: modelData.label
                selected: modelData.selected
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                onActivated: teachers.filter = modelData.value // qmllint disable unqualified
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "teachersNone"
        anchors.centerIn: parent
        visible: teachers.view === AdminTabModel.List && teachers.rows.length === 0
        text: "Преподаватели не найдены"
        color: "#9E9E9E"
    }
    ListView {
        id: list
        objectName: "teachersList"
        visible: teachers.view === AdminTabModel.List && teachers.rows.length > 0
        anchors { left: parent.left; right: parent.right; top: chipsRow.bottom; bottom: parent.bottom; margins: 16 }
        clip: true
        model: teachers.rows
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -60) teachers.reload()
        delegate: Item {
            id: teacherRow
            required property var modelData
            objectName: "teacherRow_" + modelData.index
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            width: list.width // qmllint disable unqualified
            height: 76
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.displayName
            NetworkImage {
                x: 0
                anchors.verticalCenter: parent.verticalCenter
                width: 40; height: 40
                circular: true
                source: teacherRow.modelData.photoUrl
                fallbackIcon: "person"
                description: teacherRow.modelData.displayName
            }
            Column {
                x: 52
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 52 - side.width - 8
                Text { objectName: "teacherName"; width: parent.width; text: teacherRow.modelData.displayName; textFormat: Text.PlainText; elide: Text.ElideRight; color: Theme.colors.onSurface; font.pixelSize: 14 * Theme.fontScale; font.weight: Font.DemiBold }
                Text { visible: teacherRow.modelData.department !== ""; width: parent.width; text: teacherRow.modelData.department; textFormat: Text.PlainText; elide: Text.ElideRight; color: Theme.withOpacity(Theme.colors.onSurface, 0.6); font.pixelSize: 12 * Theme.fontScale }
                Text { visible: teacherRow.modelData.lessons !== ""; text: teacherRow.modelData.lessons; color: Theme.withOpacity(Theme.colors.onSurface, 0.45); font.pixelSize: 11 * Theme.fontScale; textFormat: Text.PlainText }
            }
            // The row fills the list, which clips at its sides: the actions keep the room of their
            // focus rings from its edge.
            Column {
                id: side
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                AdminBadge { anchors.right: parent.right; text: teacherRow.modelData.badge; tint: teacherRow.modelData.badgeColor }
                Row {
                    anchors.right: parent.right
                    spacing: 4
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    AdminActionButton { objectName: "teacherEdit"; text: "Редактировать"; icon: "edit"; Accessible.name: "Редактировать"; onActivated: editor.openFor(modelData.index) } // qmllint disable unqualified
                    AdminActionButton {
                        objectName: "teacherClear"
                        visible: teacherRow.modelData.completeness !== "none"
                        text: "Очистить информацию"
                        icon: "delete"
                        tint: "#F44336"
                        Accessible.name: "Очистить информацию"
                        onActivated: {
                            tab.target = modelData.index // qmllint disable unqualified
                            clearDialog.text = "Удалить всю заполненную информацию о «" + modelData.confirmName + "»?"
                            clearDialog.open()
                        }
                    }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.outlineVariant }
        }
    }
}
