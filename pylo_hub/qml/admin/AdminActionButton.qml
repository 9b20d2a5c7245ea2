import QtQuick
import Pylo.Hub

// A tonal or filled button of the admin tabs, with a text or, given `icon`, an icon of the kit
// (then `text` is what a screen reader names it; with `withText` the text follows the icon).
Rectangle {
    id: button
    property string text
    property string icon
    property color tint: Theme.colors.primary
    property bool filled: false
    property bool withText: false
    readonly property bool iconOnly: button.icon !== "" && !button.withText
    property bool enabledState: true
    signal activated()
    radius: 12
    implicitHeight: 36
    implicitWidth: button.iconOnly ? implicitHeight : content.implicitWidth + 28
    opacity: enabledState ? 1 : 0.45
    color: filled ? tint : Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    Accessible.role: Accessible.Button
    Accessible.name: text
    // Pressed as a tap would press it; out of the tree and not pressable while it is not drawn.
    Accessible.ignored: !button.visible
    Accessible.onPressAction: if (button.visible && button.enabledState) button.activated()
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        Icon {
            objectName: "actionIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon !== ""
            name: button.icon
            size: 20
            color: button.filled ? "white" : button.tint
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            visible: !button.iconOnly
            text: button.text
            textFormat: Text.PlainText
            color: button.filled ? "white" : button.tint
            font.pixelSize: 13 * Theme.fontScale
            font.weight: Font.DemiBold
        }
    }
    TapHandler {
        enabled: button.enabledState
        onTapped: button.activated()
    }
}
