import QtQuick
import Pylo.Hub

// Creates a custom theme, or edits the one of themeId.
PagePlaceholder {
    objectName: "themeEditorPage"
    required property CustomThemesCubit customThemesCubit
    // Whether themeId names a theme to edit; without it a new theme is made.
    required property bool isEdit
    required property int themeId
    title: isEdit ? "Редактор темы" : "Новая тема"
}
