import QtQuick
import Pylo.Hub

// A theme's accent and lesson-type colours as squares, wrapping onto further lines.
Flow {
    id: row

    required property manifestPreview preview
    property real swatchSize: 16
    property real gap: 6

    spacing: row.gap
    Accessible.role: Accessible.Graphic
    Accessible.name: "Цвета темы"

    Repeater {
        model: row.preview.swatches
        delegate: Rectangle {
            required property color modelData
            required property int index
            objectName: "swatch_" + index
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            width: row.swatchSize // qmllint disable unqualified
            height: row.swatchSize // qmllint disable unqualified
            radius: 0.3 * row.swatchSize // qmllint disable unqualified
            color: modelData
            border.width: 0.5
            border.color: Theme.withOpacity(Theme.colors.outline, 0.25)
        }
    }
}
