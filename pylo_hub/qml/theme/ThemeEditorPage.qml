import QtQuick
import Pylo.Hub

// Creates a custom theme, or edits the one of themeId: a live preview, the name, description
// and mode, the background (mask, colour, picture) and the interface and lesson-type colours.
Item {
    id: page

    objectName: "themeEditorPage"
    required property CustomThemesCubit customThemesCubit
    required property ThemeEditorModel editor
    // Whether themeId names a theme to edit; without it a new theme is made.
    required property bool isEdit
    required property int themeId
    property AppRouter router: null
    // Where the background picture comes from; its `picked` signal starts the upload.
    property ImageFilePicker imagePicker: defaultPicker

    function close() {
        if (page.router)
            page.router.pop()
    }
    function pickColor(slot) {
        Haptics.selectionClick()
        picker.slotKey = slot.key
        picker.openWith(slot.color, slot.dialogTitle)
    }

    Accessible.role: Accessible.Pane
    Accessible.name: page.isEdit ? "Редактор темы" : "Новая тема"

    ImageFilePicker {
        id: defaultPicker
    }
    Connections {
        target: page.imagePicker
        function onPicked(fileUrl) { page.editor.uploadFrom(fileUrl) }
    }
    Connections {
        target: page.editor
        function onSaved() { page.close() }
        function onSaveFailed(message) { SnackBarHost.show(message, 4000, SnackBarHost.Error) }
        function onMessage(text, ok) { SnackBarHost.show(text, 4000, ok ? SnackBarHost.Success : SnackBarHost.Error) }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    Item {
        id: bar
        width: parent.width
        height: 56
        z: 2
        Item {
            objectName: "editorClose"
            x: 4; y: 4
            width: 48; height: 48
            Accessible.role: Accessible.Button
            Accessible.name: "Закрыть"
            Accessible.onPressAction: page.close()
            activeFocusOnTab: true
            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) page.close() }
            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) page.close() }
            Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) page.close() }
            FocusMark { controlRadius: 24 }
            Icon { anchors.centerIn: parent; name: "close"; color: Theme.colors.onSurface }
            PressHandler { onTapped: page.close() }
        }
        Text {
            objectName: "editorTitle"
            x: 60
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: page.isEdit ? "Редактор темы" : "Новая тема"
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 18 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle {
            id: saveTop
            objectName: "saveTop"
            readonly property bool usable: !page.editor.loading && !page.editor.saving
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: saveRow.width + 28
            height: 40
            radius: 20
            color: Theme.withOpacity(Theme.colors.primary, 0.14)
            opacity: usable ? 1 : 0.5
            Accessible.role: Accessible.Button
            Accessible.name: "Сохранить"
            Accessible.onPressAction: if (usable) page.editor.save()
            activeFocusOnTab: true
            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat && usable) page.editor.save() }
            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat && usable) page.editor.save() }
            Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat && usable) page.editor.save() }
            FocusMark { controlRadius: 20 }
            Row {
                id: saveRow
                anchors.centerIn: parent
                spacing: 6
                Icon { anchors.verticalCenter: parent.verticalCenter; name: "check"; size: 18; color: Theme.colors.primary }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Сохранить"
                    textFormat: Text.PlainText
                    color: Theme.colors.primary
                    font.pixelSize: 14 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
            }
            PressHandler {
                enabled: saveTop.usable
                onTapped: {
                    Haptics.lightImpact()
                    page.editor.save()
                }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    Spinner {
        objectName: "editorLoading"
        anchors.centerIn: parent
        visible: page.editor.loading
    }

    KeepFocusInView { flickable: form }
    Flickable {
        id: form
        objectName: "editorForm"
        visible: !page.editor.loading
        anchors.fill: parent
        anchors.topMargin: bar.height
        contentHeight: formColumn.implicitHeight + 96
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        Column {
            id: formColumn
            x: Math.max(16, (form.width - width) / 2)
            width: Math.min(form.width - 32, 680)
            y: 8
            spacing: 16

            Rectangle {
                objectName: "livePreview"
                width: parent.width
                implicitHeight: previewColumn.implicitHeight + 32
                height: implicitHeight
                radius: 24
                color: Theme.cardColor
                RiseIn {
                    objectName: "previewEntry"
                    ready: form.visible
                }
                Accessible.role: Accessible.Grouping
                Accessible.name: "Предпросмотр"
                Column {
                    id: previewColumn
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    Item {
                        width: parent.width
                        height: 28
                        Row {
                            spacing: 8
                            anchors.verticalCenter: parent.verticalCenter
                            Icon { anchors.verticalCenter: parent.verticalCenter; name: "eye"; size: 20; color: Theme.colors.primary }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Предпросмотр"
                                textFormat: Text.PlainText
                                color: Theme.colors.onSurface
                                font.pixelSize: 16 * Theme.fontScale
                                font.weight: Font.DemiBold
                            }
                        }
                        Rectangle {
                            objectName: "previewModeChip"
                            anchors.right: parent.right
                            width: chipRow.width + 20
                            height: 28
                            radius: 14
                            color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.6)
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 4
                                Icon { anchors.verticalCenter: parent.verticalCenter; size: 14; name: page.editor.isDark ? "moon" : "sun"; color: Theme.colors.onSurfaceVariant }
                                Text {
                                    objectName: "previewModeText"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: page.editor.isDark ? "Тёмная" : "Светлая"
                                    textFormat: Text.PlainText
                                    color: Theme.colors.onSurfaceVariant
                                    font.pixelSize: 12 * Theme.fontScale
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                    ThemeMiniPreview {
                        objectName: "editorMiniPreview"
                        width: parent.width
                        preview: page.editor.preview
                        previewHeight: 120
                    }
                    ThemeSwatchRow {
                        width: parent.width
                        preview: page.editor.preview
                        swatchSize: 18
                        gap: 7
                    }
                }
            }

            EditorSection {
                width: parent.width
                shown: form.visible
                order: 0
                title: "Основное"
                icon: "info"
                PyloTextField {
                    id: nameField
                    objectName: "nameField"
                    width: parent.width
                    label: "Название"
                    hint: "Например, «Океан»"
                    text: page.editor.name
                    errorText: page.editor.nameError
                    onTextChanged: page.editor.name = text
                    onSubmitted: descriptionField.input.forceActiveFocus()
                }
                PyloTextField {
                    id: descriptionField
                    objectName: "descriptionField"
                    width: parent.width
                    label: "Описание"
                    hint: "Короткое описание темы"
                    text: page.editor.description
                    onTextChanged: page.editor.description = text
                }
                Row {
                    objectName: "darkLightSelector"
                    width: parent.width
                    height: 48
                    Repeater {
                        model: [{ dark: false, label: "Светлая", icon: "sun" }, { dark: true, label: "Тёмная", icon: "moon" }]
                        delegate: Rectangle {
                            id: modeTile
                            required property var modelData
                            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                            readonly property bool current: page.editor.isDark === modelData.dark // qmllint disable unqualified
                            objectName: modelData.dark ? "modeDark" : "modeLight"
                            width: parent.width / 2
                            height: 48
                            radius: 14
                            color: current ? Theme.withOpacity(Theme.ext.accentColor, 0.16) : Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
                            border.width: current ? 1.5 : 0
                            border.color: Theme.ext.accentColor
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.label
                            Accessible.checked: current
                            Accessible.onPressAction: page.editor.setDarkMode(modelData.dark) // qmllint disable unqualified
                            Accessible.onToggleAction: page.editor.setDarkMode(modelData.dark) // qmllint disable unqualified
                            activeFocusOnTab: true
                            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) page.editor.setDarkMode(modelData.dark) }
                            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) page.editor.setDarkMode(modelData.dark) }
                            Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) page.editor.setDarkMode(modelData.dark) }
                            FocusMark { controlRadius: 14 }
                            Row {
                                anchors.centerIn: parent
                                spacing: 6
                                Icon { anchors.verticalCenter: parent.verticalCenter; name: modeTile.modelData.icon; size: 18; color: modeTile.current ? Theme.ext.accentColor : Theme.colors.onSurfaceVariant }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modeTile.modelData.label
                                    textFormat: Text.PlainText
                                    color: modeTile.current ? Theme.ext.accentColor : Theme.colors.onSurfaceVariant
                                    font.pixelSize: 14 * Theme.fontScale
                                    font.weight: Font.DemiBold
                                }
                            }
                            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                            PressHandler { onTapped: page.editor.setDarkMode(modelData.dark) } // qmllint disable unqualified
                        }
                    }
                }
            }

            EditorSection {
                width: parent.width
                shown: form.visible
                order: 1
                title: "Фон приложения"
                icon: "wallpaper"
                Item {
                    objectName: "maskToggle"
                    width: parent.width
                    height: 52
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: "Маска цвета фона"
                    Accessible.checked: page.editor.mask
                    Accessible.onPressAction: page.editor.mask = !page.editor.mask
                    Accessible.onToggleAction: page.editor.mask = !page.editor.mask
                    activeFocusOnTab: true
                    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) page.editor.mask = !page.editor.mask }
                    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) page.editor.mask = !page.editor.mask }
                    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) page.editor.mask = !page.editor.mask }
                    FocusMark { controlRadius: 12 }
                    Icon { id: layers; anchors.verticalCenter: parent.verticalCenter; name: "layers"; size: 20; color: Theme.colors.onSurfaceVariant }
                    Column {
                        anchors.left: layers.right
                        anchors.leftMargin: 12
                        anchors.right: maskSwitch.left
                        anchors.verticalCenter: parent.verticalCenter
                        Text { text: "Маска цвета фона"; textFormat: Text.PlainText; color: Theme.colors.onSurface; font.pixelSize: 14 * Theme.fontScale }
                        Text { width: parent.width; elide: Text.ElideRight; text: "Применять выбранный цвет к фону"; textFormat: Text.PlainText; color: Theme.colors.onSurfaceVariant; font.pixelSize: 12 * Theme.fontScale }
                    }
                    PyloSwitch {
                        id: maskSwitch
                        objectName: "maskSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: page.editor.mask
                        onToggled: page.editor.mask = checked
                        Accessible.name: "Маска цвета фона"
                    }
                }
                Repeater {
                    // The list reaches JavaScript as an array; Qt 6.4's qmllint knows none of an array's methods on it.
                    model: page.editor.colorRows.slice(0, 1) // qmllint disable type
                    delegate: ThemeColorRow {
                        required property var modelData
                        slot: modelData
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        onChosen: page.pickColor(modelData) // qmllint disable unqualified
                    }
                }
                Item {
                    objectName: "backgroundImageField"
                    width: parent.width
                    height: 60
                    Rectangle {
                        id: thumb
                        anchors.verticalCenter: parent.verticalCenter
                        width: 48; height: 48; radius: 12
                        color: Theme.colors.surfaceContainerHighest
                        clip: true
                        NetworkImage {
                            anchors.fill: parent
                            visible: page.editor.backgroundImage.length > 0
                            source: page.editor.backgroundImage
                            fallbackIcon: "brokenImage"
                            description: "Фоновое изображение"
                        }
                        Icon { anchors.centerIn: parent; visible: page.editor.backgroundImage.length === 0; name: "image"; color: Theme.colors.onSurfaceVariant }
                    }
                    Column {
                        anchors.left: thumb.right
                        anchors.leftMargin: 12
                        anchors.right: imageActions.left
                        anchors.verticalCenter: parent.verticalCenter
                        Text { text: "Фоновое изображение"; textFormat: Text.PlainText; color: Theme.colors.onSurface; font.pixelSize: 14 * Theme.fontScale }
                        Text {
                            objectName: "imageState"
                            width: parent.width
                            elide: Text.ElideRight
                            text: page.editor.backgroundImage.length > 0 ? "Изображение выбрано" : "Необязательно — URL или загрузка"
                            textFormat: Text.PlainText
                            color: Theme.colors.onSurfaceVariant
                            font.pixelSize: 12 * Theme.fontScale
                        }
                    }
                    Row {
                        id: imageActions
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        ThemeIconAction {
                            objectName: "removeImage"
                            visible: page.editor.backgroundImage.length > 0
                            icon: "close"
                            label: "Убрать"
                            onActivated: page.editor.clearImage()
                        }
                        Spinner {
                            objectName: "uploadProgress"
                            visible: page.editor.uploading
                            width: 36; height: 36
                        }
                        ThemeIconAction {
                            objectName: "uploadImage"
                            visible: !page.editor.uploading
                            icon: "upload"
                            label: "Загрузить"
                            onActivated: page.imagePicker.open()
                        }
                    }
                }
            }

            EditorSection {
                width: parent.width
                shown: form.visible
                order: 2
                title: "Цвета интерфейса"
                icon: "palette"
                Repeater {
                    // The list reaches JavaScript as an array; Qt 6.4's qmllint knows none of an array's methods on it.
                    model: page.editor.colorRows.slice(1, 7) // qmllint disable type
                    delegate: ThemeColorRow {
                        required property var modelData
                        slot: modelData
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        onChosen: page.pickColor(modelData) // qmllint disable unqualified
                    }
                }
            }

            EditorSection {
                width: parent.width
                shown: form.visible
                order: 3
                title: "Цвета типов занятий"
                icon: "school"
                Repeater {
                    // The list reaches JavaScript as an array; Qt 6.4's qmllint knows none of an array's methods on it.
                    model: page.editor.colorRows.slice(7) // qmllint disable type
                    delegate: ThemeColorRow {
                        required property var modelData
                        slot: modelData
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        onChosen: page.pickColor(modelData) // qmllint disable unqualified
                    }
                }
            }

            PyloButton {
                objectName: "saveBottom"
                width: parent.width
                icon: "check"
                text: page.isEdit ? "Сохранить изменения" : "Создать тему"
                isLoading: page.editor.saving
                onPressed: {
                    Haptics.lightImpact()
                    page.editor.save()
                }
            }
        }
    }

    ColorPickerDialog {
        id: picker
        objectName: "colorPickerDialog"
        property string slotKey
        onPicked: (value) => page.editor.setColor(picker.slotKey, value)
    }
}
