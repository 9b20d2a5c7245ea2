import QtQuick
import Pylo.Hub

// The look: colour scheme, mode, font scale and the interface switches.
PagePlaceholder {
    objectName: "appearancePage"
    required property ThemeBloc themeBloc
    title: "Оформление"
}
