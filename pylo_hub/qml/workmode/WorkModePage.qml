import QtQuick
import Pylo.Hub

// Whose timetable the application shows: a study group of a faculty, or a teacher. The page
// owns its work-mode holder (the recipe ends it with the page); the presenter beside it keeps
// the page's own selection and what each field offers. A saved choice closes the page.
Rectangle {
    id: page
    objectName: "workModePage"

    required property WorkModeBloc workModeBloc
    // Every page the router builds gets the router.
    property AppRouter router: null
    readonly property alias presenter: presenter
    readonly property string title: "Режим работы"

    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: page.title

    WorkModePagePresenter {
        id: presenter
        bloc: page.workModeBloc
        onErrorShown: message => SnackBarHost.show(message, 4000, SnackBarHost.Error)
        // The window's snack bar, not one of the page's own: it stays up over the screen below
        // once the page has closed.
        onSaved: {
            SnackBarHost.show("Режим работы сохранен ✓", 4000, SnackBarHost.Primary)
            page.close()
        }
    }
    Component.onCompleted: page.workModeBloc.loadWorkMode()

    function close() {
        if (page.router !== null && page.router.canPop)
            page.router.pop()
    }

    Item {
        id: appBar
        width: parent.width
        height: 56
        BackButton {
            objectName: "pageBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            onActivated: page.close()
        }
        Text {
            id: title
            objectName: "pageTitle"
            anchors.centerIn: parent
            text: page.title
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
            property real slide: 0
            transform: Translate { y: title.slide }
            EntryAnimation { id: titleEntry; item: title; duration: 350 }
            Component.onCompleted: titleEntry.run()
        }
    }

    Spinner {
        objectName: "workModeLoading"
        anchors.centerIn: parent
        width: 32
        height: 32
        visible: presenter.content === WorkModePagePresenter.Progress
    }

    KeepFocusInView { flickable: scroll }
    Flickable {
        id: scroll
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: presenter.content === WorkModePagePresenter.Form
        contentWidth: width
        contentHeight: form.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            objectName: "workModeForm"
            width: Math.min(400, scroll.width - 40)
            x: (scroll.width - width) / 2
            y: 20

            Row {
                id: tiles
                width: parent.width
                spacing: 10
                property real slide: 0
                transform: Translate { y: tiles.slide }
                EntryAnimation { id: tilesEntry; item: tiles; delay: 80; duration: 400 }
                Component.onCompleted: tilesEntry.run()

                BigModeBox {
                    objectName: "studentTile"
                    width: (tiles.width - tiles.spacing) / 2
                    height: 100
                    icon: "school"
                    label: "Студент"
                    selected: presenter.mode === WorkModePagePresenter.Student
                    onTapped: presenter.selectMode(WorkModePagePresenter.Student)
                }
                BigModeBox {
                    objectName: "teacherTile"
                    width: (tiles.width - tiles.spacing) / 2
                    height: 100
                    icon: "person"
                    label: "Преподаватель"
                    selected: presenter.mode === WorkModePagePresenter.Teacher
                    onTapped: presenter.selectMode(WorkModePagePresenter.Teacher)
                }
            }

            Item { width: 1; height: 32 - inputsArea.ringRoom }

            // The inputs of the chosen mode; a change of mode cross-fades them while the
            // area's height follows. What the area clips leaves room around the inputs for their
            // focus rings, and the spaces around it are that much smaller.
            Item {
                id: inputsArea
                objectName: "workModeInputs"
                readonly property real ringRoom: 6
                x: -ringRoom
                width: parent.width + 2 * ringRoom
                height: (inputs.item ? (inputs.item as Item).implicitHeight : 0) + 2 * ringRoom
                clip: true
                Behavior on height { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }

                Loader {
                    id: inputs
                    x: inputsArea.ringRoom
                    y: inputsArea.ringRoom
                    width: parent.width - 2 * inputsArea.ringRoom
                    sourceComponent: presenter.mode === WorkModePagePresenter.Student ? studentInputs
                                     : presenter.mode === WorkModePagePresenter.Teacher ? teacherInputs : null
                    onLoaded: swap.restart()
                    property real slide: 0
                    transform: Translate { y: inputs.slide }
                    ParallelAnimation {
                        id: swap
                        NumberAnimation { target: inputs; property: "opacity"; from: 0; to: 1; duration: 280; easing.type: Easing.OutCubic }
                        NumberAnimation { target: inputs; property: "slide"; from: inputsArea.height * 0.06 + 4; to: 0; duration: 280; easing.type: Easing.OutCubic }
                    }
                }
            }

            Item { width: 1; height: 48 - inputsArea.ringRoom }

            PyloButton {
                id: saveButton
                objectName: "saveWorkMode"
                width: parent.width
                height: 54
                text: "Сохранить и продолжить"
                isLoading: presenter.isSaving
                onPressed: presenter.save()
                property real slide: 0
                transform: Translate { y: saveButton.slide }
                EntryAnimation { id: buttonEntry; item: saveButton; delay: 200; duration: 450 }
                Component.onCompleted: buttonEntry.run()
            }
        }
    }

    Component {
        id: studentInputs
        StudentInputs {
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            presenter: page.presenter // qmllint disable unqualified
            onFacultyTapped: facultySheet.openSheet() // qmllint disable unqualified
            onGroupTapped: groupSheet.openSheet() // qmllint disable unqualified
        }
    }
    Component {
        id: teacherInputs
        TeacherInputs {
            presenter: page.presenter // qmllint disable unqualified
            onTeacherTapped: teacherSheet.openSheet() // qmllint disable unqualified
        }
    }

    SelectionBottomSheet {
        id: facultySheet
        objectName: "facultySheet"
        title: "Факультет"
        items: presenter.facultyItems
        leading: "icon"
        selectedValue: presenter.selectedFaculty
        onPicked: item => presenter.pickFaculty(item.value)
    }
    SelectionBottomSheet {
        id: groupSheet
        objectName: "groupSheet"
        title: "Группа"
        items: presenter.groupItems
        showSearch: true
        favoritesEnabled: true
        starsEnabled: true
        favoriteKeys: presenter.favoriteGroups
        selectedValue: presenter.selectedGroup
        onPicked: item => presenter.pickGroup(item.value)
        onFavoriteToggled: key => presenter.toggleFavoriteGroup(key)
    }
    SelectionBottomSheet {
        id: teacherSheet
        objectName: "teacherSheet"
        title: "Преподаватель"
        items: presenter.teacherItems
        showSearch: true
        favoritesEnabled: true
        starsEnabled: true
        leading: "avatar"
        favoriteKeys: presenter.favoriteTeachers
        selectedValue: presenter.selectedTeacher
        onPicked: item => presenter.pickTeacher(item.value)
        onFavoriteToggled: key => presenter.toggleFavoriteTeacher(key)
    }
}
