import QtQuick
import Pylo.Hub

// Names the shown week relative to this one, with its dates, between the arrows to the
// previous and the next week.
Item {
    id: root

    property string label
    // Empty when no date range could be made.
    property string range

    signal previousRequested()
    signal nextRequested()

    objectName: "weekNavigator"
    implicitHeight: 56 + (root.range !== "" ? rangeText.height + 5 : 0)

    WeekArrowButton {
        objectName: "weekPrevious"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        icon: "chevronLeft"
        accessibleName: "Предыдущая неделя"
        onActivated: root.previousRequested()
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * (16 + 40 + 8)
        spacing: 5.2
        Text {
            objectName: "weekLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
            font.weight: Font.DemiBold
            lineHeight: 1.2
            Accessible.role: Accessible.Heading
            Accessible.name: root.label
        }
        Text {
            id: rangeText
            objectName: "weekRange"
            visible: root.range !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.range
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 13 * Theme.fontScale
            lineHeight: 1.2
        }
    }

    WeekArrowButton {
        objectName: "weekNext"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        icon: "chevronRight"
        accessibleName: "Следующая неделя"
        onActivated: root.nextRequested()
    }
}
