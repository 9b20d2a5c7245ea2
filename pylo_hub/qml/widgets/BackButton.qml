import QtQuick
import Pylo.Hub

// The arrow at the top left of a page pushed over the frame: leaves the page.
Item {
    id: button

    signal activated()
    property color color: Theme.colors.onSurface

    width: 48
    height: 48
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Назад"
    Accessible.onPressAction: button.activated()
    Keys.onReturnPressed: button.activated()
    Keys.onSpacePressed: button.activated()

    Icon {
        anchors.centerIn: parent
        name: "arrowBack"
        color: button.color
    }
    TapHandler {
        onTapped: button.activated()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
