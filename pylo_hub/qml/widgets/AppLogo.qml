import QtQuick
import Pylo.Hub

// The product logo, with its own picture for dark themes. Should the picture not load, a
// grid icon in the primary colour stands in.
Item {
    id: logo

    property int fit: Image.PreserveAspectFit
    property url lightSource: "../../assets/images/logo.png"
    property url darkSource: "../../assets/images/logo_dark.png"
    readonly property bool failed: image.status === Image.Error

    implicitWidth: 70
    implicitHeight: 70
    Accessible.role: Accessible.Graphic
    Accessible.name: "Pylo Hub"

    Image {
        id: image
        anchors.fill: parent
        source: Theme.isDark ? logo.darkSource : logo.lightSource
        fillMode: logo.fit
        smooth: true
        mipmap: true
        sourceSize.width: 256
        sourceSize.height: 256
        visible: !logo.failed
    }
    Icon {
        objectName: "logoFallback"
        anchors.centerIn: parent
        visible: logo.failed
        name: "grid"
        size: Math.min(logo.width, logo.height)
        color: Theme.colors.primary
    }
}
