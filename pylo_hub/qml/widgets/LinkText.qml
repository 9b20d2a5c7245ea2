import QtQuick
import Pylo.Hub

// A text link: primary colour, underlined, the pointer cursor; Tab reaches it and Return or
// Space opens it.
Text {
    id: link

    signal activated()

    color: Theme.colors.primary
    font.pixelSize: 12 * Theme.fontScale
    font.underline: true
    textFormat: Text.PlainText
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.ignored: !link.visible
    Accessible.onPressAction: link.activate()
    activeFocusOnTab: true
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) link.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) link.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) link.activate() }

    function activate() {
        if (link.visible && link.enabled)
            link.activated()
    }

    PressHandler {
        onTapped: link.activate()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        controlRadius: 2
    }
}
