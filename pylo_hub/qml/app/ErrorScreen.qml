import QtQuick

// Shown in place of a view that could not be built, and when start-up fails. It depends on
// nothing of the application (no theme, no navigation), so it renders whatever else broke.
FocusScope {
    id: screen

    // The error's text, secrets already masked.
    required property string errorText
    // The way out that its host offers ("Вернуться назад", "Повторить"); none when empty.
    property string actionText: ""
    readonly property color color: "#FFF44336"
    signal action()

    objectName: "errorScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: heading.text

    Rectangle {
        anchors.fill: parent
        color: screen.color
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        spacing: 16

        // The error-report icon: a ring with an exclamation mark.
        Rectangle {
            objectName: "errorScreenIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            radius: 48
            color: "transparent"
            border.color: "#FFB71C1C"
            border.width: 8
            Accessible.role: Accessible.Graphic
            Accessible.name: "Ошибка"

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 22
                width: 10
                height: 34
                radius: 4
                color: "#FFB71C1C"
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 62
                width: 10
                height: 10
                radius: 5
                color: "#FFB71C1C"
            }
        }

        Text {
            id: heading
            objectName: "errorScreenHeading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Произошла непредвиденная ошибка"
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.bold: true
            color: "#FF000000"
        }

        Rectangle {
            width: parent.width
            height: details.implicitHeight + 24
            radius: 8
            color: "#FFEEEEEE"

            Text {
                id: details
                objectName: "errorScreenDetails"
                anchors.fill: parent
                anchors.margins: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                text: screen.errorText
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 12
                color: "#FF000000"
            }
        }

        Rectangle {
            id: actionButton
            objectName: "errorScreenAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: screen.actionText !== ""
            width: actionLabel.implicitWidth + 48
            height: 44
            radius: 22
            color: actionTap.pressed ? "#FFE0E0E0" : "#FFFFFFFF"
            // The one control: it holds the keyboard focus from the start, and shows it.
            focus: visible
            activeFocusOnTab: visible
            border.width: activeFocus ? 3 : 0
            border.color: "#FF000000"
            Accessible.role: Accessible.Button
            Accessible.name: actionLabel.text
            // Without a way out the button is not drawn: it leaves the tree and no key or
            // assistive press reaches a host that offered nothing.
            Accessible.ignored: !actionButton.visible
            Accessible.onPressAction: actionButton.press()
            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) actionButton.press() }
            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) actionButton.press() }
            Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) actionButton.press() }
            function press() {
                if (actionButton.visible)
                    screen.action()
            }

            Text {
                id: actionLabel
                anchors.centerIn: parent
                text: screen.actionText
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: "#FFB71C1C"
            }
            // Written out rather than the kit's press handler, which this screen does not
            // import: a press released on the button is a click however long it was held.
            TapHandler {
                id: actionTap
                gesturePolicy: TapHandler.WithinBounds
                longPressThreshold: 86400
                onTapped: actionButton.press()
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
