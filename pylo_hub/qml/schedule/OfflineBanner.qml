import QtQuick
import Pylo.Hub

// Says that the timetable comes from the saved copy, or that the connection has just come
// back; offline wins when both are set. It takes no space while neither is.
//
// Each look is a pill of its own that fades and grows in, or fades and shrinks out, over 300 ms:
// a pill on its way out keeps its own icon, colours and text to the end, and a change of look
// runs both at once.
Item {
    id: root

    property bool offline: false
    property bool restored: false

    readonly property bool shown: root.offline || root.restored
    readonly property bool restoredLook: root.restored && !root.offline
    readonly property string text: root.restoredLook ? restoredPill.text : offlinePill.text

    objectName: "offlineBanner"
    clip: true
    implicitHeight: Math.max(offlinePill.height, restoredPill.height)
    visible: implicitHeight > 0
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.shown ? root.text : ""

    component Look: Item {
        id: look

        // Whether this look is the one to show.
        property bool present: false
        property string text
        property string iconName
        property color iconColor
        property color fill
        property color borderColor

        // 0 (gone) to 1 (in full): the look's opacity and the share of its height it takes.
        // Set once at the start and then only by the animation, so a change always runs it.
        property real presence: 0
        Component.onCompleted: {
            grow.stop()
            look.presence = look.present ? 1 : 0
        }

        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
        width: root.width // qmllint disable unqualified
        height: (pill.height + 8) * look.presence
        opacity: look.presence
        visible: look.presence > 0
        clip: true

        onPresentChanged: {
            grow.stop()
            grow.easing.type = look.present ? Easing.OutCubic : Easing.InCubic
            grow.to = look.present ? 1 : 0
            grow.start()
        }
        NumberAnimation { id: grow; target: look; property: "presence"; duration: 300 }

        Rectangle {
            id: pill
            x: 16
            // Grows and shrinks about its middle.
            y: 4 - (pill.height + 8) * (1 - look.presence) / 2
            width: parent.width - 32
            height: line.height + 16
            radius: 16
            border.width: 1
            color: look.fill
            border.color: look.borderColor
            Behavior on color { ColorAnimation { duration: 300 } }
            Behavior on border.color { ColorAnimation { duration: 300 } }

            Row {
                id: line
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: look.iconName
                    size: 16
                    color: look.iconColor
                }
                Text {
                    objectName: "offlineBannerText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, pill.width - 28 - 24)
                    text: look.text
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

    Look {
        id: offlinePill
        objectName: "offlineBannerOffline"
        present: root.shown && !root.restoredLook
        text: "Автономный режим • Отображаются сохранённые данные"
        iconName: "wifiOff"
        iconColor: Theme.colors.error
        fill: Theme.withOpacity(Theme.colors.errorContainer, 0.25)
        borderColor: Theme.withOpacity(Theme.colors.error, 0.3)
    }
    Look {
        id: restoredPill
        objectName: "offlineBannerRestored"
        present: root.shown && root.restoredLook
        text: "Подключение восстановлено • Расписание обновлено"
        iconName: "wifi"
        iconColor: "#FF43A047"
        fill: Theme.withOpacity("#FF388E3C", 0.15)
        borderColor: Theme.withOpacity("#FF4CAF50", 0.4)
    }
}
