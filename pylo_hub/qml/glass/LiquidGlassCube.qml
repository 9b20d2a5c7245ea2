import QtQuick
import Pylo.Hub

// A glass card that the user drags anywhere, partly or wholly out of view too: each drag moves
// it by exactly the pointer's movement.
Item {
    id: cube

    required property GlassShaderState shaderState
    property url backgroundImage
    property string themeMode: "system"
    property real size: 200
    property point initialPosition: Qt.point(60, 160)
    default property alias content: glass.content

    function rebuild() {
        glass.rebuild()
    }

    x: initialPosition.x
    y: initialPosition.y
    width: size
    height: size
    onXChanged: glass.rebuild()
    onYChanged: glass.rebuild()

    // ShadowTokens.floating: black at 15 %, 10 down, blur 20.
    SoftShadow {
        anchors.fill: parent
        radius: 20
        offsetY: 10
        blurRadius: 20
        color: Qt.rgba(0, 0, 0, 0.15)
    }

    LiquidGlassContainer {
        id: glass
        anchors.fill: parent
        shaderState: cube.shaderState
        backgroundImage: cube.backgroundImage
        themeMode: cube.themeMode
        borderRadius: 20
        borderWidth: 1.5
        borderColor: Qt.rgba(1, 1, 1, 0.25)
    }

    DragHandler {
        objectName: "cubeDrag"
        target: cube
        // Not bounded: the card may leave the window.
        // Number.MAX_VALUE is JavaScript's own; Qt 6.4's qmllint reads Number as a function.
        xAxis.minimum: -Number.MAX_VALUE // qmllint disable type
        xAxis.maximum: Number.MAX_VALUE // qmllint disable type
        yAxis.minimum: -Number.MAX_VALUE // qmllint disable type
        yAxis.maximum: Number.MAX_VALUE // qmllint disable type
    }
}
