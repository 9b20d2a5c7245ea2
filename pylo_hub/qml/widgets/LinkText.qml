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

    // On an item of its own: a handler right on a Text loses its press to a Flickable around
    // it (the page's), where one on a plain item keeps it.
    Item {
        anchors.fill: parent
        PressHandler { onTapped: link.activate() }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        controlRadius: 2
    }
}
