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

    // The box grows in whenever the view appears (it is made once and shown later): the error's
    // from 80 % while its symbol fades in, the empty view's from 85 %.
    onVisibleChanged: if (message.visible) growIn.restart()
    Component.onCompleted: if (message.visible) growIn.restart()

    // The error's box is one colour; the empty view's runs diagonally from 15 % to 5 % primary.
    DiagonalGradientBox {
        id: box
        objectName: "messageBox"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 84; height: 84; radius: 24
        from: message.isError ? Theme.withOpacity(Theme.colors.error, 0.1) : Theme.withOpacity(Theme.colors.primary, 0.15)
        to: message.isError ? Theme.withOpacity(Theme.colors.error, 0.1) : Theme.withOpacity(Theme.colors.primary, 0.05)
        Icon {
            id: symbol
            objectName: "messageSymbol"
            anchors.centerIn: parent
            name: message.icon
            size: 40
            color: message.isError ? Theme.colors.error : Theme.colors.primary
        }
    }
    ParallelAnimation {
        id: growIn
        NumberAnimation {
            target: box; property: "scale"; from: message.isError ? 0.8 : 0.85; to: 1
            duration: 400; easing.type: Easing.OutBack
        }
        NumberAnimation { target: symbol; property: "opacity"; from: message.isError ? 0 : 1; to: 1; duration: 400 }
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
