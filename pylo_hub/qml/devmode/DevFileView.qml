import QtQuick
import Pylo.Hub

// The file view of the open add-on: "Создать файл", "Загрузить файл" and, while the add-on holds
// no files, "В расширении нет файлов". It lists no files: the server no longer manages add-on
// files, so every file operation answers with the repository's failure (shown as a snack bar).
Item {
    id: view

    required property DevModePageModel model
    required property DevModeBloc bloc

    Column {
        width: Math.min(parent.width - 32, 720)
        x: (parent.width - width) / 2
        y: 8
        spacing: 16

        Row {
            width: parent.width
            spacing: 12
            DevTextButton {
                objectName: "fileCreate"
                width: (parent.width - 12) / 2
                height: 48
                icon: "noteAdd"
                text: "Создать файл"
                onActivated: createDialog.ask()
            }
            DevTextButton {
                objectName: "fileUpload"
                width: (parent.width - 12) / 2
                height: 48
                icon: "upload"
                text: "Загрузить файл"
                onActivated: uploadDialog.ask()
            }
        }
        Text {
            width: parent.width
            topPadding: 32
            visible: view.bloc.fileCount === 0
            horizontalAlignment: Text.AlignHCenter
            text: "В расширении нет файлов"
            textFormat: Text.PlainText
            color: "#FF9E9E9E"
            font.pixelSize: 15 * Theme.fontScale
        }
    }

    DevFileDialog {
        id: createDialog
        title: "Создать текстовый файл"
        actionText: "Создать"
        onAccepted: (path) => {
            if (view.model.fileViewOpen)
                view.bloc.saveFile(view.model.openAddonId, path, "// Исходный код файла")
        }
    }
    DevFileDialog {
        id: uploadDialog
        title: "Загрузить бинарный файл"
        actionText: "Загрузить"
        withContent: true
        onAccepted: (path, content) => {
            if (view.model.fileViewOpen)
                view.bloc.uploadFile(view.model.openAddonId, path, content)
        }
    }
}
