import QtQuick
import QtQuick.Shapes

// A rounded box filled with a two-colour gradient from its top-left corner to its bottom-right
// one, which a Rectangle's gradient (vertical or horizontal only) cannot draw. Children sit on it.
//   DiagonalGradientBox { width: 40; height: 40; radius: 12; from: accent; to: Theme.withOpacity(accent, 0.7) }
Shape {
    id: box

    property real radius: 0
    property color from: "transparent"
    property color to: "transparent"
    readonly property real r: Math.min(box.radius, box.width / 2, box.height / 2)

    Accessible.ignored: true

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: box.width
            y2: box.height
            GradientStop { position: 0; color: box.from }
            GradientStop { position: 1; color: box.to }
        }
        startX: box.r
        startY: 0
        PathLine { x: box.width - box.r; y: 0 }
        PathArc { x: box.width; y: box.r; radiusX: box.r; radiusY: box.r }
        PathLine { x: box.width; y: box.height - box.r }
        PathArc { x: box.width - box.r; y: box.height; radiusX: box.r; radiusY: box.r }
        PathLine { x: box.r; y: box.height }
        PathArc { x: 0; y: box.height - box.r; radiusX: box.r; radiusY: box.r }
        PathLine { x: 0; y: box.r }
        PathArc { x: box.r; y: 0; radiusX: box.r; radiusY: box.r }
    }
}
