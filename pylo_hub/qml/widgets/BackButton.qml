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
    Accessible.ignored: !button.visible
    Accessible.onPressAction: button.activate()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) button.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) button.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) button.activate() }

    function activate() {
        if (button.visible && button.enabled)
            button.activated()
    }

    Icon {
        anchors.centerIn: parent
        name: "arrowBack"
        color: button.color
    }
    PressHandler {
        onTapped: button.activate()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        controlRadius: button.width / 2
    }
}
