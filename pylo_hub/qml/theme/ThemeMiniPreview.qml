import QtQuick
import Pylo.Hub

// A miniature of the application drawn in a theme's colours, as wide as its place.
Rectangle {
    id: mini

    required property manifestPreview preview
    property real previewHeight: 92

    implicitHeight: previewHeight
    height: previewHeight
    radius: 20
    color: mini.preview.frame
    border.width: 1
    border.color: mini.preview.frameBorder
    clip: true
    Accessible.role: Accessible.Graphic
    Accessible.name: "Предпросмотр темы"

    Rectangle {
        id: band
        width: parent.width
        height: 0.26 * mini.previewHeight
        radius: mini.radius
        gradient: Gradient {
            GradientStop { position: 0; color: mini.preview.accent }
            GradientStop { position: 1; color: Theme.withOpacity(mini.preview.accent, 0.82) }
        }
        // Only the top corners are rounded: the band's lower edge runs straight.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Math.min(parent.height, mini.radius)
            color: Theme.withOpacity(mini.preview.accent, 0.82)
        }
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10

        Row {
            id: barLine
            width: parent.width
            spacing: 6
            Rectangle { width: 10; height: 10; radius: 3; color: Qt.rgba(1, 1, 1, 0.9) }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: barLine.width - 16
                height: 6
                radius: 3
                color: Qt.rgba(1, 1, 1, 0.85)
            }
        }
        Row {
            anchors.top: barLine.bottom
            anchors.topMargin: 10
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 8
            ThemeMiniCard {
                width: (parent.width - 8) / 2
                height: parent.height
                background: mini.preview.box1
                typeColor: mini.preview.lecture
                textColor: mini.preview.text
                secondaryColor: mini.preview.caption
            }
            ThemeMiniCard {
                width: (parent.width - 8) / 2
                height: parent.height
                background: mini.preview.box2
                typeColor: mini.preview.practice
                textColor: mini.preview.text
                secondaryColor: mini.preview.caption
            }
        }
    }
}
