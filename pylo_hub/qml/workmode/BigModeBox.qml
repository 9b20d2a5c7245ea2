import QtQuick
import Pylo.Hub

// A large mode tile of the work-mode page: an icon over its label, highlighted while selected,
// shrinking a little while pressed. The tap runs when a press is released on it.
Item {
    id: tile

    property string icon
    property string label
    property bool selected: false

    signal tapped()

    implicitHeight: 100
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: tile.label
    Accessible.checkable: true
    Accessible.checked: tile.selected
    // A screen reader's default action on a radio button is its toggle.
    Accessible.ignored: !tile.visible
    Accessible.onPressAction: tile.activate()
    Accessible.onToggleAction: tile.activate()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) tile.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) tile.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) tile.activate() }

    function activate() {
        if (tile.visible && tile.enabled)
            tile.tapped()
    }

    readonly property color accent: tile.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant

    scale: tap.pressed ? 0.94 : 1.0
    Behavior on scale {
        NumberAnimation { duration: tap.pressed ? 120 : 200; easing.type: Easing.InOutQuad }
    }

    SoftShadow {
        anchors.fill: parent
        opacity: tile.selected ? 1 : 0
        color: Theme.withOpacity(Theme.colors.primary, 0.18)
        radius: 18
        offsetY: 4
        blurRadius: 12
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: tile.selected ? Theme.withOpacity(Theme.colors.primaryContainer, 0.35) : Theme.colors.surfaceContainerHighest
        border.width: 2
        border.color: tile.selected ? Theme.withOpacity(Theme.colors.primary, 0.6) : "transparent"
        Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
    }
    Column {
        anchors.centerIn: parent
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: tile.icon
            size: 28
            color: tile.accent
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        Text {
            objectName: tile.objectName + "Label"
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: tile.accent
            font.pixelSize: 16 * Theme.fontScale
            font.weight: tile.selected ? Font.Bold : Font.DemiBold
            Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
        }
    }
    PressHandler {
        id: tap
        onTapped: tile.activate()
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusMark { controlRadius: 18 }
}
