import QtQuick
import Pylo.Hub

// The window's own title bar: drag it to move the window, double-click it to maximise or
// restore; the close button sends the window to the tray.
Rectangle {
    id: bar

    required property TitleBarController controller
    readonly property bool maximized: bar.controller !== null && bar.controller.maximized

    implicitWidth: 640
    implicitHeight: 36
    height: 36
    color: Theme.colors.surfaceContainerLow

    Item {
        id: dragArea
        objectName: "titleBarDragArea"
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        // The window's own name drawn again: a screen reader announces it with the window, so
        // the logo and the text stay out of the tree rather than being read a second time.
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            AppLogo {
                width: 16
                height: 16
                fit: Image.PreserveAspectFit
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                objectName: "titleBarText"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
                text: "Pylo Hub"
                color: Theme.withOpacity(Theme.colors.onSurface, 0.8)
                font.pixelSize: 12 * Theme.fontScale
                font.weight: Font.DemiBold
            }
        }

        DragHandler {
            target: null
            onActiveChanged: if (active) bar.controller.startMove()
        }
        TapHandler {
            onDoubleTapped: bar.controller.toggleMaximize()
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top

        TitleBarButton {
            objectName: "titleBarMinimizeButton"
            accessibleName: "Свернуть"
            iconName: "minimize"
            iconSize: 14
            onActivated: bar.controller.minimize()
        }
        TitleBarButton {
            objectName: "titleBarMaximizeButton"
            accessibleName: bar.maximized ? "Восстановить" : "Развернуть"
            iconName: bar.maximized ? "restore" : "maximize"
            iconSize: 16
            onActivated: bar.controller.toggleMaximize()
        }
        TitleBarButton {
            objectName: "titleBarCloseButton"
            accessibleName: "Закрыть"
            iconName: "close"
            iconSize: 16
            hoverColor: "#FFE81123"
            onActivated: bar.controller.close()
        }
    }
}
