import QtQuick
import QtQuick.Controls
import Pylo.Hub

// One session of the devices page: its device icon, name and OS line, and, when it may be
// ended, the button that asks to end it. `session` is a row of SettingsBloc.
Item {
    id: row

    required property var session
    property bool revocable: false

    signal revokeRequested()

    width: parent ? parent.width : 320
    implicitHeight: Math.max(64, texts.implicitHeight + 24)
    Accessible.role: Accessible.ListItem
    Accessible.name: row.session.deviceName + ", OS: " + row.session.osLabel

    Icon {
        id: deviceIcon
        objectName: "sessionIcon"
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        name: row.session.icon
        size: 24
        color: Theme.colors.primary
        // Which kind the icon shows, for suites.
        property string kind: row.session.icon
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 60
        anchors.right: revoke.visible ? revoke.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "sessionDeviceName"
            width: parent.width
            text: row.session.deviceName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
            font.weight: Font.Medium
        }
        Text {
            objectName: "sessionOs"
            width: parent.width
            text: "OS: " + row.session.osLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 12 * Theme.fontScale
        }
    }

    Item {
        id: revoke
        objectName: "sessionRevoke"
        visible: row.revocable
        width: 48
        height: 48
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: "Завершить сеанс"
        Accessible.description: row.session.deviceName
        // This device's own session draws no button: nothing to find or press there either.
        Accessible.ignored: !revoke.visible
        Accessible.onPressAction: if (revoke.visible) row.revokeRequested()
        Keys.onReturnPressed: row.revokeRequested()
        Keys.onSpacePressed: row.revokeRequested()
        ToolTip.visible: revokeHover.hovered
        ToolTip.text: "Завершить сеанс"
        ToolTip.delay: 500

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: revokeHover.hovered || revoke.activeFocus ? Theme.withOpacity(Theme.colors.error, 0.1) : "transparent"
        }
        Icon {
            anchors.centerIn: parent
            name: "logout"
            size: 22
            color: Theme.colors.error
        }
        PressHandler {
            onTapped: row.revokeRequested()
        }
        HoverHandler {
            id: revokeHover
            cursorShape: Qt.PointingHandCursor
        }
    }
}
