import QtQuick
import QtQuick.Layouts
import Pylo.Hub

// What a location of no route shows: what was asked for, and the way home ("/", which leads
// to the schedule, or to the sign-in page when signed out).
Rectangle {
    id: page

    required property string location
    required property AppRouter router
    property string title: "Страница не найдена"
    property string message: "По адресу «" + page.location + "» ничего нет."

    objectName: "notFoundPage"
    color: Theme.pageBackground

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(400, page.width - 48)
        spacing: 16

        Text {
            textFormat: Text.PlainText
            objectName: "routerNoticeTitle"
            Layout.fillWidth: true
            text: page.title
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "routerNoticeMessage"
            Layout.fillWidth: true
            text: page.message
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
        }
        PyloButton {
            objectName: "routerHomeButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "На главную"
            onPressed: page.router.go("/")
        }
    }
}
