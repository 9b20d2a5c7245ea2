import QtQuick
import Pylo.Hub

// A row with a leading icon, a title over a subtitle and a switch at its end. The owner keeps
// the value: a tap on the row or the switch (or Space) asks for the other value through
// toggled(on); bind `checked` to the owner's state.
//
//     SwitchTile {
//         objectName: "amoledSwitch"              // the switch itself: amoledSwitchControl
//         icon: "moon"
//         title: "AMOLED-темный режим"
//         subtitle: "Использовать абсолютно черный цвет для темной темы"
//         checked: themeBloc.useAmoled
//         onToggled: (on) => viewModel.setAmoled(on)
//     }
Item {
    id: tile

    property string icon
    property color iconColor: Theme.colors.primary
    property string title
    property string subtitle
    property color subtitleColor: Theme.colors.onSurfaceVariant
    property bool checked: false

    signal toggled(bool on)

    function activate() {
        if (tile.enabled && tile.visible)
            tile.toggled(!tile.checked)
    }

    implicitWidth: 320
    implicitHeight: Math.max(64, texts.implicitHeight + 24)
    opacity: enabled ? 1 : 0.5

    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: tile.title
    Accessible.description: tile.subtitle
    Accessible.checkable: true
    Accessible.checked: tile.checked
    Accessible.onPressAction: tile.activate()
    Accessible.onToggleAction: tile.activate()
    Accessible.ignored: !tile.visible
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) tile.activate() }
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) tile.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) tile.activate() }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: tap.pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.08)
             : hover.hovered ? Theme.withOpacity(Theme.colors.onSurface, 0.04) : "transparent"
    }

    Icon {
        id: leading
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: tile.icon !== ""
        name: tile.icon
        color: tile.iconColor
    }

    Column {
        id: texts
        anchors.left: leading.visible ? leading.right : parent.left
        anchors.leftMargin: 16
        anchors.right: control.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: tile.objectName + "Title"
            width: parent.width
            text: tile.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
            font.weight: Font.Medium
        }
        Text {
            objectName: tile.objectName + "Subtitle"
            width: parent.width
            visible: tile.subtitle !== ""
            text: tile.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: tile.subtitleColor
            font.pixelSize: 13 * Theme.fontScale
        }
    }

    PyloSwitch {
        id: control
        objectName: tile.objectName + "Control"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        checked: tile.checked
        focusPolicy: Qt.NoFocus
        Accessible.ignored: true
        // The owner decides: the switch shows its value again until the owner changes it.
        onToggled: {
            const wanted = control.checked
            control.checked = Qt.binding(() => tile.checked)
            tile.toggled(wanted)
        }
    }

    PressHandler {
        id: tap
        onTapped: tile.activate()
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        controlRadius: 12
    }
}
