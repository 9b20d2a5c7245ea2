import QtQuick
import Pylo.Hub

// The notification preferences of this device.
PagePlaceholder {
    objectName: "notificationsSettingsPage"
    required property NotificationsSettingsCubit notificationsSettingsCubit
    title: "Уведомления"
}
