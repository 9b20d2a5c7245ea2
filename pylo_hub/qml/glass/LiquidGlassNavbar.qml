import QtQuick
import Pylo.Hub

// A bottom bar of four items on glass, with a glass indicator that slides to the selected item
// and stretches its leading edge while it moves, never closer than 8 to the bar's ends.
Item {
    id: bar

    required property GlassShaderState shaderState
    property url backgroundImage
    property string themeMode: "system"
    property int selectedIndex: 0
    // Four each.
    property var icons: []
    property var labels: []

    signal tapped(int index)

    // The slide being drawn (item indexes) and the controller's linear value.
    property real slideFrom: 0
    property real slideTo: 0
    property real progress: 1
    property int previousIndex: 0
    property int shownIndex: 0
    readonly property real slide: GlassGeometry.navSlide(slideFrom, slideTo, progress)
    readonly property rect indicatorBox: GlassGeometry.navIndicator(width, slide, progress, previousIndex, selectedIndex)

    function rebuild() {
        background.rebuild()
        indicator.rebuild()
    }

    height: 80
    Accessible.role: Accessible.PageTabList

    Component.onCompleted: {
        slideFrom = selectedIndex
        slideTo = selectedIndex
        previousIndex = selectedIndex
        shownIndex = selectedIndex
    }
    onSelectedIndexChanged: {
        previousIndex = shownIndex
        shownIndex = selectedIndex
        slideFrom = slide
        slideTo = selectedIndex
        sliding.restart()
        rebuild()
    }

    NumberAnimation {
        id: sliding
        target: bar
        property: "progress"
        from: 0
        to: 1
        duration: 600
    }

    // ShadowTokens.glass: black at 20 %, 8 down, blur 20.
    SoftShadow {
        anchors.fill: parent
        radius: 24
        offsetY: 8
        blurRadius: 20
        color: Qt.rgba(0, 0, 0, 0.20)
    }

    LiquidGlassContainer {
        id: background
        anchors.fill: parent
        shaderState: bar.shaderState
        backgroundImage: bar.backgroundImage
        themeMode: bar.themeMode
        borderRadius: 24
        borderWidth: 1
        borderColor: Qt.rgba(1, 1, 1, 0.15)

        Rectangle {
            anchors.fill: parent
            radius: 24
            color: Qt.rgba(0, 0, 0, 0.12)
        }
    }

    LiquidGlassContainer {
        id: indicator
        objectName: "navIndicator"
        x: bar.indicatorBox.x
        y: bar.indicatorBox.y
        width: bar.indicatorBox.width
        height: bar.indicatorBox.height
        shaderState: bar.shaderState
        backgroundImage: bar.backgroundImage
        themeMode: bar.themeMode
        borderRadius: 18
        borderWidth: 1.5
        borderColor: Qt.rgba(1, 1, 1, 0.40)

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: Qt.rgba(1, 1, 1, 0.08)
        }
    }

    Row {
        anchors.fill: parent

        Repeater {
            model: 4

            delegate: Item {
                id: item
                required property int index
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                readonly property bool selected: index === bar.selectedIndex // qmllint disable unqualified
                readonly property color tone: selected ? "white" : Qt.rgba(1, 1, 1, 0x8A / 255)
                objectName: "navItem" + index
                width: bar.width / 4 // qmllint disable unqualified
                height: bar.height // qmllint disable unqualified
                function activate() {
                    if (item.visible && item.enabled)
                        bar.tapped(item.index) // qmllint disable unqualified
                }
                // Tab reaches each item; Return, Enter or Space choose it, as a tap does.
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: bar.labels[index] ?? "" // qmllint disable unqualified
                Accessible.selectable: true
                Accessible.selected: selected
                Accessible.ignored: !item.visible
                Accessible.onPressAction: item.activate()
                Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) item.activate() }
                Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) item.activate() }
                Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) item.activate() }

                Column {
                    anchors.centerIn: parent
                    spacing: 4

                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        name: bar.icons[item.index] ?? "" // qmllint disable unqualified
                        size: 26
                        color: item.tone
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: bar.labels[item.index] ?? "" // qmllint disable unqualified
                        textFormat: Text.PlainText
                        color: item.tone
                        font.pixelSize: 10
                        font.weight: item.selected ? Font.DemiBold : Font.Normal
                    }
                }

                PressHandler {
                    onTapped: item.activate()
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusMark {
                    controlRadius: 18
                }
            }
        }
    }
}
