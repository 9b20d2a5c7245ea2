import QtQuick
import Pylo.Hub

// A rounded card holding rows one under another.
Rectangle {
    id: card

    default property alias rows: column.data
    property real padding: 4

    width: parent ? parent.width : 320
    height: column.implicitHeight + 2 * card.padding
    radius: 20
    color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
    border.width: 1
    border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.3)

    Column {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
    }
}
