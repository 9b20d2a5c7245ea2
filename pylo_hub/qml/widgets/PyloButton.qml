import QtQuick
import Pylo.Hub

// The pill button of the kit: full width, 54 high, grows a little under the pointer, shrinks
// while pressed. While loading it shows only a spinner and ignores every press.
Item {
    id: button

    enum Type { Primary, Secondary, Danger }

    property string text
    property bool isLoading: false
    property int type: PyloButton.Primary
    property string icon

    // A press released over the button; never while loading.
    signal pressed()

    readonly property bool isPressed: tap.pressed && !isLoading
    readonly property bool isHovered: hover.hovered && !isLoading

    readonly property color baseColor: type === PyloButton.Danger ? Theme.colors.error : Theme.colors.primary
    readonly property color contentColor: isLoading ? Theme.colors.disabled
                                          : type === PyloButton.Secondary ? Theme.colors.onSurface : "#FFFFFFFF"
    readonly property color topColor: isLoading ? Theme.withOpacity(Theme.colors.disabled, 0.2)
                                      : type === PyloButton.Secondary ? Theme.colors.surfaceContainerHighest
                                      : baseColor
    readonly property color bottomColor: isLoading ? topColor
                                         : type === PyloButton.Secondary ? topColor
                                         : Theme.withOpacity(baseColor, 0.8)

    implicitWidth: 320
    implicitHeight: 54
    scale: isPressed ? 0.96 : isHovered ? 1.015 : 1.0
    Behavior on scale {
        NumberAnimation { duration: 400; easing.type: Easing.OutElastic }
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    // Out of the tree and not pressable while it is not drawn.
    Accessible.ignored: !button.visible
    Accessible.onPressAction: if (button.visible) button.activate()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) button.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) button.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) button.activate() }

    function activate() {
        if (!button.isLoading)
            button.pressed()
    }

    SoftShadow {
        anchors.fill: parent
        visible: !button.isLoading && button.type !== PyloButton.Secondary
        color: Theme.withOpacity(button.baseColor, 0.25)
        radius: fill.radius
        offsetY: 6
        blurRadius: 12
    }

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: Math.min(32, height / 2)
        antialiasing: true
        gradient: Gradient {
            GradientStop { position: 0; color: button.topColor }
            GradientStop { position: 1; color: button.bottomColor }
        }
    }

    Spinner {
        objectName: "buttonSpinner"
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: button.isLoading
        color: Theme.colors.disabled
        strokeWidth: 2.5
    }

    Row {
        objectName: "buttonContent"
        anchors.centerIn: parent
        spacing: 8
        visible: !button.isLoading

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon !== ""
            name: button.icon
            size: 20
            color: button.contentColor
        }
        Text {
            textFormat: Text.PlainText
            objectName: "buttonText"
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.contentColor
            font.pixelSize: 17 * Theme.fontScale
            font.weight: Font.Medium
        }
    }

    PressHandler {
        id: tap
        enabled: !button.isLoading
        onTapped: button.activate()
    }
    HoverHandler {
        id: hover
        enabled: !button.isLoading
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        controlRadius: fill.radius
    }
}
