import QtQuick
import QtQuick.Layouts
import Pylo.Hub

// Shown in place of the main-tab frame while the stored sign-in is being checked.
Rectangle {
    id: splash

    objectName: "splashView"
    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Загрузка Pylo Hub"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item { Layout.fillHeight: true; Layout.preferredHeight: 1 }
        AppLogo {
            objectName: "splashLogo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 70
            Layout.preferredHeight: 70
            fit: Image.PreserveAspectFit
        }
        Item { Layout.preferredHeight: 16 }
        Text {
            textFormat: Text.PlainText
            objectName: "splashTitle"
            Layout.alignment: Qt.AlignHCenter
            text: "Pylo Hub"
            color: Theme.colors.onSurface
            font.pixelSize: 28 * Theme.fontScale
            font.weight: Font.DemiBold
        }
        Item { Layout.fillHeight: true; Layout.preferredHeight: 1 }
        Spinner {
            objectName: "splashSpinner"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
        }
        Item { Layout.fillHeight: true; Layout.preferredHeight: 1 }
    }
}
