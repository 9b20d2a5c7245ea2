import QtQuick

// The inside of a card frame painted again in the frame's own colour, as two square bands that
// stay clear of the rounded corners and the border, so the picture does not change. A frame drawn
// in software then knows what these bands hide (the frame's own fill, the layers of the card's
// shadow) and skips painting it: a week step repaints every card of the grid, and the hidden
// layers were most of that work. A translucent frame gets no bands (they would darken it).
Item {
    id: core

    required property Rectangle frame

    readonly property real inset: Math.ceil(core.frame.border.width)
    readonly property bool opaque: core.frame.color.a >= 1

    anchors.fill: parent
    visible: core.opaque

    Rectangle {
        x: core.inset
        y: core.frame.radius
        width: Math.max(0, core.width - 2 * core.inset)
        height: Math.max(0, core.height - 2 * core.frame.radius)
        color: core.frame.color
    }
    Rectangle {
        x: core.frame.radius
        y: core.inset
        width: Math.max(0, core.width - 2 * core.frame.radius)
        height: Math.max(0, core.height - 2 * core.inset)
        color: core.frame.color
    }
}
