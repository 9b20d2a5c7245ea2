import QtQuick
import Pylo.Hub

// A labelled field of the work-mode page that opens a selection sheet: the chosen value (or a
// placeholder) cut to one line, and a chevron. Disabled it is dimmed and ignores taps.
Column {
    id: field

    property string label
    property string value
    property string placeholder
    property string icon
    property bool disabled: false
    readonly property bool hasValue: value !== ""

    signal tapped()

    spacing: 8
    Accessible.ignored: true

    Row {
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: field.icon
            size: 15
            color: Theme.withOpacity(Theme.colors.primary, 0.8)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: field.label
            textFormat: Text.PlainText
            color: Theme.withOpacity(Theme.colors.onSurface, 0.65)
            font.pixelSize: 13 * Theme.fontScale
            font.weight: Font.DemiBold
        }
    }

    Item {
        id: box
        objectName: field.objectName + "Box"
        width: field.width
        height: valueText.implicitHeight + 28
        // A disabled field is skipped by Tab and says it is unavailable.
        enabled: !field.disabled
        activeFocusOnTab: true
        Accessible.role: Accessible.ComboBox
        Accessible.name: field.label + ": " + (field.hasValue ? field.value : field.placeholder)
        Accessible.ignored: !box.visible
        Accessible.onPressAction: box.activate()
        Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) box.activate() }
        Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) box.activate() }
        Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) box.activate() }

        function activate() {
            if (box.visible && box.enabled)
                field.tapped()
        }

        // Pressing raises a soft glow under the box.
        property real press: tap.pressed && !field.disabled ? 1 : 0
        Behavior on press { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        SoftShadow {
            anchors.fill: parent
            visible: box.press > 0
            color: Theme.withOpacity(Theme.colors.primary, 0.10 * box.press)
            radius: 14
            blurRadius: 12 * box.press
            offsetY: 3 * box.press
        }

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: field.disabled ? Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
                                  : Theme.colors.surfaceContainerHighest
            border.width: !field.disabled && field.hasValue ? 1.5 : 0
            border.color: Theme.withOpacity(Theme.colors.primary, 0.35)
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        Text {
            id: valueText
            objectName: field.objectName + "Value"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: field.hasValue ? field.value : field.placeholder
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: field.hasValue ? Theme.colors.onSurface : Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.55)
            font.pixelSize: 15 * Theme.fontScale
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "chevronDown"
            size: 20
            color: field.disabled ? Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.3) : Theme.colors.onSurfaceVariant
        }
        PressHandler {
            id: tap
            onTapped: box.activate()
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        FocusMark { controlRadius: 14 }
    }
}
