import QtQuick
import Pylo.Hub

// The student's two fields: the faculty, then a group of it.
Column {
    id: inputs

    required property WorkModePagePresenter presenter
    property real slide: 0
    signal facultyTapped()
    signal groupTapped()

    spacing: 20

    SelectorField {
        id: faculty
        objectName: "facultyField"
        width: inputs.width
        label: "Факультет"
        icon: "accountBalance"
        value: inputs.presenter.selectedFaculty
        placeholder: inputs.presenter.facultyPlaceholder
        disabled: !inputs.presenter.facultyEnabled
        onTapped: inputs.facultyTapped()
        property real slide: 0
        transform: Translate { y: faculty.slide }
        EntryAnimation { id: facultyEntry; item: faculty; delay: 100; duration: 380 }
        Component.onCompleted: facultyEntry.run()
    }
    SelectorField {
        id: group
        objectName: "groupField"
        width: inputs.width
        label: "Группа"
        icon: "groups"
        value: inputs.presenter.selectedGroup
        placeholder: inputs.presenter.groupPlaceholder
        disabled: !inputs.presenter.groupEnabled
        onTapped: inputs.groupTapped()
        property real slide: 0
        transform: Translate { y: group.slide }
        EntryAnimation { id: groupEntry; item: group; delay: 160; duration: 380 }
        Component.onCompleted: groupEntry.run()
    }
}
