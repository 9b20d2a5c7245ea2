import QtQuick
import Pylo.Hub

// The bar of one message at the bottom of the window, as SnackBarOverlay draws what pages ask of
// SnackBarHost: its text, with either an icon before it, both centred in one row (the connection's
// messages), or an action and a close mark at its end (a message that stays until one of them is
// pressed). A timed message closes by itself after `duration`.
Rectangle {
    id: bar

    // In milliseconds; 0 keeps the message up until it is dismissed.
    property int duration: 4000
    property string text
    property color textColor: Theme.colors.onError
    property string icon
    property int textPixelSize: 14
    property int textWeight: Font.Normal
    // An action beside the text ("Повторить"), with a close mark after it; none when empty.
    property string actionText
    property color actionColor: bar.textColor

    // The action was pressed; the bar has closed.
    signal actionPressed()
    // The bar closed by its mark or its time.
    signal dismissed()

    readonly property bool hasAction: bar.actionText !== ""

    function show(message) {
        bar.text = message
        bar.visible = true
        if (bar.duration > 0)
            closer.restart()
        else
            closer.stop()
    }
    function hide() {
        closer.stop()
        bar.visible = false
    }

    visible: false
    color: Theme.colors.error
    radius: 24
    implicitHeight: Math.max(48, label.height + 28)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: bar.text
    Accessible.ignored: !bar.visible

    Row {
        id: line
        readonly property real iconSpace: bar.icon !== "" ? 16 + spacing : 0
        x: bar.icon !== "" ? (bar.width - width) / 2 : (bar.hasAction ? 16 : 20)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.icon !== ""
            name: bar.icon
            size: 16
            color: bar.textColor
        }
        Text {
            id: label
            objectName: "snackBarText"
            anchors.verticalCenter: parent.verticalCenter
            // Centred with its icon, the text is as wide as its one line (measured apart: the
            // wrapped text's own implicit width follows the width given it, a binding loop).
            width: bar.icon !== "" ? Math.min(Math.ceil(oneLine.advanceWidth), bar.width - 40 - line.iconSpace)
                 : bar.hasAction ? bar.width - 16 - actions.width - 8
                 : bar.width - 40
            text: bar.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: bar.textColor
            font.pixelSize: bar.textPixelSize * Theme.fontScale
            font.weight: bar.textWeight
        }
    }
    TextMetrics {
        id: oneLine
        font: label.font
        text: bar.text
    }

    // A control of the bar: a tint under the pointer and while pressed, the kit's focus mark
    // while focused, pressed as the kit's controls are and only while the bar is drawn. Its uses
    // give it what it takes from the bar (an inline component sees no ids around it).
    component BarButton: Pressable {
        id: control
        property color tint: "white"
        height: 36
        radius: 18
        color: control.pressed ? Theme.withOpacity(control.tint, 0.16)
             : control.hovered ? Theme.withOpacity(control.tint, 0.08) : "transparent"
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.hasAction
        spacing: 2

        BarButton {
            objectName: "snackBarAction"
            width: actionLabel.implicitWidth + 24
            tint: bar.actionColor
            Accessible.name: bar.actionText
            onActivated: {
                bar.hide()
                bar.actionPressed()
            }
            Text {
                id: actionLabel
                anchors.centerIn: parent
                text: bar.actionText
                textFormat: Text.PlainText
                color: bar.actionColor
                font.pixelSize: 14 * Theme.fontScale
                font.weight: Font.Medium
            }
        }
        BarButton {
            objectName: "snackBarClose"
            width: 36
            tint: bar.textColor
            Accessible.name: "Закрыть"
            onActivated: {
                bar.hide()
                bar.dismissed()
            }
            Icon {
                anchors.centerIn: parent
                name: "close"
                size: 18
                color: bar.textColor
            }
        }
    }

    Timer {
        id: closer
        interval: Math.max(bar.duration, 1)
        onTriggered: {
            bar.visible = false
            bar.dismissed()
        }
    }
}
