import QtQuick
import Pylo.Hub

// A screen that is not built yet: its title on the page's background, so routes to it open,
// and leave again, like every other page.
Rectangle {
    id: placeholder

    required property string title
    // Every page the router builds gets the router.
    property AppRouter router: null

    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: placeholder.title

    BackButton {
        objectName: "pageBack"
        x: 4
        y: 4
        visible: placeholder.router !== null && placeholder.router.canPop
        onActivated: placeholder.router.pop()
    }

    Text {
        objectName: "pageTitle"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 16
        text: placeholder.title
        textFormat: Text.PlainText
        color: Theme.colors.onSurface
        font.pixelSize: 20 * Theme.fontScale
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: placeholder.title
    }
}
