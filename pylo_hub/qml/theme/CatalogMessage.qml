import QtQuick
import Pylo.Hub

// The catalog's failure or empty view: a symbol in a rounded box, a title, a text and an
// optional button.
Column {
    id: message

    required property string icon
    required property string title
    required property string text
    property string buttonText
    property string buttonIcon
    property color tint: Theme.colors.primary
    property bool isError: false

    signal activated()

    spacing: 0
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message.title

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 84; height: 84; radius: 24
        color: message.isError ? Theme.withOpacity(Theme.colors.error, 0.1) : "transparent"
        gradient: message.isError ? null : diagonal
        Gradient {
            id: diagonal
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.withOpacity(Theme.colors.primary, 0.15) }
            GradientStop { position: 1; color: Theme.withOpacity(Theme.colors.primary, 0.05) }
        }
        Icon { anchors.centerIn: parent; name: message.icon; size: 40; color: message.isError ? Theme.colors.error : Theme.colors.primary }
        scale: 0.8
        Component.onCompleted: scale = 1
        Behavior on scale { NumberAnimation { duration: 400; easing.type: Easing.OutBack } }
    }
    Item { width: 1; height: 20 }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: message.title
        textFormat: Text.PlainText
        color: Theme.colors.onSurface
        font.pixelSize: 20 * Theme.fontScale
        font.weight: Font.DemiBold
    }
    Item { width: 1; height: 8 }
    Text {
        objectName: "messageText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: message.text
        textFormat: Text.PlainText
        color: Theme.colors.onSurfaceVariant
        font.pixelSize: 14 * Theme.fontScale
        lineHeight: 1.45
    }
    Item { width: 1; height: 24; visible: message.buttonText.length > 0 }
    PyloButton {
        objectName: "messageButton"
        visible: message.buttonText.length > 0
        width: parent.width
        text: message.buttonText
        icon: message.buttonIcon
        onPressed: message.activated()
    }
}
