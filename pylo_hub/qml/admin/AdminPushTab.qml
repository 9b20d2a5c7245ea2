import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The push broadcast form.
Flickable {
    id: tab
    objectName: "adminPushTab"
    property AdminBloc bloc
    contentHeight: column.height + 32
    clip: true

    AdminPushModel { id: form; bloc: tab.bloc }

    Column {
        id: column
        x: 16; y: 16
        width: tab.width - 32
        spacing: 14

        Rectangle {
            width: parent.width
            height: 96
            radius: 20
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.withOpacity(Theme.colors.primary, 0.7) }
                GradientStop { position: 1; color: Theme.colors.primary }
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                spacing: 14
                Rectangle {
                    width: 56; height: 56; radius: 28
                    color: Qt.rgba(1, 1, 1, 0.2)
                    Icon { anchors.centerIn: parent; name: "bell"; size: 32; color: "white" }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: column.width - 110
                    Text { text: "Массовая рассылка"; color: "white"; font.pixelSize: 20 * Theme.fontScale; font.weight: Font.DemiBold }
                    Text {
                        width: parent.width
                        text: "Отправка Push-уведомлений всем подписанным пользователям"
                        wrapMode: Text.Wrap
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font.pixelSize: 13 * Theme.fontScale
                    }
                }
            }
        }

        Text { text: "Заголовок"; color: Theme.colors.onSurface; font.pixelSize: 14 * Theme.fontScale; font.weight: Font.DemiBold }
        TextField {
            id: titleField
            objectName: "pushTitle"
            width: parent.width
            placeholderText: "Например: Важное обновление"
            text: form.title
            onTextEdited: form.title = text
            Accessible.name: "Заголовок"
            background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerLow }
        }
        Text {
            objectName: "pushTitleError"
            visible: text !== ""
            text: form.titleError
            color: Theme.colors.error
            font.pixelSize: 12 * Theme.fontScale
        }
        Text { text: "Текст уведомления"; color: Theme.colors.onSurface; font.pixelSize: 14 * Theme.fontScale; font.weight: Font.DemiBold }
        TextArea {
            id: bodyField
            objectName: "pushBody"
            width: parent.width
            height: Math.max(96, implicitHeight)
            wrapMode: TextEdit.Wrap
            placeholderText: "Подробный текст..."
            text: form.body
            onTextChanged: if (text !== form.body) form.body = text
            Accessible.name: "Текст уведомления"
            background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerLow }
        }
        Text {
            objectName: "pushBodyError"
            visible: text !== ""
            text: form.bodyError
            color: Theme.colors.error
            font.pixelSize: 12 * Theme.fontScale
        }
        Rectangle {
            objectName: "pushSend"
            width: parent.width
            height: 56
            radius: 16
            color: Theme.colors.primary
            opacity: form.sending ? 0.6 : 1
            Accessible.role: Accessible.Button
            Accessible.name: "ОТПРАВИТЬ УВЕДОМЛЕНИЕ"
            Spinner {
                anchors.centerIn: parent
                visible: form.sending
                width: 24; height: 24
                color: "white"
                strokeWidth: 3
            }
            Text {
                anchors.centerIn: parent
                visible: !form.sending
                text: "➤  ОТПРАВИТЬ УВЕДОМЛЕНИЕ"
                color: "white"
                font.pixelSize: 16 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            TapHandler {
                enabled: !form.sending
                onTapped: {
                    if (form.send())
                        tab.forceActiveFocus()
                }
            }
        }
    }
}
