import QtQuick
import Pylo.Hub

// The part of the schedule page below its header, as the page's model says: the skeleton, the
// grid, the error, the invitation to choose a work mode, an empty view, or the day's or week's
// lessons as cards or timelines.
Item {
    id: root

    required property SchedulePageModel pageModel
    // The scroll view the timelines bring their running pair into.
    property Flickable flickable: null

    readonly property int kind: root.pageModel.contentKind

    implicitHeight: loader.item !== null ? (loader.item as Item).implicitHeight : 0

    Loader {
        id: loader
        width: root.width
        height: root.kind === SchedulePageModel.Grid ? root.height : (item !== null ? (item as Item).implicitHeight : 0)
        sourceComponent: {
            switch (root.kind) {
            case SchedulePageModel.Skeleton: return skeleton
            case SchedulePageModel.Grid: return grid
            case SchedulePageModel.Error: return error
            case SchedulePageModel.Unconfigured: return unconfigured
            case SchedulePageModel.Placeholder: return placeholder
            case SchedulePageModel.EmptyWeek: return emptyWeek
            case SchedulePageModel.EmptyDay: return emptyDay
            case SchedulePageModel.DayTimeline:
            case SchedulePageModel.WeekTimeline: return timelines
            default: return lessons
            }
        }
    }

    Component {
        id: skeleton
        // The loader sizes what it holds to the page's width; the margins live inside.
        Item {
            implicitHeight: shimmers.height
            Column {
                id: shimmers
                objectName: "scheduleSkeleton"
                x: 16
                width: parent.width - 32
                spacing: 12
                Repeater {
                    model: 4
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    delegate: LessonCardShimmer { width: shimmers.width } // qmllint disable unqualified
                }
            }
        }
    }
    Component {
        id: grid
        DesktopScheduleGrid { pageModel: root.pageModel } // qmllint disable unqualified
    }
    Component {
        id: error
        ScheduleErrorView {
            width: root.width // qmllint disable unqualified
            message: root.pageModel.errorMessage // qmllint disable unqualified
            onRetryRequested: root.pageModel.retry() // qmllint disable unqualified
        }
    }
    Component {
        id: unconfigured
        ScheduleUnconfiguredView {
            width: root.width // qmllint disable unqualified
            height: Math.max(implicitHeight, root.height) // qmllint disable unqualified
            onChooseRequested: root.pageModel.chooseWorkMode() // qmllint disable unqualified
        }
    }
    Component {
        id: placeholder
        ScheduleEmptyView {
            width: root.width // qmllint disable unqualified
            icon: "cloudOff"
            title: "Данные отсутствуют в кэше"
            subtitle: "Подключитесь к интернету, чтобы подгрузить расписание на эту неделю"
        }
    }
    Component {
        id: emptyWeek
        ScheduleEmptyView { width: root.width; title: "На этой неделе пар нет" } // qmllint disable unqualified
    }
    Component {
        id: emptyDay
        ScheduleEmptyView { width: root.width; title: "На этот день пар нет" } // qmllint disable unqualified
    }
    Component {
        id: lessons
        Item {
            implicitHeight: rowList.height
            ScheduleRowList {
                id: rowList
                objectName: "scheduleRows"
                x: 16
                width: parent.width - 32
                rowSet: root.pageModel.rows // qmllint disable unqualified
            }
        }
    }
    Component {
        id: timelines
        Column {
            objectName: "scheduleTimelines"
            width: root.width // qmllint disable unqualified
            Repeater {
                model: root.pageModel.timelines // qmllint disable unqualified
                delegate: Column {
                    id: day
                    required property TimelineDayView modelData
                    width: root.width // qmllint disable unqualified
                    ScheduleDayHeading {
                        x: 16
                        width: parent.width - 32
                        visible: day.modelData.heading !== ""
                        text: day.modelData.heading
                    }
                    TimelineScheduleView {
                        width: parent.width
                        timeline: day.modelData
                        flickable: root.flickable // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
