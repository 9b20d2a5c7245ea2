import QtQuick
import Pylo.Hub

// One tab in the desktop sidebar: icon and label when the sidebar is expanded, the icon alone,
// centred, when it is collapsed. Selected, hovered and plain looks change over 200 ms.
Item {
    id: item

    property string icon
    property string selectedIcon
    property string label
    property bool isSelected: false
    property bool isExpanded: false

    signal tapped()

    readonly property bool isHovered: hover.hovered
    readonly property color contentColor: item.isSelected ? Theme.colors.primary
                                        : item.isHovered ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant

    implicitWidth: item.isExpanded ? 184 : 64
    implicitHeight: 52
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
        objectName: "tabBackground"
        anchors.fill: parent
        radius: 12
        color: item.isSelected ? Theme.withOpacity(Theme.colors.primary, 0.15)
             : item.isHovered ? Theme.colors.surfaceContainerHighest : Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0)
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.OutQuad } }
    }

    Row {
        x: item.isExpanded ? 16 : (item.width - 24) / 2
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.isSelected ? item.selectedIcon : item.icon
            filled: item.isSelected && item.selectedIcon === item.icon
            size: 24
            color: item.contentColor
            Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.OutQuad } }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "tabLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: item.isExpanded
            width: item.width - 16 - 24 - 16 - 12
            text: item.label
            elide: Text.ElideRight
            maximumLineCount: 1
            color: item.contentColor
            font.pixelSize: 16 * Theme.fontScale
            // The sidebar keeps its width; at a large text scale the label gives up some of its
            // size (never below the unscaled 16) before it is cut.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 16
            font.weight: Font.Medium
        }
    }

    PressHandler {
        onTapped: item.activate()
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        controlRadius: 12
    }
}
