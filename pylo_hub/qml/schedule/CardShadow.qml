import QtQuick
import Pylo.Hub

// The theme's card shadow under a schedule card: one small picture of the shadow widget's
// translucent layers, made once per look and stretched to the card. Drawn in software, six
// full-size rounded boxes per card were half the cost of a frame that repaints the grid.
BorderImage {
    id: root

    // The card's frame: the shadow falls from its box and takes its corner radius.
    required property Rectangle frame

    readonly property var token: Theme.cardShadow
    // How far the layers reach beyond the frame: half the blur, the spread and the offset.
    readonly property int margin: Math.ceil(Math.max(0, root.token.spreadRadius) + root.token.blurRadius / 2
                                            + Math.max(Math.abs(root.token.offsetX), Math.abs(root.token.offsetY))) + 1
    // The corners and the offset stay inside the borders, so the stretched middle row and
    // column cross every layer where it runs straight.
    readonly property int edge: root.margin + Math.ceil(root.frame.radius)
                                + Math.ceil(Math.abs(root.token.offsetX) + Math.abs(root.token.offsetY)) + 1

    function hex(v) {
        const s = Math.round(v * 255).toString(16)
        return s.length < 2 ? "0" + s : s
    }

    x: root.frame.x - root.margin
    y: root.frame.y - root.margin
    width: root.frame.width + 2 * root.margin
    height: root.frame.height + 2 * root.margin
    source: "image://cardshadow/" + [root.margin, root.edge, root.frame.radius, root.token.blurRadius,
                                     root.token.spreadRadius, root.token.offsetX, root.token.offsetY,
                                     hex(root.token.color.a) + hex(root.token.color.r) + hex(root.token.color.g)
                                     + hex(root.token.color.b)].join("/")
    border.left: root.edge
    border.right: root.edge
    border.top: root.edge
    border.bottom: root.edge
    Accessible.ignored: true
}
