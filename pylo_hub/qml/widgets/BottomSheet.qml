import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A sheet that rises from the bottom of the window over a dimmed page. It opens at
// `initialFraction` of the window's height; dragging its handle (or Up/Down on the focused
// handle) resizes it between `minFraction` and `maxFraction`; letting go well below the
// minimum closes it, as do Esc and a tap outside.
//
//     BottomSheet {
//         id: sheet
//         objectName: "teacherSheet"             // its handle: teacherSheetHandle
//         title: "Преподаватель"                 // for assistive tools
//         initialFraction: 0.6; minFraction: 0.4; maxFraction: 0.95
//         Flickable { width: parent.width; height: parent.height; ... }   // fills the body
//     }
//     ... sheet.open()
//
// The body is the area under the handle; `bodyHeight` is its height.
Popup {
    id: sheet

    property string title
    property real initialFraction: 0.5
    property real minFraction: 0.25
    property real maxFraction: 0.9
    property real maxWidth: 640
    // The current height as a part of the window's height.
    property real fraction: initialFraction
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real bodyHeight: body.height
    default property alias content: body.data

    // 0 while hidden below the window, 1 when fully up: the entry and exit slide.
    property real reveal: 1
    property real _dragStartFraction: 0

    function clampFraction(value) {
        return Math.max(sheet.minFraction, Math.min(sheet.maxFraction, value))
    }

    parent: Overlay.overlay
    modal: true
    // Takes the keyboard while open, so Esc reaches it before the page under it, and gives it
    // back when it closes.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 0
    width: parent ? Math.min(parent.width, sheet.maxWidth) : 0
    height: sheet.windowHeight * Math.max(0, Math.min(sheet.maxFraction, sheet.fraction))
    x: parent ? (parent.width - width) / 2 : 0
    y: sheet.windowHeight - sheet.height * sheet.reveal
    onAboutToShow: sheet.fraction = sheet.clampFraction(sheet.initialFraction)

    enter: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "reveal"; from: 1; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerLow
        // Only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title

        Item {
            id: handle
            objectName: sheet.objectName + "Handle"
            width: parent.width
            height: 28
            activeFocusOnTab: true
            Accessible.role: Accessible.Grip
            Accessible.name: "Изменить высоту"
            Keys.onUpPressed: sheet.fraction = sheet.clampFraction(sheet.fraction + 0.1)
            Keys.onDownPressed: sheet.fraction = sheet.clampFraction(sheet.fraction - 0.1)

            Rectangle {
                anchors.centerIn: parent
                width: 32
                height: 4
                radius: 2
                color: handle.activeFocus ? Theme.colors.primary : Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.4)
            }
            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                onActiveChanged: {
                    if (drag.active) {
                        sheet._dragStartFraction = sheet.fraction
                        return
                    }
                    // Let go far enough below the minimum: the user pulled it away.
                    if (sheet.fraction < sheet.minFraction * 0.75)
                        sheet.close()
                    else
                        sheet.fraction = sheet.clampFraction(sheet.fraction)
                }
                onTranslationChanged: {
                    if (!drag.active || sheet.windowHeight <= 0)
                        return
                    const wanted = sheet._dragStartFraction - drag.translation.y / sheet.windowHeight
                    sheet.fraction = Math.max(0, Math.min(sheet.maxFraction, wanted))
                }
            }
            HoverHandler {
                cursorShape: Qt.SizeVerCursor
            }
        }

        Item {
            id: body
            objectName: sheet.objectName + "Body"
            anchors.top: handle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
        }
    }
}
