import QtQuick
import Pylo.Hub

// Draws what pages ask of SnackBarHost: one snack bar at the bottom of its parent, the newest
// message replacing the one shown. The root view holds the one overlay of the window; a suite
// that shows a page on its own may put one in its composition to see the messages drawn.
//
//     SnackBarOverlay { anchors.fill: parent; z: 20 }
Item {
    id: overlay

    // Room kept free below the bar (a bottom navigation bar, for instance).
    property real bottomInset: 0

    objectName: "snackBarOverlay"
    // The kind of the message shown: its colours follow the theme while it is up.
    property int kind: SnackBarHost.Info

    SnackBar {
        id: bar
        objectName: "snackBarOverlayBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 + overlay.bottomInset
        width: Math.min(overlay.width - 32, 560)
        height: implicitHeight
        radius: 12
        color: overlay.kind === SnackBarHost.Error ? Theme.colors.error
             : overlay.kind === SnackBarHost.Success ? "#FF4CAF50"
             : overlay.kind === SnackBarHost.Primary ? Theme.colors.primary : Theme.colors.inverseSurface
        textColor: overlay.kind === SnackBarHost.Error ? Theme.colors.onError
                 : overlay.kind === SnackBarHost.Success ? "white"
                 : overlay.kind === SnackBarHost.Primary ? Theme.colors.onPrimary : Theme.colors.onInverseSurface
    }

    Connections {
        target: SnackBarHost
        function onShown(text, durationMs, kind) {
            bar.hide()
            overlay.kind = kind
            bar.duration = durationMs
            bar.show(text)
        }
    }
}
