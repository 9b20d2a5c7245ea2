import QtQuick
import Pylo.Hub

// The news feed of the second tab; it reads the news holder of the main-tab frame.
PagePlaceholder {
    objectName: "newsListPage"
    property NewsBloc newsBloc: null
    title: "Новости"
}
