import QtQuick
import Pylo.Hub

// The liquid-glass views over a generated picture, and a stress test that replaces them with
// twenty spinning, bouncing glass tiles while the picture breathes. Reached through the route
// table only; its texts are English.
Rectangle {
    id: page
    objectName: "shaderTestPage"

    required property ShaderTestViewModel viewModel
    // The process's one glass program.
    required property GlassShaderState shaderState
    // Only its theme mode is read, for the glass fallback's tint.
    property ThemeBloc themeBloc: null
    property AppRouter router: null
    // Of a window with a notch or a status bar; none on the desktop.
    property real topInset: 0

    readonly property string themeMode: themeBloc ? themeBloc.themeMode : "system"
    readonly property bool ready: picture.ready
    // The controls are drawn once the picture under them is ready, after the page opened: the
    // keyboard starts on the way back then (or on the stress button where there is none).
    readonly property Item initialFocus: !page.ready ? null : pageBackButton.visible ? pageBackButton : stressButton
    // The stress controller's value, 0 to 1 every 10 s while the test runs.
    property real phase: 0

    color: "black"
    Accessible.role: Accessible.Pane
    Accessible.name: "Liquid Glass Components"

    ProceduralPicture {
        id: picture
        onReadyChanged: {
            if (ready)
                page.viewModel.makeParticles(page.width, page.height)
        }
    }

    NumberAnimation {
        target: page
        property: "phase"
        from: 0
        to: 1
        duration: 10000
        loops: Animation.Infinite
        running: page.viewModel.stress && page.ready
    }
    // Every tick of the controller is one physics step in the page's current size, and the
    // tiles are rebuilt with it: one that started while the glass program was loading takes it
    // up at the next tick.
    onPhaseChanged: {
        viewModel.step(width, height)
        for (let i = 0; i < tiles.count; ++i)
            tiles.itemAt(i).rebuild()
    }

    Spinner {
        objectName: "shaderPageLoading"
        anchors.centerIn: parent
        width: 36
        height: 36
        visible: !page.ready
        color: "white"
    }

    Item {
        id: stage
        objectName: "shaderPageContent"
        anchors.fill: parent
        visible: page.ready

        Image {
            objectName: "shaderPageBackground"
            anchors.fill: parent
            source: picture.source
            fillMode: Image.PreserveAspectCrop
            smooth: true
            scale: page.viewModel.stress ? 1 + 0.15 * Math.sin(2 * Math.PI * page.phase) : 1
        }

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.25)
        }

        // Built afresh after every stress run: the card starts again at (60, 160).
        Loader {
            id: demo
            anchors.fill: parent
            active: page.ready && !page.viewModel.stress
            sourceComponent: GlassDemoScene {
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                shaderState: page.shaderState // qmllint disable unqualified
                backgroundImage: picture.source // qmllint disable unqualified
                themeMode: page.themeMode // qmllint disable unqualified
                viewModel: page.viewModel // qmllint disable unqualified
            }
        }

        Repeater {
            id: tiles
            objectName: "stressTiles"
            model: page.ready && page.viewModel.stress ? page.viewModel.particles : null

            delegate: LiquidGlassContainer {
                required property real particleX
                required property real particleY
                required property real particleSize
                required property real particleAngle
                objectName: "stressTile"
                x: particleX
                y: particleY
                width: particleSize
                height: particleSize
                rotation: particleAngle
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                shaderState: page.shaderState // qmllint disable unqualified
                backgroundImage: picture.source // qmllint disable unqualified
                themeMode: page.themeMode // qmllint disable unqualified
                borderRadius: particleSize / 3
                borderWidth: 1.5
                borderColor: Qt.rgba(1, 1, 1, 0.30)
            }
        }

        // The app bar: transparent over the picture.
        Item {
            objectName: "shaderPageAppBar"
            x: 0
            y: page.topInset
            width: parent.width
            height: 56

            BackButton {
                id: pageBackButton
                objectName: "pageBack"
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                visible: page.router !== null && page.router.canPop
                onActivated: page.router.pop()
            }
            Text {
                x: 64
                anchors.verticalCenter: parent.verticalCenter
                text: "Liquid Glass Components"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        Pressable {
            id: stressButton
            objectName: "stressButton"
            readonly property string label: page.viewModel.stress ? "STOP" : "STRESS TEST"
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: page.topInset + 56 + 16
            height: 48
            width: buttonRow.width + 40
            radius: 16
            color: page.viewModel.stress ? "#FFFF5252" : "#73000000"
            Accessible.name: label
            onActivated: page.viewModel.toggleStress()

            Row {
                id: buttonRow
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: page.viewModel.stress ? "stop" : "flame"
                    size: 20
                    color: "white"
                }
                Text {
                    objectName: "stressButtonText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: stressButton.label
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
