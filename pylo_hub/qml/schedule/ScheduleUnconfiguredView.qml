import QtQuick
import Pylo.Hub

// No work mode yet: the invitation to choose one.
Item {
    id: root

    signal chooseRequested()

    objectName: "scheduleUnconfiguredView"
    implicitHeight: content.height + 96

    Column {
        id: content
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12

        Icon {
            id: icon
            anchors.horizontalCenter: parent.horizontalCenter
            name: "tune"
            size: 56
            color: Theme.withOpacity(Theme.colors.primary, 0.7)
            opacity: 0
            property real shift: -0.1
            transform: Translate { y: icon.shift * icon.height }
            ParallelAnimation {
                running: true
                NumberAnimation { target: icon; property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
                NumberAnimation { target: icon; property: "shift"; from: -0.1; to: 0; duration: 400; easing.type: Easing.OutCubic }
            }
        }
        Text {
            objectName: "unconfiguredTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Режим работы не выбран"
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Выберите режим работы, чтобы увидеть расписание"
            textFormat: Text.PlainText
            color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
            font.pixelSize: 14 * Theme.fontScale
        }
        Item { width: 1; height: 8 }
        PyloButton {
            id: choose
            objectName: "chooseWorkMode"
            width: parent.width
            text: "Выбрать режим"
            icon: "tune"
            opacity: 0
            property real shift: 0.1
            transform: Translate { y: choose.shift * choose.height }
            onPressed: root.chooseRequested()
            SequentialAnimation {
                running: true
                PauseAnimation { duration: 150 }
                ParallelAnimation {
                    NumberAnimation { target: choose; property: "opacity"; from: 0; to: 1; duration: 450; easing.type: Easing.OutCubic }
                    NumberAnimation { target: choose; property: "shift"; from: 0.1; to: 0; duration: 450; easing.type: Easing.OutCubic }
                }
            }
        }
    }
}
