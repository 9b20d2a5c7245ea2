import QtQuick
// Debian's Qt5Compat lists a type file it does not ship; the module's types are found without it.
import Qt5Compat.GraphicalEffects // qmllint disable import
import Pylo.Hub

// A glass panel over the page's picture: the shader shows the picture behind it bent like
// curved glass; until the shader is there (or where it cannot draw) the panel shows the picture
// blurred and tinted instead. The content lies on top with no inset, cut to the rounded shape.
Item {
    id: glass

    // The process's one glass program, shared by every panel.
    required property GlassShaderState shaderState
    // The picture the shader samples: an "image://glass/<id>" picture of the page, never an
    // address from data (the program's own pictures only, through the picture loader).
    property url backgroundImage
    property real borderRadius: 0
    // No border when 0.
    property real borderWidth: 0
    property color borderColor: "transparent"
    // The application's theme mode ("system", "light", "dark"): only dark tints the fallback less.
    property string themeMode: "system"
    default property alias content: contentArea.data

    readonly property bool usesShader: link.useShader

    // Decides again whether the shader is drawn; owners call it when they are rebuilt.
    function rebuild() {
        link.rebuild()
    }

    onThemeModeChanged: link.rebuild()
    onWidthChanged: link.rebuild()
    onHeightChanged: link.rebuild()

    GlassShaderLink {
        id: link
        anchors.fill: parent
        shaderState: glass.shaderState
    }

    // The shader needs a texture provider, which only an Image gives; the address is the glass
    // provider's own in-memory picture, never one from data.
    Image {
        id: sampler
        visible: false
        source: link.useShader ? glass.backgroundImage : ""
        cache: true
        smooth: true
    }

    // Made only once the program is there: a shader effect without one draws Qt's default
    // program, which asks for a source this panel does not have.
    Loader {
        anchors.fill: parent
        active: link.useShader
        sourceComponent: ShaderEffect {
            objectName: "glassShader"
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            fragmentShader: link.programUrl // qmllint disable unqualified
            // Bound by name, in the program's order.
            property real paintedWidth: width
            property real paintedHeight: height
            property real originX: link.sceneOrigin.x // qmllint disable unqualified
            property real originY: link.sceneOrigin.y // qmllint disable unqualified
            property real windowWidth: link.windowSize.width // qmllint disable unqualified
            property real windowHeight: link.windowSize.height // qmllint disable unqualified
            property real cornerRadius: glass.borderRadius // qmllint disable unqualified
            property real imageWidth: sampler.implicitWidth // qmllint disable unqualified
            property real imageHeight: sampler.implicitHeight // qmllint disable unqualified
            property variant backgroundImage: sampler // qmllint disable unqualified
            onStatusChanged: {
                if (status === ShaderEffect.Error)
                    link.reportFailure(log) // qmllint disable unqualified
            }
        }
    }

    GlassBackdrop {
        objectName: "glassFallback"
        anchors.fill: parent
        visible: !link.useShader
        source: glass.backgroundImage
        radius: glass.borderRadius
        sigma: 15
        tint: Qt.rgba(Theme.colors.surface.r, Theme.colors.surface.g, Theme.colors.surface.b,
                      glass.themeMode === "dark" ? 0.25 : 0.55)
    }

    Item {
        id: contentArea
        objectName: "glassContent"
        anchors.fill: parent
        // The content is cut to the panel's rounded shape: by a mask where shaders draw, by
        // bands of the content's layer under the software renderer, which runs no shader and
        // clips to rectangles only. Only a panel with content pays for the layer.
        readonly property bool roundClip: contentArea.children.length > 0 && glass.borderRadius > 0
                                          && glass.GraphicsInfo.api !== GraphicsInfo.Unknown
        readonly property bool software: glass.GraphicsInfo.api === GraphicsInfo.Software
        clip: contentArea.children.length > 0
        layer.enabled: contentArea.roundClip
        layer.smooth: true
        layer.effect: contentArea.software ? bandedClip : maskedClip
    }
    Component {
        id: maskedClip
        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
        OpacityMask { maskSource: contentShape } // qmllint disable unqualified
    }
    Component {
        id: bandedClip
        RoundedLayerClip { objectName: "glassBandedClip"; radius: glass.borderRadius } // qmllint disable unqualified
    }
    Rectangle {
        id: contentShape
        anchors.fill: parent
        radius: glass.borderRadius
        antialiasing: true
        visible: false
    }

    Rectangle {
        anchors.fill: parent
        visible: glass.borderWidth > 0
        color: "transparent"
        radius: glass.borderRadius
        border.width: glass.borderWidth
        border.color: glass.borderColor
        antialiasing: true
    }
}
