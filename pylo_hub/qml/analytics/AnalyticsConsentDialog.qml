import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pylo.Hub

// The question whether anonymous usage statistics may be recorded: the kit's dialog, centred in
// the window, with "Отклонить" as its text action and "Разрешить" as its filled one. Visible while
// the question it is given (the C++ AnalyticsConsentDialog) is open; neither a press outside it
// nor Escape closes it, only its two buttons do.
ConfirmDialog {
    id: root

    required property AnalyticsConsentQuestion controller

    objectName: "analyticsConsentDialog"
    title: "Анонимная аналитика"
    cancelText: "Отклонить"
    confirmText: "Разрешить"
    destructive: false
    filled: true
    closePolicy: Popup.NoAutoClose
    visible: root.controller.open
    // Made when first asked, inside the frame: the window's overlay is its parent, so it is
    // centred in the window and sized by it, whatever holds it.
    parent: Overlay.overlay

    onConfirmed: root.controller.allow()
    // Closed by "Отклонить"; a question that the controller closed itself (its frame went) has
    // already had its answer.
    onCancelled: if (root.controller.open) root.controller.decline()

    component BodyText: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Theme.colors.onSurfaceVariant
        font.pixelSize: 14 * Theme.fontScale
        lineHeight: 1.2
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Heading: BodyText {
        Layout.topMargin: 12
        color: Theme.colors.onSurface
        font.weight: Font.DemiBold
    }

    // Its height is the column's at the dialog's width (see ConfirmDialog's texts).
    contentItem: Item {
        implicitHeight: column.implicitHeight
        ColumnLayout {
            id: column
            width: root.availableWidth
            spacing: 0

            BodyText {
                objectName: "consentIntro"
                text: "Мы собираем анонимную статистику использования приложения, чтобы улучшать его работу и находить ошибки."
            }

            Heading { text: "Что мы собираем:" }
            ColumnLayout {
                Layout.topMargin: 4
                Layout.fillWidth: true
                spacing: 0
                BodyText { text: "• Время загрузки экранов" }
                BodyText { text: "• Использование функций" }
                BodyText { text: "• Информация об ошибках" }
                BodyText { text: "• Тип устройства и версия ОС" }
            }

            Heading { text: "Мы НЕ собираем:" }
            ColumnLayout {
                Layout.topMargin: 4
                Layout.fillWidth: true
                spacing: 0
                BodyText { text: "• Пароли и личные данные" }
                BodyText { text: "• Содержимое расписания" }
                BodyText { text: "• Тексты новостей" }
            }

            BodyText {
                Layout.topMargin: 12
                font.italic: true
                text: "Вы можете изменить это решение в любое время в настройках."
            }
        }
    }
}
