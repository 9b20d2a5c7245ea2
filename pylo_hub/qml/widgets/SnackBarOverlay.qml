import QtQuick
import Pylo.Hub

// Draws what is asked of SnackBarHost: one snack bar at the bottom of its parent, above the room
// the host keeps free (the frame's bottom tab bar), the newest message replacing the one shown.
// The root view holds the one overlay of the window; a suite that shows a page on its own may put
// one in its composition to see the messages drawn.
//
//     SnackBarOverlay { anchors.fill: parent; z: 20 }
Item {
    id: overlay

    // Room kept free below the bar besides the host's (a suite's own bar, for instance).
    property real bottomInset: 0

    objectName: "snackBarOverlay"
    // The kind of the message shown: its colours follow the theme while it is up.
    property int kind: SnackBarHost.Info
    readonly property bool connection: overlay.kind === SnackBarHost.Online || overlay.kind === SnackBarHost.Offline

    SnackBar {
        id: bar
        objectName: "snackBarOverlayBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 + overlay.bottomInset + SnackBarHost.bottomInset
        width: Math.min(overlay.width - 32, 560)
        height: implicitHeight
        radius: 12
        color: overlay.kind === SnackBarHost.Error ? Theme.colors.error
             : overlay.kind === SnackBarHost.Success ? "#FF4CAF50"
             : overlay.kind === SnackBarHost.Primary ? Theme.colors.primary
             : overlay.kind === SnackBarHost.Online ? "#FF388E3C"
             : overlay.kind === SnackBarHost.Offline ? "#FFFF8F00" : Theme.colors.inverseSurface
        textColor: overlay.kind === SnackBarHost.Error ? Theme.colors.onError
                 : overlay.kind === SnackBarHost.Primary ? Theme.colors.onPrimary
                 : overlay.kind === SnackBarHost.Info ? Theme.colors.onInverseSurface : "white"
        actionColor: overlay.kind === SnackBarHost.Info ? Theme.colors.inversePrimary : textColor
        icon: overlay.kind === SnackBarHost.Online ? "sync" : overlay.kind === SnackBarHost.Offline ? "wifiOff" : ""
        textPixelSize: overlay.connection ? 12 : 14
        textWeight: overlay.connection ? Font.DemiBold : Font.Normal
        onActionPressed: SnackBarHost.triggerAction()
        onDismissed: SnackBarHost.dismiss()
    }

    Connections {
        target: SnackBarHost
        function onShown(text, durationMs, kind, actionText) {
            bar.hide()
            overlay.kind = kind
            bar.duration = durationMs
            bar.actionText = actionText
            bar.show(text)
        }
        function onWithdrawn() { bar.hide() }
    }
}
