import QtQuick
import Pylo.Hub

// The narrow page's choice between one day and the whole week: a round button that opens the
// choice's popup.
Item {
    id: root

    property int mode: SchedulePageModel.Day

    signal modeChosen(int mode)

    function openMenu() {
        popup.make()
        if (popup.item)
            // The popup comes out of a DeferredView; naming its type here would load it (and the controls) with this view.
            popup.item.open() // qmllint disable type
    }

    objectName: "scheduleModeMenu"
    implicitWidth: 48
    implicitHeight: 48

    Pressable {
        objectName: "scheduleModeButton"
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        color: pressed ? Theme.withOpacity(Theme.colors.primary, 0.12) : "transparent"
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: "Режим отображения"
        onActivated: root.openMenu()
        Icon { anchors.centerIn: parent; name: "menu"; size: 22; color: Theme.colors.onSurface }
    }

    // Made at the first opening: a popup is the style's control, whose module the page's first
    // frame does without.
    DeferredView {
        id: popup
        objectName: "scheduleModePopupHolder"
        anchors.fill: parent
        view: "qml/schedule/ScheduleModePopup.qml"
        properties: ({ owner: root })
    }
}
