import QtQuick
import Qt5Compat.GraphicalEffects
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
        objectName: "panelLiveBlur"
        anchors.fill: parent
        active: backdrop.shaders && backdrop.behind !== null
        sourceComponent: Item {
            id: live
            ShaderEffectSource {
                id: captured
                anchors.fill: parent
                visible: false
                sourceItem: backdrop.behind
                live: true
                // Where the panel lies over the content; re-read whenever the panel's box changes.
                sourceRect: {
                    void (backdrop.x + backdrop.y + (backdrop.parent ? backdrop.parent.x + backdrop.parent.y : 0))
                    const at = backdrop.mapToItem(backdrop.behind, 0, 0)
                    return Qt.rect(at.x, at.y, backdrop.width, backdrop.height)
                }
            }
            FastBlur {
                id: blurred
                anchors.fill: parent
                source: captured
                radius: 48
                visible: backdrop.radius <= 0
            }
            Rectangle {
                id: shape
                anchors.fill: parent
                radius: backdrop.radius
                visible: false
            }
            OpacityMask {
                anchors.fill: parent
                visible: backdrop.radius > 0
                source: blurred
                maskSource: shape
            }
        }
    }

    GlassBackdrop {
        objectName: "panelPictureBlur"
        anchors.fill: parent
        visible: !backdrop.shaders && backdrop.picture !== ""
        source: visible ? backdrop.picture : ""
        coverItem: backdrop.behind
        radius: backdrop.radius
        sigma: 20
        outline: false
        tint: backdrop.mask ? Theme.withOpacity(Theme.colors.surface, 0.5) : "transparent"
    }

    Rectangle {
        objectName: "panelTint"
        anchors.fill: parent
        radius: backdrop.radius
        color: Theme.withOpacity(Theme.colors.surface, 0.85)
    }
}
