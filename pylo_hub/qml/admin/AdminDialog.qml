import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The admin tabs' confirmation: a title, a question, "Отмена" and the confirming action; with
// withReason, a field for an optional reason.
Popup {
    id: dialog
    property string title
    property string message
    property string confirmText: "Подтвердить"
    property bool danger: false
    property bool withReason: false
    property string reasonHint: "Причина..."
    readonly property string reason: reasonField.text
    signal confirmed(string reason)

    function ask() {
        reasonField.text = ""
        open()
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 20
    background: Rectangle { radius: 24; color: Theme.colors.surfaceContainerHigh }

    contentItem: Column {
        spacing: 14
        Text {
            objectName: "adminDialogTitle"
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 18 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "adminDialogText"
            width: parent.width
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
        }
        TextField {
            id: reasonField
            objectName: "adminDialogReason"
            visible: dialog.withReason
            width: parent.width
            placeholderText: dialog.reasonHint
            Accessible.name: dialog.reasonHint
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AdminActionButton {
                objectName: "adminDialogCancel"
                text: "Отмена"
                tint: Theme.colors.onSurfaceVariant
                onActivated: dialog.close()
            }
            AdminActionButton {
                objectName: "adminDialogConfirm"
                text: dialog.confirmText
                filled: dialog.danger
                tint: dialog.danger ? Theme.colors.error : Theme.colors.primary
                onActivated: {
                    dialog.close()
                    dialog.confirmed(reasonField.text)
                }
            }
        }
    }
}
