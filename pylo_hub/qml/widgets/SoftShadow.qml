import QtQuick

// A drop shadow behind a rounded box, built from layered translucent boxes (no shader needed):
// the layers spread over the blur radius and together reach the shadow colour's opacity.
// Set `hollow` when the box over it is opaque: each layer is then drawn as a ring from its
// outer edge to a little inside the box's edge, so what shows around the box is the same and
// the software renderer blends a fraction of the pixels (a grid of cards repaints them all).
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

    Repeater {
        model: shadow.layers
        delegate: Rectangle {
            required property int index
            readonly property real grow: shadow.spreadRadius + shadow.blurRadius * (shadow.layers - index) / shadow.layers / 2
            readonly property color tone: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                                                  shadow.color.a * 1.6 / shadow.layers)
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
}
