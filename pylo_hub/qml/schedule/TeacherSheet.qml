import QtQuick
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
BottomSheet {
    id: sheet
    objectName: "teacherSheet"

    required property string teacherName
    required property TeacherSheetOpener opener
    property TeacherSheetModel model: null

    title: content.accessibleTitle
    heightLimit: 9 / 16
    initialFraction: 0.6
    minFraction: 0.4
    maxFraction: 0.9
    // Pulled well below its smallest size the sheet goes away.
    closeBelow: 0.25
    maxWidth: Infinity
    showHandle: false
    slides: false
    color: Theme.colors.surface
    cornerRadius: 32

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

    TeacherSheetContent {
        id: content
        width: parent.width
        height: parent.height
        model: sheet.model
        teacherName: sheet.teacherName
        resizes: sheet
    }
}
