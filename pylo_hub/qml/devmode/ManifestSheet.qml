import QtQuick
import Pylo.Hub

// The manifest editor: a sheet from the bottom with the add-on's name, slug, version,
// description and icon address. "Сохранить" checks the name and the slug; when both pass the
// sheet closes and the save starts. Closing it any other way drops what was typed.
BottomSheet {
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
    title: form.heading
    maxWidth: 720
    cornerRadius: 24
    // As tall as the form, up to nine tenths of the window.
    heightLimit: 0.9
    maxFraction: 1
    initialFraction: sheet.fullHeight > 0 ? Math.min(1, (form.formHeight + 88) / sheet.fullHeight) : 1

    SheetForm {
        id: form
        readonly property string heading: sheet.addonId !== "" ? "Редактировать манифест" : "Новое расширение"
        spacing: 14

        Text {
            objectName: "manifestTitle"
            text: form.heading
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 18 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        OutlinedTextField {
            id: nameField
            objectName: "manifestName"
            width: parent.width
            label: "Название расширения"
            validator: (text) => sheet.model.nameError(text)
        }
        OutlinedTextField {
            id: slugField
            objectName: "manifestSlug"
            width: parent.width
            label: "Уникальный slug (id)"
            validator: (text) => sheet.model.slugError(text)
        }
        OutlinedTextField {
            id: versionField
            objectName: "manifestVersion"
            width: parent.width
            label: "Версия"
        }
        OutlinedTextField {
            id: descriptionField
            objectName: "manifestDescription"
            width: parent.width
            label: "Описание"
            maxLines: 3
        }
        OutlinedTextField {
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
