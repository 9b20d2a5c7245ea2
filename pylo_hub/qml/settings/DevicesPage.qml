import QtQuick
import Pylo.Hub

// The signed-in user's active sessions on this and other devices.
PagePlaceholder {
    objectName: "devicesPage"
    required property SettingsBloc settingsBloc
    required property AuthBloc authBloc
    title: "Устройства"
}
