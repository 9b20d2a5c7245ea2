import QtQuick
import Pylo.Hub

// A press's ink over a control: from where the press went down a disc of `color` spreads until
// it covers the control, cut to its rounded corners, and once the press ends (a tap or a
// cancelled press alike) it finishes spreading and fades. Fill the control with it and hand it
// the control's PressHandler:
//
//     Rectangle {
//         radius: 12
//         Ripple { anchors.fill: parent; cornerRadius: 12; color: Theme.withOpacity(ink, 0.12); handler: tap }
//         PressHandler { id: tap; onTapped: ... }
//     }
//
// press() and release() run it without a handler (from the centre unless told where).
InkRipple {
    id: ripple

    property TapHandler handler: null

    function press(x, y) {
        finish.stop()
        ripple.centre = Qt.point(x === undefined ? ripple.width / 2 : x, y === undefined ? ripple.height / 2 : y)
        ripple.spread = 0
        ripple.opacity = 1
        grow.restart()
    }
    function release() {
        if (ripple.opacity <= 0)
            return
        grow.stop()
        finish.restart()
    }

    objectName: parent ? parent.objectName + "Ripple" : ""
    opacity: 0
    // Nothing to draw while no press shows.
    visible: ripple.opacity > 0
    Accessible.ignored: true

    NumberAnimation {
        id: grow
        target: ripple
        property: "spread"
        to: 1
        duration: 500
        easing.type: Easing.OutQuad
    }
    ParallelAnimation {
        id: finish
        NumberAnimation { target: ripple; property: "spread"; to: 1; duration: 200; easing.type: Easing.OutQuad }
        SequentialAnimation {
            PauseAnimation { duration: 100 }
            NumberAnimation { target: ripple; property: "opacity"; to: 0; duration: 250; easing.type: Easing.InQuad }
        }
    }

    Connections {
        target: ripple.handler
        function onPressedChanged() {
            if (ripple.handler.pressed) {
                const at = ripple.handler.point.pressPosition
                ripple.press(at.x, at.y)
            } else {
                ripple.release()
            }
        }
    }
}
