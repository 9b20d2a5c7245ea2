import QtQuick
import QtQuick.Controls.Basic
import Pylo.Hub

// "Не удалось обновить расписание" with "Повторить": it stays until it is dismissed, its action
// is pressed, or it is shown again.
Rectangle {
    id: snack

    signal retryRequested()

    function show() { snack.visible = true }
    function hide() { snack.visible = false }

    objectName: "scheduleSyncSnack"
    visible: false
    radius: 12
    color: Theme.colors.inverseSurface
    implicitHeight: 52
    Accessible.role: Accessible.AlertMessage
    Accessible.name: "Не удалось обновить расписание"

    Text {
        objectName: "scheduleSyncSnackText"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - x - actions.width - 16
        text: "Не удалось обновить расписание"
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.colors.onInverseSurface
        font.pixelSize: 14 * Theme.fontScale
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Button {
            objectName: "scheduleSyncRetry"
            text: "Повторить"
            flat: true
            Accessible.name: text
            onClicked: {
                snack.hide()
                snack.retryRequested()
            }
        }
        Button {
            objectName: "scheduleSyncDismiss"
            text: "✕"
            flat: true
            Accessible.name: "Закрыть"
            onClicked: snack.hide()
        }
    }
}
