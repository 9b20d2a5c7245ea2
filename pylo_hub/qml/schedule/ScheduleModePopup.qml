import QtQuick
import QtQuick.Controls.Basic
import Pylo.Hub

// The mode menu's popup: one day or the whole week; the chosen entry is drawn in the primary
// colour with a check mark.
Menu {
    id: menu

    // The button it opens under; the popup's parent is the loader that covers that button.
    required property ScheduleModeMenu owner

    objectName: "scheduleModePopup"
    y: menu.owner.height
    x: menu.owner.width - width
    // Up and Down move between the entries, Return picks one, Escape closes; the keyboard then
    // goes back to the button.
    readonly property PopupFocus focusKeeper: PopupFocus { popup: menu }

    Repeater {
        model: [
            { value: SchedulePageModel.Day, label: "Один день", icon: "viewDay", name: "modeDay" },
            { value: SchedulePageModel.Week, label: "Неделя", icon: "viewWeek", name: "modeWeek" }
        ]
        delegate: MenuItem {
            id: entry
            required property var modelData
            readonly property bool current: entry.modelData.value === menu.owner.mode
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
            onTriggered: menu.owner.modeChosen(entry.modelData.value)
        }
    }
}
