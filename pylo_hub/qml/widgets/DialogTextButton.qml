import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A flat text action of a dialog's footer ("Отмена", "Сохранить"); with a `fillColor` it is a
// filled pill instead (a destructive confirmation: white on the error colour).
//
//     DialogTextButton { objectName: "saveButton"; text: "Сохранить"; onActivated: save() }
Button {
    id: button

    property color textColor: Theme.colors.primary
    property color fillColor: "transparent"
    readonly property bool isFilled: button.fillColor.a > 0
    signal activated()

    flat: true
    // Tab reaches it; a click does not leave the keyboard (and its mark) on it.
    focusPolicy: Qt.TabFocus
    leftPadding: 16
    rightPadding: 16
    Accessible.role: Accessible.Button
    Accessible.name: button.text
    // Not drawn (an action of a row that does not offer it), it leaves the tree and nothing
    // presses it.
    Accessible.ignored: !button.visible
    // Assistive tools press it too: a button inside a popup gets no press of its own.
    Accessible.onPressAction: button.activate()
    onClicked: button.activate()
    // Space presses a button of the style already; Return and Enter press this one too.
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) button.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) button.activate() }

    function activate() {
        if (button.visible && button.enabled)
            button.activated()
    }

    background: Rectangle {
        implicitHeight: 40
        radius: 20
        color: button.isFilled
             ? (button.down ? Qt.darker(button.fillColor, 1.15)
                : button.hovered || button.activeFocus ? Qt.lighter(button.fillColor, 1.08) : button.fillColor)
             : button.down ? Theme.withOpacity(button.textColor, 0.16)
             : button.hovered || button.activeFocus ? Theme.withOpacity(button.textColor, 0.08) : "transparent"

        FocusMark {
            target: button
            controlRadius: parent.radius
        }
    }
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: button.enabled ? button.textColor : Theme.colors.disabled
        font.pixelSize: 14 * Theme.fontScale
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
