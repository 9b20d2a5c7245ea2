import QtQuick
import Pylo.Hub

// Says that the timetable comes from the saved copy, or that the connection has just come
// back; offline wins when both are set. It takes no space while neither is.
Item {
    id: root

    property bool offline: false
    property bool restored: false

    readonly property bool shown: root.offline || root.restored
    readonly property bool restoredLook: root.restored && !root.offline
    readonly property string text: root.restoredLook ? "Подключение восстановлено • Расписание обновлено"
                                                     : "Автономный режим • Отображаются сохранённые данные"

    objectName: "offlineBanner"
    clip: true
    implicitHeight: root.shown ? pill.height + 8 : 0
    opacity: root.shown ? 1 : 0
    Behavior on implicitHeight { NumberAnimation { duration: 300; easing.type: root.shown ? Easing.OutCubic : Easing.InCubic } }
    Behavior on opacity { NumberAnimation { duration: 300; easing.type: root.shown ? Easing.OutCubic : Easing.InCubic } }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.shown ? root.text : ""

    Rectangle {
        id: pill
        x: 16
        y: 4
        width: parent.width - 32
        height: line.height + 16
        radius: 16
        border.width: 1
        color: root.restoredLook ? Theme.withOpacity("#FF388E3C", 0.15) : Theme.withOpacity(Theme.colors.errorContainer, 0.25)
        border.color: root.restoredLook ? Theme.withOpacity("#FF4CAF50", 0.4) : Theme.withOpacity(Theme.colors.error, 0.3)
        Behavior on color { ColorAnimation { duration: 300 } }
        Behavior on border.color { ColorAnimation { duration: 300 } }

        Row {
            id: line
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.restoredLook ? "wifi" : "wifiOff"
                size: 16
                color: root.restoredLook ? "#FF43A047" : Theme.colors.error
            }
            Text {
                objectName: "offlineBannerText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, pill.width - 28 - 24)
                text: root.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.colors.onSurface
                font.pixelSize: 12 * Theme.fontScale
                font.weight: Font.DemiBold
            }
        }
    }
}
