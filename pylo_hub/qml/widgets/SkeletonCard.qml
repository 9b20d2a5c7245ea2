import QtQuick
import Pylo.Hub

// The frame of a skeleton card: 20 padding, radius 24, a thin border and the card shadow.
Item {
    id: card

    default property alias content: body.data
    property color fill: Theme.colors.surfaceContainerLow

    implicitHeight: body.childrenRect.height + 40

    SoftShadow {
        anchors.fill: parent
        color: Theme.cardShadow.color
        offsetX: Theme.cardShadow.offsetX
        offsetY: Theme.cardShadow.offsetY
        blurRadius: Theme.cardShadow.blurRadius
        radius: 24
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: card.fill
        border.width: 1
        border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.margins: 20
    }
}
