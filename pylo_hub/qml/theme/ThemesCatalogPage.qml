import QtQuick
import Pylo.Hub

// Themes that other users shared, to browse and install.
PagePlaceholder {
    objectName: "themesCatalogPage"
    required property ThemesCatalogCubit themesCatalogCubit
    title: "Каталог тем"
}
