import QtQuick
import QtQuick.Shapes
import Pylo.Hub

// A skeleton box whose bright band sweeps from left to right once every 1.5 s, slightly slanted.
Shape {
    id: shimmer

    property real radius: 4
    // 0 to 1, restarting for as long as the box is shown (the animation below is its only writer).
    property real t

    readonly property color baseColor: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
    readonly property color highlightColor: Theme.colors.surface

    implicitWidth: 100
    implicitHeight: 14
    Accessible.ignored: true

    NumberAnimation on t {
        from: 0
        to: 1
        duration: 1500
        loops: Animation.Infinite
        running: shimmer.visible
    }

    // From relative coordinates (-1 the left or top edge, 1 the right or bottom one) to pixels.
    function px(relative, extent) { return (relative + 1) / 2 * extent }

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: shimmer.px(3 * shimmer.t - 1.5, shimmer.width)
            y1: shimmer.px(-0.2, shimmer.height)
            x2: shimmer.px(3 * shimmer.t + 0.5, shimmer.width)
            y2: shimmer.px(0.2, shimmer.height)
            GradientStop { position: 0.25; color: shimmer.baseColor }
            GradientStop { position: 0.5; color: shimmer.highlightColor }
            GradientStop { position: 0.75; color: shimmer.baseColor }
        }
        startX: shimmer.radius
        startY: 0
        PathLine { x: shimmer.width - shimmer.radius; y: 0 }
        PathArc { x: shimmer.width; y: shimmer.radius; radiusX: shimmer.radius; radiusY: shimmer.radius }
        PathLine { x: shimmer.width; y: shimmer.height - shimmer.radius }
        PathArc { x: shimmer.width - shimmer.radius; y: shimmer.height; radiusX: shimmer.radius; radiusY: shimmer.radius }
        PathLine { x: shimmer.radius; y: shimmer.height }
        PathArc { x: 0; y: shimmer.height - shimmer.radius; radiusX: shimmer.radius; radiusY: shimmer.radius }
        PathLine { x: 0; y: shimmer.radius }
        PathArc { x: shimmer.radius; y: 0; radiusX: shimmer.radius; radiusY: shimmer.radius }
    }
}
