import QtQuick
import QtQuick.Controls
import Pylo.Hub

// Asks before an add-on goes to the administrators for review.
Popup {
    id: dialog

    property string addonId: ""
    signal confirmed(string addonId)

    function ask(id) {
        dialog.addonId = id
        dialog.open()
    }

    objectName: "submitDialog"
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 420) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24
    background: Rectangle {
        color: Theme.colors.surfaceContainerHigh
        radius: 24
    }

    contentItem: Column {
        spacing: 16
        Text {
            text: "Отправить на модерацию"
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: "Вы уверены, что хотите отправить это расширение на проверку администратором? Вы не сможете изменять его до завершения проверки."
            textFormat: Text.PlainText
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            DevTextButton {
                objectName: "submitCancel"
                text: "Отмена"
                outlined: false
                onActivated: dialog.close()
            }
            DevTextButton {
                objectName: "submitConfirm"
                text: "Отправить"
                outlined: false
                onActivated: {
                    dialog.close()
                    dialog.confirmed(dialog.addonId)
                }
            }
        }
    }
}
