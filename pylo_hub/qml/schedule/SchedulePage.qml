import QtQuick
import Pylo.Hub

// The timetable of the first tab; it reads the schedule holder of the main-tab frame.
PagePlaceholder {
    objectName: "schedulePage"
    property ScheduleBloc scheduleBloc: null
    // Opens the teacher sheet of a tapped lesson (TeacherSheet.qml).
    property TeacherSheetOpener teacherSheetOpener: null
    title: "Расписание"
}
