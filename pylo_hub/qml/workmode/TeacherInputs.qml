import QtQuick
import Pylo.Hub

// The teacher's one field: whose timetable to show.
Column {
    id: inputs

    required property WorkModePagePresenter presenter
    property real slide: 0
    signal teacherTapped()

    SelectorField {
        id: teacher
        objectName: "teacherField"
        width: inputs.width
        label: "Преподаватель"
        icon: "person"
        value: inputs.presenter.selectedTeacher
        placeholder: inputs.presenter.teacherPlaceholder
        disabled: !inputs.presenter.teacherEnabled
        onTapped: inputs.teacherTapped()
        property real slide: 0
        transform: Translate { y: teacher.slide }
        EntryAnimation { id: teacherEntry; item: teacher; delay: 100; duration: 380 }
        Component.onCompleted: teacherEntry.run()
    }
}
