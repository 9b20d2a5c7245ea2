import QtQuick
import Pylo.Hub

// The news editor: the list and an editor of title, cover and HTML, side by side from 840 wide.
Item {
    id: tab
    objectName: "adminNewsTab"
    property AdminBloc bloc
    property AdminNewsContentSource contentSource
    property real pageWidth: width
    readonly property bool wide: pageWidth >= 840
    property var target: null

    AdminNewsEditorModel { id: news; bloc: tab.bloc; contentSource: tab.contentSource }

    ConfirmDialog {
        id: deleteDialog
        objectName: "newsDeleteDialog"
        title: "Удалить новость"
        confirmText: "Удалить"
        filled: true
        onConfirmed: news.remove(tab.target.id)
    }

    AdminErrorView {
        objectName: "newsError"
        anchors.centerIn: parent
        visible: news.view === AdminTabModel.Error
        title: "Не удалось загрузить новости"
        detail: news.errorText
        onRetry: news.reload()
    }
    Spinner { objectName: "newsSpinner"; anchors.centerIn: parent; visible: news.view === AdminTabModel.Spinner; width: 36; height: 36 }

    Item {
        id: listPane
        visible: news.view === AdminTabModel.List && (tab.wide || !news.editorOpen)
        width: tab.wide ? 360 : tab.width
        height: tab.height
        AdminActionButton {
            id: addButton
            objectName: "newsAdd"
            x: 12; y: 8
            width: parent.width - 24
            height: 40
            icon: "add"
            withText: true
            text: "Добавить новость"
            onActivated: news.addNew()
        }
        ListView {
            id: list
            objectName: "newsList"
            anchors { left: parent.left; right: parent.right; top: addButton.bottom; bottom: parent.bottom; topMargin: 8 }
            clip: true
            model: news.rows
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -60) news.reload()
            footer: Text {
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                visible: news.rows.length === 0 // qmllint disable unqualified
                width: list.width // qmllint disable unqualified
                height: visible ? tab.height * 0.4 : 0 // qmllint disable unqualified
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "Новостей нет"
                color: "#9E9E9E"
            }
            // A row opens its item as the kit's controls are pressed: a tap however long, Return,
            // Enter or Space, an assistive press; a title-less record still has a name to be read by.
            delegate: Pressable {
                id: row
                required property var modelData
                objectName: "newsRow_" + modelData.id
                width: list.width // qmllint disable unqualified
                height: rowColumn.height + 16
                focusRadius: 0
                focusInside: true
                color: modelData.selected ? Theme.withOpacity(Theme.colors.primary, 0.12)
                     : row.pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.06) : "transparent"
                Accessible.name: modelData.title !== "" ? modelData.title : "Новость без заголовка"
                Accessible.description: [modelData.date, modelData.badge].filter((part) => part !== "").join(", ")
                Accessible.selected: modelData.selected
                onActivated: news.open(modelData.id) // qmllint disable unqualified
                Column {
                    id: rowColumn
                    x: 12; y: 8
                    width: parent.width - 64
                    spacing: 4
                    Text { width: parent.width; text: row.modelData.title; textFormat: Text.PlainText; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; color: row.modelData.selected ? Theme.colors.primary : Theme.colors.onSurface; font.pixelSize: 14 * Theme.fontScale; font.weight: Font.DemiBold }
                    Text { visible: row.modelData.date !== ""; text: row.modelData.date; color: Theme.withOpacity(Theme.colors.onSurface, 0.5); font.pixelSize: 12 * Theme.fontScale; textFormat: Text.PlainText }
                    AdminBadge { visible: row.modelData.badge !== ""; text: row.modelData.badge; tint: row.modelData.badgeColor }
                }
                AdminActionButton {
                    objectName: "newsDelete"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Удалить новость"
                    icon: "delete"
                    tint: "#F44336"
                    Accessible.name: "Удалить новость"
                    onActivated: {
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        tab.target = modelData // qmllint disable unqualified
                        deleteDialog.text = "Вы действительно хотите удалить новость «" + modelData.title + "»?"
                        deleteDialog.open()
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.outlineVariant }
            }
        }
    }
    Rectangle {
        visible: news.view === AdminTabModel.List && tab.wide
        x: 360; width: 1; height: tab.height
        color: Theme.colors.outlineVariant
    }

    Flickable {
        id: editorPane
        objectName: "newsEditor"
        visible: news.view === AdminTabModel.List && (tab.wide || news.editorOpen)
        x: tab.wide ? 361 : 0
        width: tab.wide ? tab.width - 361 : tab.width
        height: tab.height
        contentHeight: form.height + 32
        clip: true
        Column {
            id: form
            x: 16; y: 12
            width: editorPane.width - 32
            spacing: 12
            Row {
                spacing: 8
                BackButton { visible: !tab.wide; onActivated: news.closeEditor() }
                Text {
                    textFormat: Text.PlainText
                    objectName: "newsHeading"
                    anchors.verticalCenter: parent.verticalCenter
                    text: news.heading
                    color: Theme.colors.onSurface
                    font.pixelSize: 18 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
            }
            OutlinedTextField {
                objectName: "newsTitle"
                width: parent.width
                label: "Заголовок новости"
                text: news.title
                onTextChanged: if (text !== news.title) news.title = text
            }
            OutlinedTextField {
                objectName: "newsCover"
                width: parent.width
                label: "URL обложки (опционально)"
                text: news.coverUrl
                onTextChanged: if (text !== news.coverUrl) news.coverUrl = text
            }
            Text {
                textFormat: Text.PlainText
                objectName: "newsContentState"
                visible: news.contentState !== AdminNewsEditorModel.Ready
                text: news.contentState === AdminNewsEditorModel.Loading ? "Загрузка полного текста..." : "Не удалось загрузить полный текст новости"
                color: news.contentState === AdminNewsEditorModel.Failed ? Theme.colors.error : Theme.colors.onSurfaceVariant
                font.pixelSize: 12 * Theme.fontScale
            }
            OutlinedTextField {
                objectName: "newsContent"
                width: parent.width
                label: "Содержимое (HTML)"
                minLines: 8
                maxLines: 0
                fontSize: 13
                enabled: news.contentState === AdminNewsEditorModel.Ready
                text: news.content
                onTextChanged: if (text !== news.content) news.content = text
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                AdminActionButton {
                    objectName: "newsClear"
                    text: tab.wide ? "Очистить форму" : "Отмена"
                    tint: Theme.colors.onSurfaceVariant
                    // An empty form has nothing to clear: the button is there once it has.
                    visible: !tab.wide || news.creating || news.editingId !== "" || news.title !== ""
                             || news.coverUrl !== "" || news.content !== ""
                    onActivated: tab.wide ? news.clearForm() : news.closeEditor()
                }
                AdminActionButton {
                    objectName: "newsSave"
                    text: "Сохранить"
                    filled: true
                    enabledState: news.saveEnabled
                    onActivated: {
                        const refusal = news.save(tab.pageWidth)
                        if (refusal !== "")
                            SnackBarHost.show(refusal, 4000, SnackBarHost.Error)
                    }
                }
            }
        }
    }
}
