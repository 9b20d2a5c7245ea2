import QtQuick
import Pylo.Hub

// A drop shadow behind a rounded box, built from layered translucent boxes (no shader needed):
// the layers spread over the blur radius and together reach the shadow colour's opacity.
// Set `hollow` when the box over it is opaque: only what lies around the box is drawn then.
// Each layer becomes a ring from its outer edge to a little inside the box's edge, and for a
// box of at least the patch's size the six rings come as two pictures of them, painted once
// per look and stretched along the straight runs (two items and two nodes instead of seven
// and six: a grid of cards is walked by the software renderer on every frame and repainted
// whole by a week step). What shows around the box stays the same.
Item {
    id: shadow

    property color color: "transparent"
    property real radius: 0
    property real blurRadius: 10
    property real offsetX: 0
    property real offsetY: 0
    property real spreadRadius: 0
    property bool hollow: false
    readonly property int layers: 6
    // How far each ring reaches under the box beyond the layer's own offset and growth: past
    // the box's antialiased edge and a border of up to two pixels.
    readonly property int underlap: 3

    readonly property softShadowPatch patch: SoftShadowPatches.patch(shadow.radius, shadow.blurRadius,
                                                                     shadow.spreadRadius, shadow.offsetX,
                                                                     shadow.offsetY, shadow.color)
    readonly property bool patched: shadow.hollow && shadow.patch.valid && shadow.width >= shadow.patch.minimumWidth
                                    && shadow.height >= shadow.patch.minimumHeight

    Repeater {
        // Draws nothing itself (its views are its parent's children): hidden, it is one node
        // less for the software renderer to walk on every frame.
        visible: false
        model: shadow.layers
        delegate: Rectangle {
            required property int index
            readonly property real grow: shadow.spreadRadius + shadow.blurRadius * (shadow.layers - index) / shadow.layers / 2
            readonly property color tone: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                                                  shadow.color.a * 1.6 / shadow.layers)
            visible: !shadow.patched
            x: shadow.offsetX - grow
            y: shadow.offsetY - grow
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + grow
            antialiasing: true
            color: shadow.hollow ? "transparent" : tone
            border.color: tone
            border.width: shadow.hollow
                          ? Math.ceil(grow + Math.max(Math.abs(shadow.offsetX), Math.abs(shadow.offsetY)) + shadow.underlap)
                          : 0
        }
    }

    // The corners and the sides.
    BorderImage {
        id: sides
        visible: shadow.patched
        x: shadow.patch.x
        y: shadow.patch.y
        width: shadow.width + shadow.patch.extraWidth
        height: shadow.height + shadow.patch.extraHeight
        source: shadow.patched ? shadow.patch.sides : ""
        border.left: shadow.patch.borderLeft
        border.right: shadow.patch.borderRight
        border.top: shadow.patch.borderTop
        border.bottom: shadow.patch.borderBottom
        smooth: false
        Accessible.ignored: true
    }
    // The runs along the top and the bottom, between the corners.
    BorderImage {
        visible: shadow.patched
        x: sides.x + shadow.patch.borderLeft
        y: sides.y
        width: sides.width - shadow.patch.borderLeft - shadow.patch.borderRight
        height: sides.height
        source: shadow.patched ? shadow.patch.runs : ""
        border.left: 0
        border.right: 0
        border.top: shadow.patch.runsTop
        border.bottom: shadow.patch.runsBottom
        smooth: false
        Accessible.ignored: true
    }
}
