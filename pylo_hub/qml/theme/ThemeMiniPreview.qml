import QtQuick
import QtQuick.Shapes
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
    Accessible.role: Accessible.Graphic
    Accessible.name: "Предпросмотр темы"

    // The accent band across the top, fading from the accent to 82 % of it over its whole
    // height, its upper corners the frame's own so that nothing of it stands outside the frame.
    Shape {
        id: band
        objectName: "miniPreviewBand"
        width: parent.width
        height: 0.26 * mini.previewHeight
        readonly property real r: Math.min(mini.radius, band.height, band.width / 2)
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: 0; y2: band.height
                GradientStop { position: 0; color: mini.preview.accent }
                GradientStop { position: 1; color: Theme.withOpacity(mini.preview.accent, 0.82) }
            }
            startX: 0
            startY: band.r
            PathArc { x: band.r; y: 0; radiusX: band.r; radiusY: band.r }
            PathLine { x: band.width - band.r; y: 0 }
            PathArc { x: band.width; y: band.r; radiusX: band.r; radiusY: band.r }
            PathLine { x: band.width; y: band.height }
            PathLine { x: 0; y: band.height }
            PathLine { x: 0; y: band.r }
        }
    }
    // The frame's hairline lies over the band.
    Rectangle {
        anchors.fill: parent
        z: 1
        radius: mini.radius
        color: "transparent"
        border.width: 1
        border.color: mini.preview.frameBorder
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
