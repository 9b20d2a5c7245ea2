import QtQuick
import Pylo.Hub

// A text link: primary colour, underlined, the pointer cursor.
Text {
    id: link

    signal activated()

    color: Theme.colors.primary
    font.pixelSize: 12 * Theme.fontScale
    font.underline: true
    textFormat: Text.PlainText
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: link.activated()

    TapHandler {
        onTapped: link.activated()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
