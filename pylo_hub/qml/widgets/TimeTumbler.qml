import QtQuick
import QtQuick.Controls
import Pylo.Hub

// One column of TimePickerDialog: two-digit numbers from 0 to model - 1 that wrap around.
// Up and Down step it, a click picks a number, the wheel and a drag turn it.
Tumbler {
    id: tumbler

    // What the column counts, for assistive tools: "Часы", "Минуты".
    property string label

    function step(by) {
        tumbler.currentIndex = (tumbler.currentIndex + by + tumbler.count) % tumbler.count
    }

    width: 72 * Math.max(1, Theme.fontScale)
    // The rows grow with the text scale: at a fixed height the chosen number, drawn larger than its
    // row, ran over its neighbours.
    height: 200 * Math.max(1, Theme.fontScale)
    visibleItemCount: 5
    wrap: true
    activeFocusOnTab: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.SpinBox
    Accessible.name: tumbler.label + " " + (tumbler.currentIndex < 10 ? "0" : "") + tumbler.currentIndex
    Keys.onUpPressed: tumbler.step(-1)
    Keys.onDownPressed: tumbler.step(1)

    background: Rectangle {
        anchors.centerIn: parent
        width: parent.width
        height: parent.height / tumbler.visibleItemCount
        radius: 12
        color: Theme.withOpacity(Theme.colors.primary, tumbler.activeFocus ? 0.18 : 0.1)

        FocusMark {
            target: tumbler
            controlRadius: parent.radius
        }
    }

    delegate: Text {
        id: number
        required property int index
        required property var modelData
        text: (index < 10 ? "0" : "") + index
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
        color: index === tumbler.currentIndex ? Theme.colors.primary : Theme.colors.onSurface // qmllint disable unqualified
        opacity: 1.0 - Math.abs(Tumbler.displacement) / (tumbler.visibleItemCount / 2) // qmllint disable unqualified
        font.pixelSize: (index === tumbler.currentIndex ? 32 : 22) * Theme.fontScale // qmllint disable unqualified
        font.weight: index === tumbler.currentIndex ? Font.DemiBold : Font.Normal // qmllint disable unqualified
        // On an item of its own: one on the Text would lose its press to the turning wheel.
        Item {
            anchors.fill: parent
            PressHandler {
                onTapped: {
                    tumbler.currentIndex = number.index // qmllint disable unqualified
                    tumbler.forceActiveFocus()
                }
            }
        }
    }
}
