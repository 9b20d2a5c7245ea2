import QtQuick
import Pylo.Hub

// The administrator's panel.
PagePlaceholder {
    objectName: "adminPage"
    required property AdminBloc adminBloc
    title: "Панель администратора"
}
