import QtQuick
import Pylo.Hub

// The collapsing header of the themes screens: a large title (and a line under it) while the
// list is at its top, shrinking to a bar with a small title as the list scrolls.
Rectangle {
    id: header

    required property string title
    property string subtitle
    property real expandedHeight: 132
    readonly property real collapsedHeight: 56
    // How far the list under it has scrolled from its top.
    property real scrolled: 0
    readonly property real t: Math.max(0, Math.min(1, (height - collapsedHeight) / (expandedHeight - collapsedHeight)))
    property bool canGoBack: true

    signal backRequested()

    height: Math.max(collapsedHeight, Math.min(expandedHeight, expandedHeight - scrolled))
    color: Theme.withOpacity(Theme.pageBackground, 0.95)
    z: 2

    BackButton {
        objectName: "pageBack"
        x: 4
        y: 4
        visible: header.canGoBack
        onActivated: header.backRequested()
    }
    Text {
        objectName: "smallTitle"
        x: 60
        height: header.collapsedHeight
        verticalAlignment: Text.AlignVCenter
        text: header.title
        textFormat: Text.PlainText
        opacity: 1 - header.t
        color: Theme.colors.onSurface
        font.pixelSize: 17 * Theme.fontScale
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
    Column {
        x: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        opacity: header.t
        spacing: 4
        Text {
            objectName: "largeTitle"
            text: header.title
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 32 * Theme.fontScale
            font.weight: Font.DemiBold
            lineHeight: 1.1
            Accessible.role: Accessible.Heading
            Accessible.name: header.title
        }
        Text {
            objectName: "headerSubtitle"
            visible: header.subtitle.length > 0
            text: header.subtitle
            textFormat: Text.PlainText
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
            Accessible.role: Accessible.StaticText
            Accessible.name: header.subtitle
        }
    }
}
