import QtQuick
import Pylo.Hub

// The root view: the window's own title bar on top and the current screen below, on a surface
// whose colour follows the theme over 200 ms; a new look fades in over a picture of the old one
// in the same 200 ms. Every text below, the title bar's included, is sized through
// Theme.fontScale. A screen that cannot be built gives way to the error screen (a page of the
// router that cannot be built gets its own, in its host).
Rectangle {
    id: app

    required property RootController controller

    objectName: "pyloHubApp"
    color: Theme.pageBackground
    Behavior on color {
        ColorAnimation { duration: 200; easing.type: Easing.Linear }
    }

    function reportMetrics() {
        app.controller.reportScreenMetrics(app.width, app.height, Screen.devicePixelRatio)
    }
    onWidthChanged: reportMetrics()
    onHeightChanged: reportMetrics()
    Screen.onDevicePixelRatioChanged: reportMetrics()
    Component.onCompleted: {
        screen.setSource(app.controller.screenUrl, app.controller.screenProperties)
        reportMetrics()
    }

    PyloTitleBar {
        id: titleBar
        objectName: "pyloTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        controller: app.controller.titleBar
    }

    Item {
        objectName: "pyloScreenArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom

        Loader {
            id: screen
            objectName: "pyloScreen"
            anchors.fill: parent
            // The screen holds the keyboard focus, so its keys work without a click first.
            focus: true
            visible: app.controller.viewError === ""
            onStatusChanged: {
                if (status === Loader.Ready) {
                    app.controller.firstScreenShown()
                } else if (status === Loader.Error) {
                    const probe = Qt.createComponent(app.controller.screenUrl)
                    const text = probe.status === Component.Error ? probe.errorString()
                                                                  : "The screen could not be created"
                    app.controller.viewFailed("QmlComponentError", text)
                }
            }
        }

        Loader {
            objectName: "pyloErrorScreen"
            anchors.fill: parent
            active: app.controller.viewError !== ""
            sourceComponent: ErrorScreen {
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                errorText: app.controller.viewError // qmllint disable unqualified
            }
        }
    }

    // The hourly update check and the update dialog, over whatever screen is shown.
    UpdateLayer {
        anchors.fill: parent
        updateBloc: app.controller.updateBloc
    }

    // Every message of the window (SnackBarHost), below the title bar, over every screen and over
    // the window's popups: a dialog's failure shows above the dialog and its shade. The popups
    // are drawn by the window's overlay, a child of its content item just under this height.
    SnackBarOverlay {
        parent: app.Window.contentItem ? app.Window.contentItem : app
        x: 0
        y: titleBar.height
        width: app.width
        height: app.height - titleBar.height
        z: 2000000
    }

    Connections {
        target: app.controller
        function onThemeChanging() {
            const taken = app.grabToImage(function(result) {
                themeSnapshot.source = result.url
                themeSnapshot.opacity = 1
                app.controller.applyPendingTheme()
                snapshotFade.restart()
            })
            if (!taken)
                app.controller.applyPendingTheme()
        }
    }

    // The old look over the new one, fading out; it takes no input.
    Image {
        id: themeSnapshot
        objectName: "themeSnapshot"
        anchors.fill: parent
        z: 10
        opacity: 0
        visible: opacity > 0
        cache: false
        // Started by hand once the new look is in, from whatever opacity the snapshot has then;
        // not a value source, which would fight the snapshot's own opacity of 0.
        NumberAnimation {
            id: snapshotFade
            target: themeSnapshot
            property: "opacity"
            to: 0
            duration: 200
            easing.type: Easing.Linear
        }
    }
}
