import QtQuick
import Pylo.Hub

// A remote picture (a photo, an avatar, a preview, an icon) through the application's picture
// cache: a spinner while it loads, the fallback icon when there is no address or the picture
// cannot be had. Size it from outside; `sourceSize` tells the picture's own size once loaded.
//   NetworkImage { width: 48; height: 48; source: url; circular: true; description: "Фото" }
Item {
    id: root

    property url source
    property bool circular: false
    property int fillMode: CachedImage.PreserveAspectCrop
    property string fallbackIcon: "image"
    property color fallbackColor: Theme.colors.onSurfaceVariant
    // What the picture shows, for screen readers.
    property string description: ""
    readonly property int status: picture.status
    // The engine converts a QSize to a size (QSizeF) on assignment; Qt 6.4's qmllint does not.
    readonly property size sourceSize: picture.sourceSize // qmllint disable type

    implicitWidth: picture.implicitWidth
    implicitHeight: picture.implicitHeight
    Accessible.role: Accessible.Graphic
    Accessible.name: root.description

    CachedImage {
        id: picture
        objectName: "networkImagePicture"
        anchors.fill: parent
        source: root.source
        circular: root.circular
        fillMode: root.fillMode
    }

    Spinner {
        objectName: "networkImageSpinner"
        anchors.centerIn: parent
        width: Math.max(12, Math.min(24, Math.min(root.width, root.height) / 2))
        height: width
        visible: picture.status === CachedImage.Loading
    }

    Icon {
        objectName: "networkImageFallback"
        anchors.centerIn: parent
        name: root.fallbackIcon
        color: root.fallbackColor
        size: Math.max(12, Math.min(root.width, root.height) * 0.5)
        visible: picture.status === CachedImage.Error || picture.status === CachedImage.Null
    }
}
