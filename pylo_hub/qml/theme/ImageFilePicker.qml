import QtQuick
import QtQuick.Dialogs

// The desktop's file dialog for one picture. A view test puts its own item with the same
// `open()` and `picked(url)` in its place.
Item {
    id: picker

    signal picked(url fileUrl)

    function open() { dialog.open() }

    FileDialog {
        id: dialog
        title: "Фоновое изображение"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Изображения (*.png *.jpg *.jpeg *.webp *.gif *.svg)"]
        onAccepted: picker.picked(dialog.selectedFile)
    }
}
