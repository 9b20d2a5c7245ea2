import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The file view's question for a new file: a path (and, for an upload, the content in Base64).
// The action does nothing while a field it needs is blank.
Popup {
    id: dialog

    property string title
    property string actionText
    property bool withContent: false
    signal accepted(string path, string content)

    function ask() {
        pathField.text = ""
        contentField.text = ""
        dialog.open()
    }
    function accept() {
        const path = pathField.text.trim()
        const content = contentField.text.trim()
        if (path === "" || (dialog.withContent && content === ""))
            return
        dialog.close()
        dialog.accepted(path, content)
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 460) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24
    background: Rectangle {
        color: Theme.colors.surfaceContainerHigh
        radius: 24
    }

    contentItem: Column {
        spacing: 16
        Text {
            text: dialog.title
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        OutlinedTextField {
            id: pathField
            objectName: "filePath"
            width: parent.width
            hint: dialog.withContent ? "Путь (например: assets/icon.png)" : "Например: index.js"
        }
        OutlinedTextField {
            id: contentField
            objectName: "fileContent"
            width: parent.width
            visible: dialog.withContent
            maxLines: 4
            hint: "Содержимое в формате Base64..."
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            DevTextButton {
                text: "Отмена"
                outlined: false
                onActivated: dialog.close()
            }
            DevTextButton {
                objectName: "fileAccept"
                text: dialog.actionText
                outlined: false
                onActivated: dialog.accept()
            }
        }
    }
}
