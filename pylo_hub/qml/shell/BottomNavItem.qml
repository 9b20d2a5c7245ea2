import QtQuick
import Pylo.Hub

// One tab of the bottom bar. Selected: a tinted pill with the filled icon and the label beside
// it; otherwise the outlined icon alone. The label opens and closes with a spring.
Item {
    id: item

    property string icon
    property string selectedIcon
    property string label
    property bool isSelected: false

    signal tapped()

    implicitWidth: pill.width
    implicitHeight: 48
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTab
    Accessible.name: item.label
    // A tab says it is the current one by being selected, as a screen reader expects of tabs.
    Accessible.selectable: true
    Accessible.selected: item.isSelected
    Accessible.ignored: !item.visible
    Accessible.onPressAction: item.activate()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) item.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) item.activate() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) item.activate() }

    function activate() {
        if (item.visible)
            item.tapped()
    }

    Rectangle {
        id: pill
        objectName: "tabBackground"
        anchors.verticalCenter: parent.verticalCenter
        x: (item.width - width) / 2
        width: 16 + 24 + labelBox.width + 16
        height: 48
        radius: 24
        color: Theme.withOpacity(Theme.colors.primary, item.isSelected ? 0.15 : 0)
        Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }

        Icon {
            id: glyph
            objectName: "tabIcon"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: item.isSelected ? item.selectedIcon : item.icon
            filled: item.isSelected && item.selectedIcon === item.icon
            size: 24
            color: item.isSelected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            NumberAnimation on scale {
                id: popIn
                from: 0.6
                to: 1
                duration: 300
                easing.type: Easing.OutBack
            }
        }
        Item {
            id: labelBox
            anchors.left: glyph.right
            anchors.verticalCenter: parent.verticalCenter
            height: labelText.implicitHeight
            width: item.isSelected ? labelText.implicitWidth + 8 : 0
            clip: true
            Behavior on width { NumberAnimation { duration: 500; easing.type: Easing.OutElastic } }

            Text {
                textFormat: Text.PlainText
                id: labelText
                objectName: "bottomTabLabel"
                x: 8
                text: item.label
                maximumLineCount: 1
                color: Theme.colors.primary
                font.pixelSize: 14 * Theme.fontScale
                font.weight: Font.Medium
            }
        }
    }

    // Every change of selection changes the icon (another one, or the same one filled in), and
    // the new one scales in.
    onIsSelectedChanged: popIn.restart()

    PressHandler {
        onTapped: item.activate()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        anchors.fill: pill
        controlRadius: 24
    }
}
