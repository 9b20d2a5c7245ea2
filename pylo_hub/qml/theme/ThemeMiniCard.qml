import QtQuick
import Pylo.Hub

// One lesson card of a theme's miniature.
Rectangle {
    id: card

    property color background
    property color typeColor
    property color textColor
    property color secondaryColor

    color: card.background
    radius: 10
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.04)
    clip: true

    Column {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 0
        Row {
            width: parent.width
            spacing: 5
            Rectangle { width: 8; height: 8; radius: 2; color: card.typeColor }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 13
                height: 4
                radius: 2
                color: Theme.withOpacity(card.textColor, 0.7)
            }
        }
        Item { width: 1; height: 6 }
        Rectangle { width: parent.width; height: 3; radius: 2; color: Theme.withOpacity(card.secondaryColor, 0.5) }
        Item { width: 1; height: 3 }
        Rectangle { width: 28; height: 3; radius: 2; color: Theme.withOpacity(card.secondaryColor, 0.35) }
    }
}
