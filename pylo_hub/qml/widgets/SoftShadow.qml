import QtQuick

// A drop shadow behind a rounded box, built from layered translucent boxes (no shader needed):
// the layers spread over the blur radius and together reach the shadow colour's opacity.
Item {
    id: shadow

    property color color: "transparent"
    property real radius: 0
    property real blurRadius: 10
    property real offsetX: 0
    property real offsetY: 0
    property real spreadRadius: 0
    readonly property int layers: 6

    Repeater {
        model: shadow.layers
        delegate: Rectangle {
            required property int index
            readonly property real grow: shadow.spreadRadius + shadow.blurRadius * (shadow.layers - index) / shadow.layers / 2
            x: shadow.offsetX - grow
            y: shadow.offsetY - grow
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + grow
            antialiasing: true
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a * 1.6 / shadow.layers)
        }
    }
}
