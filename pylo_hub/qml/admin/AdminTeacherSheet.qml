import QtQuick
import Pylo.Hub

// The editor of one teacher card: a sheet from the bottom with the card's photo address, full
// name, department, description and contacts. "Сохранить" closes it and sends the card; pulling
// it down, Escape or a tap outside drops what was typed.
BottomSheet {
    id: sheet

    required property AdminTeachersModel model
    // The card's index in the whole list.
    property int index: -1
    property string heading

    function openFor(cardIndex) {
        const card = sheet.model.editorOf(cardIndex)
        sheet.index = cardIndex
        // A QVariantMap reaches JavaScript as an object with these keys; Qt 6.4's qmllint sees no keys on it.
        sheet.heading = card.heading || "" // qmllint disable type
        photoField.text = card.photoUrl || ""
        nameField.text = card.fullName || ""
        departmentField.text = card.department || ""
        descriptionField.text = card.description || ""
        emailField.text = card.email || ""
        phoneField.text = card.phone || ""
        sheet.open()
    }
    function save() {
        sheet.close()
        sheet.model.save(sheet.index, { photoUrl: photoField.text, fullName: nameField.text,
                                        department: departmentField.text, description: descriptionField.text,
                                        email: emailField.text, phone: phoneField.text })
    }

    objectName: "teacherEditor"
    title: sheet.heading
    maxWidth: 720
    cornerRadius: 32
    // As tall as the form, up to nine tenths of the window.
    heightLimit: 0.9
    maxFraction: 1
    initialFraction: sheet.fullHeight > 0 ? Math.min(1, (form.formHeight + 68) / sheet.fullHeight) : 1

    SheetForm {
        id: form
        spacing: 14

        Text {
            objectName: "teacherEditorHeading"
            width: parent.width
            text: sheet.heading
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.colors.onSurface
            font.pixelSize: 18 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        OutlinedTextField { id: photoField; objectName: "teacherPhoto"; width: parent.width; label: "URL фото" }
        OutlinedTextField { id: nameField; objectName: "teacherFullName"; width: parent.width; label: "Полное ФИО" }
        OutlinedTextField {
            id: departmentField
            objectName: "teacherDepartment"
            width: parent.width
            label: "Кафедра / Должность"
        }
        OutlinedTextField {
            id: descriptionField
            objectName: "teacherDescription"
            width: parent.width
            label: "Описание / Биография"
            maxLines: 3
        }
        Row {
            width: parent.width
            spacing: 12
            OutlinedTextField { id: emailField; objectName: "teacherEmail"; width: (parent.width - 12) / 2; label: "Email" }
            OutlinedTextField { id: phoneField; objectName: "teacherPhone"; width: (parent.width - 12) / 2; label: "Телефон" }
        }
        PyloButton {
            objectName: "teacherSave"
            width: parent.width
            height: 48
            text: "Сохранить"
            onPressed: sheet.save()
        }
    }
}
