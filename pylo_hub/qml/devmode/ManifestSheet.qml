import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The manifest editor: a sheet from the bottom with the add-on's name, slug, version,
// description and icon address. "Сохранить" checks the name and the slug; when both pass the
// sheet closes and the save starts. Closing it any other way drops what was typed.
Popup {
    id: sheet

    required property DevModePageModel model
    // The add-on being edited ("" for a new one).
    property string addonId: ""

    // Opens the editor for `values` (id, name, slug, version, description, iconUrl); an empty
    // id is a new add-on.
    function openWith(values) {
        sheet.addonId = values.id || ""
        nameField.text = values.name || ""
        slugField.text = values.slug || ""
        versionField.text = values.version || ""
        descriptionField.text = values.description || ""
        iconField.text = values.iconUrl || ""
        nameField.errorText = ""
        slugField.errorText = ""
        sheet.open()
    }
    function save() {
        const nameOk = nameField.validate()
        const slugOk = slugField.validate()
        if (!nameOk || !slugOk)
            return
        sheet.close()
        sheet.model.saveManifest(sheet.addonId, nameField.text, slugField.text, versionField.text,
                                 descriptionField.text, iconField.text)
    }

    objectName: "manifestSheet"
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 720) : 400
    height: parent ? Math.min(parent.height * 0.9, form.implicitHeight + 60) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 20
    bottomPadding: 40 + (Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0)
    background: Rectangle {
        color: Theme.colors.surfaceContainerLow
        radius: 24
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 24
            color: parent.color
        }
    }

    contentItem: Flickable {
        contentWidth: width
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            width: parent.width
            spacing: 14

            Text {
                objectName: "manifestTitle"
                text: sheet.addonId !== "" ? "Редактировать манифест" : "Новое расширение"
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 18 * Theme.fontScale
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PyloTextField {
                id: nameField
                objectName: "manifestName"
                width: parent.width
                label: "Название расширения"
                validator: (text) => sheet.model.nameError(text)
            }
            PyloTextField {
                id: slugField
                objectName: "manifestSlug"
                width: parent.width
                label: "Уникальный slug (id)"
                validator: (text) => sheet.model.slugError(text)
            }
            PyloTextField {
                id: versionField
                objectName: "manifestVersion"
                width: parent.width
                label: "Версия"
            }
            PyloTextField {
                id: descriptionField
                objectName: "manifestDescription"
                width: parent.width
                label: "Описание"
            }
            PyloTextField {
                id: iconField
                objectName: "manifestIconUrl"
                width: parent.width
                label: "URL иконки"
            }
            PyloButton {
                objectName: "manifestSave"
                width: parent.width
                height: 48
                text: "Сохранить"
                onPressed: sheet.save()
            }
        }
    }
}
