import QtQuick
import Pylo.Hub

// The question before a custom theme is deleted, on the shared bottom sheet.
BottomSheet {
    id: sheet

    property int themeId: -1

    signal confirmed(int themeId)

    function ask(id) {
        sheet.themeId = id
        sheet.open()
    }

    objectName: "deleteSheet"
    title: "Удалить тему?"
    initialFraction: 0.48
    minFraction: 0.4
    maxFraction: 0.7

    Flickable {
        width: parent.width
        height: parent.height
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: Math.min(parent.width - 48, 560)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            spacing: 14
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56; height: 56; radius: 16
                color: Theme.withOpacity(Theme.colors.error, 0.12)
                Icon { anchors.centerIn: parent; name: "delete"; color: Theme.colors.error; size: 28 }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Удалить тему?"
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 20 * Theme.fontScale
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Тема будет удалена без возможности восстановления. Если тема активна, приложение вернётся к стандартной цветовой схеме."
                textFormat: Text.PlainText
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 14 * Theme.fontScale
            }
            PyloButton {
                objectName: "confirmDelete"
                width: parent.width
                type: PyloButton.Danger
                icon: "delete"
                text: "Удалить"
                onPressed: {
                    sheet.confirmed(sheet.themeId)
                    sheet.close()
                }
            }
            DialogTextButton {
                objectName: "cancelDelete"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Отмена"
                onActivated: sheet.close()
            }
        }
    }
}
