import QtQuick
import Pylo.Hub

// A tonal or filled button of the admin tabs, with a text or, given `icon`, an icon of the kit
// (then `text` is what a screen reader names it; with `withText` the text follows the icon).
// Pressed as the kit's controls are, and not at all while `enabledState` is off.
Pressable {
    id: button
    property string text
    property string icon
    property color tint: Theme.colors.primary
    property bool filled: false
    property bool withText: false
    readonly property bool iconOnly: button.icon !== "" && !button.withText
    property bool enabledState: true
    radius: 12
    implicitHeight: 36
    implicitWidth: button.iconOnly ? implicitHeight : content.implicitWidth + 28
    enabled: button.enabledState
    opacity: enabledState ? 1 : 0.45
    color: filled ? (button.pressed ? Qt.darker(tint, 1.15) : tint)
                  : Qt.rgba(tint.r, tint.g, tint.b, button.pressed ? 0.25 : 0.15)
    Accessible.name: text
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
}
