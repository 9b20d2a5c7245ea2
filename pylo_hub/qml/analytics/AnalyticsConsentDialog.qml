import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pylo.Hub

// The question whether anonymous usage statistics may be recorded. Visible while the question it
// is given (the C++ AnalyticsConsentDialog) is open; only its two buttons close it.
Dialog {
    id: root

    required property AnalyticsConsentQuestion controller

    objectName: "analyticsConsentDialog"
    title: "Анонимная аналитика"
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: root.controller.open
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 48)

    component BodyText: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
    component Heading: BodyText {
        Layout.topMargin: 12
        font.weight: Font.DemiBold
    }
    component ListLine: BodyText {}

    contentItem: ColumnLayout {
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title

        BodyText {
            objectName: "consentIntro"
            text: "Мы собираем анонимную статистику использования приложения, чтобы улучшать его работу и находить ошибки."
        }

        Heading { text: "Что мы собираем:" }
        ColumnLayout {
            Layout.topMargin: 4
            spacing: 0
            ListLine { text: "• Время загрузки экранов" }
            ListLine { text: "• Использование функций" }
            ListLine { text: "• Информация об ошибках" }
            ListLine { text: "• Тип устройства и версия ОС" }
        }

        Heading { text: "Мы НЕ собираем:" }
        ColumnLayout {
            Layout.topMargin: 4
            spacing: 0
            ListLine { text: "• Пароли и личные данные" }
            ListLine { text: "• Содержимое расписания" }
            ListLine { text: "• Тексты новостей" }
        }

        BodyText {
            Layout.topMargin: 12
            font.italic: true
            text: "Вы можете изменить это решение в любое время в настройках."
        }
    }

    // Only these two close it: the popup never closes itself (NoAutoClose), so `visible`
    // follows the controller alone.
    footer: RowLayout {
        spacing: 8

        Item { Layout.fillWidth: true }
        Button {
            objectName: "consentDecline"
            Layout.bottomMargin: 12
            text: "Отклонить"
            flat: true
            Accessible.name: text
            // Assistive tools press it too: a button inside a popup gets no press of its own.
            Accessible.onPressAction: root.controller.decline()
            onClicked: root.controller.decline()
        }
        Button {
            objectName: "consentAllow"
            Layout.bottomMargin: 12
            Layout.rightMargin: 12
            text: "Разрешить"
            highlighted: true
            Accessible.name: text
            Accessible.onPressAction: root.controller.allow()
            onClicked: root.controller.allow()
        }
    }
}
