import QtQuick
import Pylo.Hub

// A node of the timeline's rail: larger, filled, glowing and pulsing while its row runs.
Rectangle {
    id: node

    property bool current: false
    property bool past: false

    width: current ? 18 : 14
    height: width
    radius: width / 2
    color: current ? Theme.colors.primary : past ? Theme.colors.surfaceContainerHighest : Theme.colors.surface
    border.width: current ? 4 : 2
    border.color: past ? Theme.colors.outlineVariant : Theme.colors.primary
    Accessible.ignored: true

    // The running node's glow: the primary colour spread around it and blurred, under the node,
    // pulsing with it.
    SoftShadow {
        objectName: "timelineNodeGlow"
        readonly property var token: Theme.primaryGlow(Theme.colors.primary, 10, 0.5, 0, 0, 3)
        visible: node.current
        anchors.fill: parent
        z: -1
        radius: node.radius
        color: token.color
        blurRadius: token.blurRadius
        spreadRadius: token.spreadRadius
        offsetX: token.offsetX
        offsetY: token.offsetY
        hollow: node.color.a >= 1
    }

    SequentialAnimation on scale {
        running: node.current
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 1.15; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.15; to: 1.0; duration: 1000; easing.type: Easing.InOutQuad }
    }
    onCurrentChanged: if (!current) scale = 1.0
}
