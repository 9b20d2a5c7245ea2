import QtQuick
import QtQuick.Controls.Basic
import Pylo.Hub

// The narrow page's choice between one day and the whole week; the chosen entry is drawn in the
// primary colour with a check mark.
Item {
    id: root

    property int mode: SchedulePageModel.Day

    signal modeChosen(int mode)

    objectName: "scheduleModeMenu"
    implicitWidth: 48
    implicitHeight: 48

    Rectangle {
        objectName: "scheduleModeButton"
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        color: tap.pressed ? Theme.withOpacity(Theme.colors.primary, 0.12) : "transparent"
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: "Режим отображения"
        Accessible.onPressAction: menu.open()
        Icon { anchors.centerIn: parent; name: "menu"; size: 22; color: Theme.colors.onSurface }
        TapHandler { id: tap; onTapped: menu.open() }
    }

    Menu {
        id: menu
        objectName: "scheduleModePopup"
        y: root.height
        x: root.width - width

        Repeater {
            model: [
                { value: SchedulePageModel.Day, label: "Один день", icon: "viewDay", name: "modeDay" },
                { value: SchedulePageModel.Week, label: "Неделя", icon: "viewWeek", name: "modeWeek" }
            ]
            delegate: MenuItem {
                id: entry
                required property var modelData
                readonly property bool current: entry.modelData.value === root.mode
                objectName: entry.modelData.name
                height: 48
                text: entry.modelData.label
                Accessible.name: entry.modelData.label
                contentItem: Row {
                    spacing: 12
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.modelData.icon
                        size: 20
                        color: entry.current ? Theme.colors.primary : Theme.colors.onSurface
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 110
                        text: entry.modelData.label
                        textFormat: Text.PlainText
                        color: entry.current ? Theme.colors.primary : Theme.colors.onSurface
                        font.pixelSize: 14 * Theme.fontScale
                        font.weight: entry.current ? Font.DemiBold : Font.Medium
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.current
                        name: "checkCircle"
                        size: 18
                        color: Theme.colors.primary
                    }
                }
                onTriggered: root.modeChosen(entry.modelData.value)
            }
        }
    }
}
