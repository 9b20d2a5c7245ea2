import QtQuick
import Pylo.Hub

// The add-on store: the catalogue and the user's installed add-ons.
PagePlaceholder {
    objectName: "storePage"
    required property StoreBloc storeBloc
    title: "Расширения"
}
