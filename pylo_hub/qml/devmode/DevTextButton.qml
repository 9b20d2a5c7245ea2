import QtQuick
import Pylo.Hub

// A small button of the cabinet: outlined text, or `raised` (filled with the primary colour).
Pressable {
    id: button

    property string text
    property string icon
    property bool raised: false
    property bool outlined: true

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 36
    radius: height / 2
    color: raised ? (button.pressed ? Theme.withOpacity(Theme.colors.primary, 0.85) : Theme.colors.primary)
                  : (button.hovered ? Theme.withOpacity(Theme.colors.primary, 0.08) : "transparent")
    border.width: raised || !outlined ? 0 : 1
    border.color: Theme.colors.outline
    // A button its tile does not draw (the review request of an add-on under review) is neither
    // in the accessibility tree nor pressable, as no Pressable that is not drawn is.
    Accessible.name: button.text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon !== ""
            name: button.icon
            size: 18
            color: button.raised ? Theme.colors.onPrimary : Theme.colors.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            color: button.raised ? Theme.colors.onPrimary : Theme.colors.primary
            font.pixelSize: 14 * Theme.fontScale
            font.weight: Font.Medium
        }
    }
}
