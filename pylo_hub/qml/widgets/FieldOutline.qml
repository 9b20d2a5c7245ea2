import QtQuick
import QtQuick.Shapes

// The outline of OutlinedTextField: a rounded box of `lineWidth` in `color`, open at the top edge
// from `gapStart` for `gap` (the floated label's place), drawn inside its own bounds.
Shape {
    id: outlineShape

    property real radius: 12
    property color color: "transparent"
    property real lineWidth: 1
    property real gapStart: 12
    property real gap: 0

    antialiasing: true
    Accessible.ignored: true

    ShapePath {
        id: outline
        readonly property real i: outlineShape.lineWidth / 2
        readonly property real r: Math.min(outlineShape.radius, outlineShape.height / 2)
        readonly property real w: outlineShape.width - i
        readonly property real h: outlineShape.height - i
        strokeColor: outlineShape.color
        strokeWidth: outlineShape.lineWidth
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        startX: outlineShape.gapStart + outlineShape.gap
        startY: i
        PathLine { x: outline.w - outline.r; y: outline.i }
        PathArc { x: outline.w; y: outline.i + outline.r; radiusX: outline.r; radiusY: outline.r }
        PathLine { x: outline.w; y: outline.h - outline.r }
        PathArc { x: outline.w - outline.r; y: outline.h; radiusX: outline.r; radiusY: outline.r }
        PathLine { x: outline.i + outline.r; y: outline.h }
        PathArc { x: outline.i; y: outline.h - outline.r; radiusX: outline.r; radiusY: outline.r }
        PathLine { x: outline.i; y: outline.i + outline.r }
        PathArc { x: outline.i + outline.r; y: outline.i; radiusX: outline.r; radiusY: outline.r }
        PathLine { x: outlineShape.gapStart; y: outline.i }
    }
}
