import QtQuick
import QtQuick.Controls
import Pylo.Hub

// A modal sheet that rises from the bottom of the window over a dimmed page. It may take
// `heightLimit` of the window's height (all of it by default; the app's modal sheets keep the
// usual limit of nine sixteenths), opens at `initialFraction` of that, and dragging resizes it
// between `minFraction` and `maxFraction`; pulled below `closeBelow` it closes, as it does on Esc
// and on a tap outside.
//
//     BottomSheet {
//         id: sheet
//         objectName: "deleteSheet"              // its handle: deleteSheetHandle
//         title: "Удалить тему?"                 // for assistive tools
//         initialFraction: 0.6; minFraction: 0.4; maxFraction: 0.95
//         Flickable { width: parent.width; height: parent.height; ... }   // fills the body
//     }
//     ... sheet.open()
//
// The body is the area under the handle; `bodyHeight` is its height. A sheet whose content has
// a header of its own sets `showHandle: false` and drags by that header with a SheetDragHandler;
// a sheet whose list should move it too gives the list's area one with `scrolls` set.
Popup {
    id: sheet

    property string title
    property real heightLimit: 1
    property real initialFraction: 0.5
    property real minFraction: 0.25
    property real maxFraction: 0.9
    // Dragged to a smaller part than this, the sheet closes; -Infinity keeps it open.
    property real closeBelow: minFraction * 0.75
    property real maxWidth: 640
    property bool showHandle: true
    // Rises and sinks with a slide; without, it shows and goes at once.
    property bool slides: true
    property color color: Theme.colors.surfaceContainerLow
    property real cornerRadius: 28
    // The current height as a part of heightLimit.
    property real fraction: initialFraction
    readonly property real windowHeight: parent ? parent.height : 0
    // The height the fractions are parts of.
    readonly property real fullHeight: windowHeight * heightLimit
    readonly property real bodyHeight: body.height
    default property alias content: body.data

    // 0 while hidden below the window, 1 when fully up: the entry and exit slide.
    property real reveal: 1

    function clampFraction(value) {
        return Math.max(sheet.minFraction, Math.min(sheet.maxFraction, value))
    }
    // Between close() and the end of the sink: a drag that goes on meanwhile must not size it again.
    property bool leaving: false

    // A drag asks for `wanted` of heightLimit: below closeBelow the sheet closes, else it takes
    // that size within its limits. A sheet on its way out takes no more; one still rising does.
    function dragTo(wanted) {
        if (sheet.leaving || !sheet.visible)
            return
        if (wanted < sheet.closeBelow)
            sheet.close()
        else
            sheet.fraction = sheet.clampFraction(wanted)
    }
    // A drag that started at `startFraction` and has moved `dy` pixels down.
    function dragFrom(startFraction, dy) {
        if (sheet.fullHeight > 0)
            sheet.dragTo(startFraction - dy / sheet.fullHeight)
    }

    parent: Overlay.overlay
    modal: true
    // Takes the keyboard while open, so Esc reaches it before the page under it, and gives it
    // back when it closes.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 0
    width: parent ? Math.min(parent.width, sheet.maxWidth) : 0
    height: sheet.fullHeight * sheet.clampFraction(sheet.fraction)
    x: parent ? (parent.width - width) / 2 : 0
    y: sheet.windowHeight - sheet.height * sheet.reveal
    onAboutToShow: {
        sheet.leaving = false
        sheet.fraction = sheet.clampFraction(sheet.initialFraction)
    }
    onAboutToHide: sheet.leaving = true
    // What takes the keyboard when the sheet opens (its search field, its list); the sheet itself
    // without, and Tab goes on from there.
    property Item initialFocus: null
    PopupFocus {
        popup: sheet
        initial: sheet.initialFocus
    }

    enter: sheet.slides ? rise : null
    exit: sheet.slides ? sink : null
    Transition {
        id: rise
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    Transition {
        id: sink
        NumberAnimation { property: "reveal"; from: 1; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        radius: sheet.cornerRadius
        color: sheet.color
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
            objectName: sheet.showHandle ? sheet.objectName + "Handle" : ""
            visible: sheet.showHandle
            width: parent.width
            height: sheet.showHandle ? 28 : 0
            activeFocusOnTab: sheet.showHandle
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
            SheetDragHandler { resizes: sheet }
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
