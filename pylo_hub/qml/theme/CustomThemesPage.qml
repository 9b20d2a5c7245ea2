import QtQuick
import Pylo.Hub

// The user's own custom themes.
PagePlaceholder {
    objectName: "customThemesPage"
    required property CustomThemesCubit customThemesCubit
    title: "Мои темы"
}
