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

    Rectangle {
        visible: node.current
        anchors.centerIn: parent
        width: parent.width + 10
        height: width
        radius: width / 2
        z: -1
        color: Theme.withOpacity(Theme.colors.primary, 0.25)
    }

    SequentialAnimation on scale {
        running: node.current
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 1.15; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.15; to: 1.0; duration: 1000; easing.type: Easing.InOutQuad }
    }
    onCurrentChanged: if (!current) scale = 1.0
}
