import QtQuick
import Pylo.Hub

// Whose timetable the application shows: a study group or a teacher.
PagePlaceholder {
    objectName: "workModePage"
    required property WorkModeBloc workModeBloc
    title: "Режим работы"
}
