import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The kit's switch: a track in the primary colour when on, outlined when off, with a knob that
// grows as it slides across. Everything of it is drawn here; the style gives only the behaviour
// (a press, a drag, Space), so no part of the style's own switch is drawn.
//
//     PyloSwitch {
//         objectName: "addonSwitch"
//         checked: card.addon.isActive
//         onToggled: card.toggleRequested(card.addon.id, checked)
//     }
Switch {
    id: control

    focusPolicy: Qt.TabFocus
    // The style reserves the track's room through the label's padding; with no label the switch
    // would be only its padding wide, and the track would hang past whatever holds it.
    padding: 0
    implicitWidth: implicitIndicatorWidth + leftPadding + rightPadding
    implicitHeight: implicitIndicatorHeight + topPadding + bottomPadding
    contentItem: Item {}
    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 16
        color: control.checked ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: Theme.colors.outline
        opacity: control.enabled ? 1 : 0.38
        Behavior on color {
            ColorAnimation { duration: 150 }
        }
        Rectangle {
            readonly property real size: control.checked ? 24 : 16
            width: size
            height: size
            radius: size / 2
            x: control.checked ? parent.width - width - 4 : 8
            anchors.verticalCenter: parent.verticalCenter
            color: control.checked ? Theme.colors.onPrimary : Theme.colors.outline
            Behavior on x {
                NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
            }
        }
    }

    FocusMark { controlRadius: 16 }
}
