import QtQuick
import Pylo.Hub

// The add-on author's cabinet of manifests and files.
PagePlaceholder {
    objectName: "devModePage"
    required property DevModeBloc devModeBloc
    title: "Кабинет разработчика"
}
