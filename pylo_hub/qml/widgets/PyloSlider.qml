import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The kit's slider: a rounded track, in the primary colour up to the handle, and a round handle in
// the primary colour. Everything of it is drawn here; the style gives only the behaviour (a press,
// a drag, the arrow keys), so no part of the style's own slider is drawn.
//
//     PyloSlider {
//         objectName: "fontScaleSlider"
//         from: 0.8; to: 1.5; stepSize: 0.1
//         value: themeBloc.fontScale
//         onMoved: viewModel.setFontScale(value)
//     }
Slider {
    id: control

    focusPolicy: Qt.TabFocus
    background: Item {
        implicitWidth: 200
        implicitHeight: 24
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: implicitHeight
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 6
            radius: 3
            color: Theme.colors.surfaceContainerHighest
            Rectangle {
                width: control.visualPosition * parent.width
                height: parent.height
                radius: parent.radius
                color: Theme.colors.primary
            }
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 10
        color: Theme.colors.primary
        border.width: 2
        border.color: Theme.colors.onPrimary
        opacity: control.enabled ? 1 : 0.38
    }

    FocusMark { controlRadius: 12 }
}
