import QtQuick
import Pylo.Hub

// The shader page without the stress test: the glass switch with its status, the draggable
// glass card and the glass navigation bar.
Item {
    id: scene

    required property GlassShaderState shaderState
    required property url backgroundImage
    required property string themeMode
    required property ShaderTestViewModel viewModel

    // The page's state changed: every panel decides again, as a rebuilt page would.
    function rebuildAll() {
        toggle.rebuild()
        card.rebuild()
        navbar.rebuild()
    }

    Connections {
        target: scene.viewModel
        function onSwitchValueChanged() { scene.rebuildAll() }
        function onSelectedIndexChanged() { scene.rebuildAll() }
    }

    Column {
        objectName: "toggleColumn"
        anchors.horizontalCenter: parent.horizontalCenter
        // Aligned at -0.3 between the top (-1) and the bottom (1).
        y: (scene.height - height) * 0.35
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Liquid Toggle"
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
        }
        LiquidGlassSwitch {
            id: toggle
            objectName: "liquidSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            shaderState: scene.shaderState
            backgroundImage: scene.backgroundImage
            themeMode: scene.themeMode
            value: scene.viewModel.switchValue
            accessibleName: "Liquid Toggle"
            onToggled: wanted => scene.viewModel.switchValue = wanted
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: status.width + 24
            height: status.height + 12
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.08)
            Text {
                id: status
                objectName: "switchStatus"
                anchors.centerIn: parent
                text: scene.viewModel.switchValue ? "STATUS: ENABLED" : "STATUS: DISABLED"
                textFormat: Text.PlainText
                color: scene.viewModel.switchValue ? "#FF40C4FF" : "#99FFFFFF"
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 1
            }
        }
    }

    LiquidGlassCube {
        id: card
        objectName: "glassCube"
        shaderState: scene.shaderState
        backgroundImage: scene.backgroundImage
        themeMode: scene.themeMode
        size: 200
        initialPosition: Qt.point(60, 160)

        Column {
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Row {
                spacing: 8
                Rectangle {
                    width: 30
                    height: 30
                    radius: 15
                    color: Qt.rgba(1, 1, 1, 0.12)
                    Icon {
                        anchors.centerIn: parent
                        name: "grid"
                        size: 18
                        color: "white"
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Glass Card"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
            Text {
                text: "Drag & Move"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: "Experience refraction physics by dragging this card over the picture."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Qt.rgba(1, 1, 1, 0.70)
                font.pixelSize: 10
                lineHeight: 1.3
            }
            Rectangle {
                width: parent.width
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.24)
                Rectangle {
                    width: parent.width * 0.7
                    height: parent.height
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.80)
                }
            }
        }
    }

    LiquidGlassNavbar {
        id: navbar
        objectName: "glassNavbar"
        x: 24
        width: scene.width - 48
        y: scene.height - 40 - height
        shaderState: scene.shaderState
        backgroundImage: scene.backgroundImage
        themeMode: scene.themeMode
        selectedIndex: scene.viewModel.selectedIndex
        icons: ["home", "explore", "bell", "person"]
        labels: ["Home", "Explore", "Alerts", "Profile"]
        onTapped: index => scene.viewModel.selectedIndex = index
    }
}
