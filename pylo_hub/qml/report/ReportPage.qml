import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pylo.Hub

// Where a user reports a problem: the form is a page of the product's web site, so this page
// says so and opens it in the browser.
Rectangle {
    id: page

    required property ReportViewModel viewModel

    objectName: "reportPage"
    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Сообщить о проблеме"

    Item {
        id: topBar
        width: parent.width
        height: 56

        BackButton {
            objectName: "reportBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            onActivated: page.viewModel.goBack()
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "Сообщить о проблеме"
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.Medium
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 0

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "openInBrowser"
            size: 64
            color: Theme.colors.primary
        }
        Item { Layout.preferredHeight: 16 }
        Text {
            textFormat: Text.PlainText
            objectName: "reportExplanation"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Ваша ОС пока не поддерживает встроенный браузер.\nОткройте форму во внешнем браузере."
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
        }
        Item { Layout.preferredHeight: 24 }
        Button {
            id: openButton
            objectName: "reportOpenInBrowser"
            Layout.alignment: Qt.AlignHCenter
            text: "Открыть в браузере"
            Accessible.name: text
            leftPadding: 20
            rightPadding: 20
            topPadding: 12
            bottomPadding: 12
            Accessible.onPressAction: openButton.clicked()
            onClicked: page.viewModel.openInBrowser()
            // Space presses a button of the style; Return and Enter press this one too.
            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) openButton.clicked() }
            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) openButton.clicked() }
            background: Rectangle {
                radius: 12
                color: openButton.down ? Qt.darker(Theme.colors.primaryContainer, 1.1) : Theme.colors.primaryContainer
                FocusMark { target: openButton; controlRadius: 12 }
            }
            contentItem: Row {
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "launch"
                    size: 18
                    color: Theme.colors.onPrimaryContainer
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: openButton.text
                    color: Theme.colors.onPrimaryContainer
                    font.pixelSize: 14 * Theme.fontScale
                    font.weight: Font.Medium
                }
            }
        }
    }
}
