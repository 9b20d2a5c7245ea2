import QtQuick
import Pylo.Hub

// The timetable of the first tab, over the main-tab frame's schedule holder: a fixed header and
// the desktop grid in a wide window; in a narrow one a pull-to-refresh list under a pinned bar
// with the day-or-week menu, the banner, the week navigator and the day selector. What it shows
// comes from the page's model; its controls go back there.
Rectangle {
    id: page

    required property SchedulePageModel pageModel
    // The frame hands its holder to the tab's pages.
    property ScheduleBloc scheduleBloc: null
    // Every page the router builds gets the router.
    property AppRouter router: null
    // Looks each tapped teacher up for the teacher sheet and records the opening.
    property TeacherSheetOpener teacherSheetOpener: null
    // What the teacher sheet needs besides the teacher's name.
    property var teacherSheetProperties: ({ opener: page.teacherSheetOpener })
    readonly property string title: "Расписание"
    readonly property bool wide: page.pageModel.wide

    objectName: "schedulePage"
    color: "transparent"
    Accessible.role: Accessible.Pane
    Accessible.name: page.title

    Binding { target: page.pageModel; property: "scheduleBloc"; value: page.scheduleBloc }
    // Wide or narrow is the window's width, not the page's: beside the frame's sidebar the page is
    // narrower than the window that decides its layout.
    Binding { target: page.pageModel; property: "width"; value: page.Window.width }

    // None until the model knows the window's width (the binding above gives it only as the page
    // completes): else every page would be laid out for a narrow window first, then again. One
    // expression, so that the width and the layout it decides change together.
    Loader {
        id: layout
        anchors.fill: parent
        sourceComponent: page.pageModel.width <= 0 ? null : page.pageModel.wide ? wideLayout : narrowLayout
    }

    Component {
        id: wideLayout
        Item {
            Text {
                id: wideTitle
                objectName: "pageTitle"
                x: 24
                y: 20
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                text: page.title // qmllint disable unqualified
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 28 * Theme.fontScale
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: page.title // qmllint disable unqualified
            }
            Column {
                id: wideChrome
                anchors.top: wideTitle.bottom
                anchors.topMargin: 12
                width: parent.width
                visible: page.pageModel.showChrome // qmllint disable unqualified
                OfflineBanner {
                    width: parent.width
                    offline: page.pageModel.isOffline // qmllint disable unqualified
                    restored: page.pageModel.showRestoredBanner // qmllint disable unqualified
                }
                WeekNavigator {
                    width: parent.width
                    label: page.pageModel.weekLabel // qmllint disable unqualified
                    range: page.pageModel.weekRange // qmllint disable unqualified
                    onPreviousRequested: page.pageModel.previousWeek() // qmllint disable unqualified
                    onNextRequested: page.pageModel.nextWeek() // qmllint disable unqualified
                }
            }
            ScheduleContent {
                anchors.top: wideChrome.visible ? wideChrome.bottom : wideTitle.bottom
                anchors.topMargin: 8
                anchors.bottom: parent.bottom
                width: parent.width
                pageModel: page.pageModel // qmllint disable unqualified
                flickable: null
            }
        }
    }

    Component {
        id: narrowLayout
        Item {
            // First in the item order, so Tab and a screen reader meet the title and the mode
            // menu before the week under them; drawn over the list that scrolls under it.
            Rectangle {
                objectName: "scheduleTopBar"
                z: 1
                width: parent.width
                height: 56
                color: Theme.pageBackground
                Text {
                    objectName: "pageTitle"
                    anchors.centerIn: parent
                    text: page.title // qmllint disable unqualified
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurface
                    font.pixelSize: 18 * Theme.fontScale
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: page.title // qmllint disable unqualified
                }
                ScheduleModeMenu {
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.pageModel.showModeMenu // qmllint disable unqualified
                    mode: page.pageModel.mode // qmllint disable unqualified
                    onModeChosen: (mode) => page.pageModel.mode = mode
                }
            }
            KeepFocusInView { flickable: list }
            Flickable {
                id: list
                objectName: "scheduleList"
                anchors.fill: parent
                contentWidth: width
                contentHeight: Math.max(column.height, height + 1)
                boundsBehavior: Flickable.DragOverBounds
                clip: true
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                onDragEnded: if (list.contentY < -72) page.pageModel.pullToRefresh() // qmllint disable unqualified

                Spinner {
                    objectName: "pullRefreshIndicator"
                    x: (list.width - width) / 2
                    y: 56 + 8 - list.contentY - 40
                    width: 28
                    height: 28
                    strokeWidth: 2.5
                    visible: list.contentY < -8
                }

                Column {
                    id: column
                    width: list.width
                    Item { width: 1; height: 56 }
                    OfflineBanner {
                        width: parent.width
                        // Its own rule too: nothing to say, no space taken.
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        visible: page.pageModel.showChrome && implicitHeight > 0 // qmllint disable unqualified
                        offline: page.pageModel.isOffline // qmllint disable unqualified
                        restored: page.pageModel.showRestoredBanner // qmllint disable unqualified
                    }
                    WeekNavigator {
                        width: parent.width
                        visible: page.pageModel.showChrome // qmllint disable unqualified
                        label: page.pageModel.weekLabel // qmllint disable unqualified
                        range: page.pageModel.weekRange // qmllint disable unqualified
                        onPreviousRequested: page.pageModel.previousWeek() // qmllint disable unqualified
                        onNextRequested: page.pageModel.nextWeek() // qmllint disable unqualified
                    }
                    DaySelector {
                        width: parent.width
                        visible: page.pageModel.showDaySelector // qmllint disable unqualified
                        activeIndex: page.pageModel.activeDayIndex // qmllint disable unqualified
                        dateLabels: page.pageModel.dayLabels // qmllint disable unqualified
                        hasLessons: page.pageModel.dayHasLessons // qmllint disable unqualified
                        onDaySelected: (index) => page.pageModel.selectDay(index)
                    }
                    Item { width: 1; height: 16; visible: page.pageModel.showChrome } // qmllint disable unqualified
                    // With no work mode chosen the invitation fills what is left under the bar and
                    // nothing follows it; any other content ends with 100 px of space.
                    ScheduleContent {
                        width: parent.width
                        height: page.pageModel.showChrome ? implicitHeight : Math.max(implicitHeight, list.height - 56) // qmllint disable unqualified
                        pageModel: page.pageModel // qmllint disable unqualified
                        flickable: list
                    }
                    Item { width: 1; height: 100; visible: page.pageModel.showChrome } // qmllint disable unqualified
                }
            }
        }
    }

    // Made at each opening: a sheet is made of the style's controls, whose module the page's first
    // frame does without.
    DeferredView {
        id: teacherSheet
        objectName: "teacherSheetLoader"
        anchors.fill: parent
        view: "qml/schedule/TeacherSheet.qml"
    }
    // The sheet opens itself once made and goes with its closing.
    Connections {
        target: teacherSheet.item
        ignoreUnknownSignals: true
        // Later: the sheet is still in its own signal.
        // Qt.callLater is a method of the Qt object, which Qt 6.4's qmllint types as a plain value.
        function onClosed() { Qt.callLater(() => teacherSheet.clear()) } // qmllint disable type
    }

    Connections {
        target: page.pageModel
        // Like every message, it replaces the one shown; it stays until it is dismissed, its
        // action pressed or another message shown, and goes with the page.
        function onSyncErrorSnackRequested() {
            SnackBarHost.showAction(page, "Не удалось обновить расписание", "Повторить",
                                    () => page.pageModel.refreshAfterSyncError())
        }
        // A later sync went through (a pull, the connection back): the message no longer holds.
        function onSyncErrorSnackWithdrawn() {
            SnackBarHost.withdrawFrom(page)
        }
        function onTeacherRequested(teacher) {
            // A url is a JavaScript value with toString(); Qt 6.4's qmllint knows none of its methods.
            if (page.pageModel.teacherSheetSource().toString() === "") // qmllint disable type
                return
            teacherSheet.clear()
            teacherSheet.properties = Object.assign({ teacherName: teacher }, page.teacherSheetProperties)
            teacherSheet.make()
        }
    }
}
