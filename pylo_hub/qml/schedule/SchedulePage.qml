import QtQuick
import Pylo.Hub

// The timetable of the first tab; it reads the schedule holder of the main-tab frame.
PagePlaceholder {
    objectName: "schedulePage"
    property ScheduleBloc scheduleBloc: null
    title: "Расписание"
}
