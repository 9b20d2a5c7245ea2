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

        Item {
            objectName: "pushHeader"
            width: parent.width
            height: 96
            SoftShadow {
                objectName: "pushHeaderGlow"
                anchors.fill: parent
                radius: 20
                hollow: true
                readonly property var token: Theme.primaryGlow(Theme.colors.primary, 15, 0.3, 0, 8)
                color: token.color
                offsetX: token.offsetX
                offsetY: token.offsetY
                blurRadius: token.blurRadius
            }
            DiagonalGradientBox {
                anchors.fill: parent
                radius: 20
                from: Theme.withOpacity(Theme.colors.primary, 0.7)
                to: Theme.colors.primary
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                spacing: 14
                Rectangle {
                    width: 56; height: 56; radius: 28
                    color: Qt.rgba(1, 1, 1, 0.2)
                    Icon { anchors.centerIn: parent; name: "megaphone"; size: 32; color: "white" }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: column.width - 110
                    Text { text: "Массовая рассылка"; color: "white"; font.pixelSize: 20 * Theme.fontScale; font.weight: Font.DemiBold; textFormat: Text.PlainText }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: "Отправка Push-уведомлений всем подписанным пользователям"
                        wrapMode: Text.Wrap
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font.pixelSize: 13 * Theme.fontScale
                    }
                }
            }
        }

        Text { text: "Заголовок"; color: Theme.colors.onSurface; font.pixelSize: 14 * Theme.fontScale; font.weight: Font.DemiBold; textFormat: Text.PlainText }
        TextField {
            id: titleField
            objectName: "pushTitle"
            width: parent.width
            placeholderText: "Например: Важное обновление"
            placeholderTextColor: Theme.withOpacity(Theme.colors.onSurface, 0.5)
            color: Theme.colors.onSurface
            text: form.title
            onTextEdited: form.title = text
            Accessible.name: "Заголовок"
            background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerLow }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "pushTitleError"
            visible: text !== ""
            text: form.titleError
            color: Theme.colors.error
            font.pixelSize: 12 * Theme.fontScale
        }
        Text { text: "Текст уведомления"; color: Theme.colors.onSurface; font.pixelSize: 14 * Theme.fontScale; font.weight: Font.DemiBold; textFormat: Text.PlainText }
        TextArea {
            id: bodyField
            objectName: "pushBody"
            width: parent.width
            height: Math.max(96, implicitHeight)
            wrapMode: TextEdit.Wrap
            placeholderText: "Подробный текст..."
            placeholderTextColor: Theme.withOpacity(Theme.colors.onSurface, 0.5)
            color: Theme.colors.onSurface
            text: form.body
            onTextChanged: if (text !== form.body) form.body = text
            Accessible.name: "Текст уведомления"
            background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerLow }
            // A text area would take Tab as a character: it moves the focus, as in every field.
            Keys.onTabPressed: (event) => {
                const next = bodyField.nextItemInFocusChain(true)
                if (next)
                    next.forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onBacktabPressed: (event) => {
                const previous = bodyField.nextItemInFocusChain(false)
                if (previous)
                    previous.forceActiveFocus(Qt.BacktabFocusReason)
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "pushBodyError"
            visible: text !== ""
            text: form.bodyError
            color: Theme.colors.error
            font.pixelSize: 12 * Theme.fontScale
        }
        // The kit's button: a tap, Return or Space, or an assistive press sends; while the
        // broadcast runs it shows only its spinner and takes no press.
        PyloButton {
            id: send
            objectName: "pushSend"
            width: parent.width
            height: 56
            icon: "send"
            text: "ОТПРАВИТЬ УВЕДОМЛЕНИЕ"
            isLoading: form.sending
            // A sent form takes the focus out of its fields; a press from the keyboard keeps it here.
            onPressed: {
                if (form.send() && !send.activeFocus)
                    tab.forceActiveFocus()
            }
        }
    }
}
