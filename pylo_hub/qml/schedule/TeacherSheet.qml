import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The sheet a schedule view opens when the teacher of a lesson is tapped.
//
// Required properties:
//   teacherName (string)             the lesson's raw teacher text (not its display name)
//   opener (TeacherSheetOpener)      the schedule page's opener, from its page recipe
//
// It opens itself once made: the opener records the opening and looks the teacher up; the
// sheet shows a spinner, the failure, or the teacher's details. It is at most nine sixteenths of
// the window high, opens at 60 % of that and is dragged by its top between 40 % and 90 %.
// Dragging it down, tapping outside or Escape closes it; then it hands its lookup back and
// emits `closed`, after which its maker may destroy it. Nothing in it is tappable.
Popup {
    id: sheet
    objectName: "teacherSheet"

    required property string teacherName
    required property TeacherSheetOpener opener
    property TeacherSheetModel model: null

    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real fullHeight: windowHeight * 9 / 16
    property real extent: 0.6
    readonly property real minExtent: 0.4
    readonly property real maxExtent: 0.9

    parent: Overlay.overlay
    modal: true
    dim: true
    padding: 0
    x: 0
    y: windowHeight - height
    width: parent ? parent.width : 0
    height: fullHeight * extent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true

    function dragBy(fromExtent, dy) {
        if (fullHeight <= 0)
            return
        const wanted = fromExtent - dy / fullHeight
        // Pulled well below its smallest size the sheet goes away.
        if (wanted < minExtent - 0.15) {
            close()
            return
        }
        extent = Math.max(minExtent, Math.min(maxExtent, wanted))
    }

    // Opened once it is in a window (a sheet made before it is shown waits for that).
    property bool started: false
    function start() {
        if (sheet.started || sheet.parent === null)
            return
        sheet.started = true
        if (sheet.opener !== null)
            sheet.model = sheet.opener.open(sheet.teacherName)
        open()
    }
    Component.onCompleted: start()
    onParentChanged: start()
    onClosed: {
        const done = sheet.model
        sheet.model = null
        if (done !== null && sheet.opener !== null)
            sheet.opener.release(done)
    }

    background: Rectangle {
        color: Theme.colors.surface
        radius: 32
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 32
            color: Theme.colors.surface
        }
    }

    contentItem: TeacherSheetContent {
        model: sheet.model
        teacherName: sheet.teacherName
        onDragged: (startExtent, dy) => sheet.dragBy(startExtent, dy)
        currentExtent: sheet.extent
    }
}
