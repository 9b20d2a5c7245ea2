import QtQuick
import Pylo.Hub

// What a panel of the frame (the sidebar, the bottom bar) shows behind its content: the frame
// behind it blurred, under the surface colour at 85 %. Where shaders draw, that is the live
// content behind the panel (the custom picture, its mask and the tabs' pages); the software
// renderer cannot run the blur, so there the custom theme's picture is blurred on the CPU, as the
// glass panels do.
Item {
    id: backdrop

    // The frame's content behind the panels, which the picture covers.
    property Item behind: null
    // The custom theme's picture ("" for none) and whether its mask lies over it.
    property string picture: ""
    property bool mask: false
    property real radius: 0
    readonly property bool shaders: backdrop.GraphicsInfo.api !== GraphicsInfo.Software
                                    && backdrop.GraphicsInfo.api !== GraphicsInfo.Unknown

    Loader {
        id: liveBlur
        objectName: "panelLiveBlur"
        anchors.fill: parent
        active: backdrop.shaders && backdrop.behind !== null
        // Loaded only once it is active.
        Component.onCompleted: liveBlur.setSource(Qt.resolvedUrl("PanelLiveBlur.qml"), { panel: backdrop })
    }

    // Made only where it shows: even empty, a painted item has a canvas of its size allocated,
    // cleared and copied whenever it is drawn.
    Loader {
        objectName: "panelPictureBlurHolder"
        anchors.fill: parent
        active: !backdrop.shaders && backdrop.picture !== ""
        sourceComponent: GlassBackdrop {
            objectName: "panelPictureBlur"
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            source: backdrop.picture // qmllint disable unqualified
            coverItem: backdrop.behind // qmllint disable unqualified
            radius: backdrop.radius // qmllint disable unqualified
            sigma: 20
            outline: false
            tint: backdrop.mask ? Theme.withOpacity(Theme.colors.surface, 0.5) : "transparent" // qmllint disable unqualified
        }
    }

    Rectangle {
        objectName: "panelTint"
        anchors.fill: parent
        radius: backdrop.radius
        color: Theme.withOpacity(Theme.colors.surface, 0.85)
    }
}
