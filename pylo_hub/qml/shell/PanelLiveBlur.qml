import QtQuick
import Qt5Compat.GraphicalEffects

// The live content behind a panel of the frame, blurred by shaders: what the panel's backdrop
// shows where shaders draw. A file of its own, loaded only there: the effects module is costly to
// load (its shader tools start up for tens of milliseconds on the loader thread, and the first
// page waits for them), and the software renderer could not run it anyway.
Item {
    id: live

    // The panel's backdrop: where it lies, its corners, and the content behind it.
    required property PanelBackdrop panel

    ShaderEffectSource {
        id: captured
        anchors.fill: parent
        visible: false
        sourceItem: live.panel.behind
        live: true
        // Where the panel lies over the content; re-read whenever the panel's box changes.
        sourceRect: {
            const panel = live.panel
            void (panel.x + panel.y + (panel.parent ? panel.parent.x + panel.parent.y : 0))
            const at = panel.mapToItem(panel.behind, 0, 0)
            return Qt.rect(at.x, at.y, panel.width, panel.height)
        }
    }
    FastBlur {
        id: blurred
        anchors.fill: parent
        source: captured
        radius: 48
        visible: live.panel.radius <= 0
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        radius: live.panel.radius
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        visible: live.panel.radius > 0
        source: blurred
        maskSource: shape
    }
}
