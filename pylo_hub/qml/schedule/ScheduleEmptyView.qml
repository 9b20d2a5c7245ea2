import QtQuick
import Pylo.Hub

// An icon, a title and, when given, a second line, centred: no lessons, or no saved data.
Column {
    id: root

    property string icon: "eventBusy"
    property string title
    property string subtitle
    property real iconSize: 56
    property real iconOpacity: 0.4
    property real titleSize: 16
    property real titleOpacity: 0.7
    property real subtitleSize: 13
    property real subtitleOpacity: 0.5
    property real subtitleGap: 8

    objectName: "scheduleEmptyView"
    spacing: 0
    topPadding: 48
    bottomPadding: 48
    Accessible.role: Accessible.StaticText
    Accessible.name: root.subtitle !== "" ? root.title + ". " + root.subtitle : root.title

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: root.icon
        size: root.iconSize
        color: Theme.withOpacity(Theme.colors.onSurface, root.iconOpacity)
    }
    Item { width: 1; height: 16 }
    Text {
        objectName: "scheduleEmptyTitle"
        width: root.width - 48
        x: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.title
        textFormat: Text.PlainText
        color: Theme.withOpacity(Theme.colors.onSurface, root.titleOpacity)
        font.pixelSize: root.titleSize * Theme.fontScale
        font.weight: Font.DemiBold
    }
    Item { width: 1; height: root.subtitleGap; visible: root.subtitle !== "" }
    Text {
        objectName: "scheduleEmptySubtitle"
        visible: root.subtitle !== ""
        width: root.width - 48
        x: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.subtitle
        textFormat: Text.PlainText
        color: Theme.withOpacity(Theme.colors.onSurface, root.subtitleOpacity)
        font.pixelSize: root.subtitleSize * Theme.fontScale
    }
}
