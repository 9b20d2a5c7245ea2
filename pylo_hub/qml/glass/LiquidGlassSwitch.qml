import QtQuick
import Pylo.Hub

// An on/off switch of glass: a glass track, a blue-to-cyan tint while on, and a glass thumb
// that widens while it travels and overshoots a little at the end. A tap asks the owner for the
// opposite value; the switch moves only when the owner passes it back. Pressed as the kit's
// controls are: the pointer (however long the press), Tab and Space or Return, an assistive
// press; each only while it is drawn and enabled.
Item {
    id: glassSwitch

    required property GlassShaderState shaderState
    property url backgroundImage
    property string themeMode: "system"
    property bool value: false
    property string accessibleName: ""

    // The value the user asks for.
    signal toggled(bool wanted)

    // The move being drawn: positions 0 (off) to 1 (on), and the controller's linear value.
    property real moveFrom: 0
    property real moveTo: 0
    property real progress: 1
    readonly property rect thumbBox: GlassGeometry.switchThumb(moveFrom, moveTo, progress)

    function rebuild() {
        track.rebuild()
        thumb.rebuild()
    }

    function activate() {
        if (glassSwitch.visible && glassSwitch.enabled)
            glassSwitch.toggled(!glassSwitch.value)
    }

    width: 80
    height: 40
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: value
    Accessible.ignored: !glassSwitch.visible
    Accessible.onPressAction: glassSwitch.activate()
    Accessible.onToggleAction: glassSwitch.activate()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) glassSwitch.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) glassSwitch.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) glassSwitch.activate() }

    Component.onCompleted: {
        moveFrom = value ? 1 : 0
        moveTo = moveFrom
    }
    onValueChanged: {
        // From wherever the thumb stands now, so a second tap turns it back without a jump.
        moveFrom = GlassGeometry.switchPosition(moveFrom, moveTo, progress)
        moveTo = value ? 1 : 0
        travel.restart()
        rebuild()
    }

    NumberAnimation {
        id: travel
        target: glassSwitch
        property: "progress"
        from: 0
        to: 1
        duration: 350
    }

    // ShadowTokens.elevated: black at 15 %, blur 10.
    SoftShadow {
        anchors.fill: parent
        radius: 20
        blurRadius: 10
        color: Qt.rgba(0, 0, 0, 0.15)
    }

    LiquidGlassContainer {
        id: track
        objectName: "switchTrack"
        anchors.fill: parent
        shaderState: glassSwitch.shaderState
        backgroundImage: glassSwitch.backgroundImage
        themeMode: glassSwitch.themeMode
        borderRadius: 20
        borderWidth: 1
        borderColor: Qt.rgba(1, 1, 1, 0.15)

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.12)
        }
    }

    Canvas {
        id: onTint
        objectName: "switchOnTint"
        anchors.fill: parent
        opacity: glassSwitch.value ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const gradient = ctx.createLinearGradient(0, 0, width, height)
            gradient.addColorStop(0, Qt.rgba(0x44 / 255, 0x8A / 255, 1, 0.35))
            gradient.addColorStop(1, Qt.rgba(0x18 / 255, 1, 1, 0.20))
            ctx.fillStyle = gradient
            ctx.beginPath()
            ctx.roundedRect(0, 0, width, height, 20, 20)
            ctx.fill()
        }
    }

    LiquidGlassContainer {
        id: thumb
        objectName: "switchThumb"
        x: glassSwitch.thumbBox.x
        y: glassSwitch.thumbBox.y
        width: glassSwitch.thumbBox.width
        height: glassSwitch.thumbBox.height
        shaderState: glassSwitch.shaderState
        backgroundImage: glassSwitch.backgroundImage
        themeMode: glassSwitch.themeMode
        borderRadius: 16
        borderWidth: 1.5
        borderColor: Qt.rgba(1, 1, 1, 0.45)

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.08)
        }
    }

    // On an item of its own over the glass, so that a page's Flickable does not take the press.
    Item {
        objectName: "switchTapArea"
        anchors.fill: parent
        PressHandler {
            onTapped: glassSwitch.activate()
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
    FocusMark {
        controlRadius: 20
    }
}
