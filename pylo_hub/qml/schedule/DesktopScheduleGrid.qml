import QtQuick
import Pylo.Hub

// The week in a wide window: six bordered day columns in two rows of three, each with its
// header and its lessons and breaks; a week without lessons shows one centred message instead.
Flickable {
    id: root

    required property SchedulePageModel pageModel

    KeepFocusInView { flickable: root }

    readonly property bool empty: !root.pageModel.weekHasLessons

    objectName: "desktopScheduleGrid"
    clip: true
    contentWidth: width
    contentHeight: root.empty ? height : grid.height + 8 + 100
    boundsBehavior: Flickable.StopAtBounds

    ScheduleEmptyView {
        objectName: "gridEmptyView"
        visible: root.empty
        anchors.centerIn: parent
        width: root.width
        icon: root.pageModel.isPlaceholder ? "cloudOff" : "eventBusy"
        iconSize: 64
        iconOpacity: 0.3
        title: root.pageModel.isPlaceholder ? "Данные отсутствуют в кэше" : "На этой неделе пар нет"
        titleSize: 18
        titleOpacity: 0.6
        subtitle: root.pageModel.isPlaceholder ? "Подключитесь к интернету для загрузки расписания на эту неделю" : ""
        subtitleSize: 14
        subtitleOpacity: 0.4
    }

    Column {
        id: grid
        visible: !root.empty
        x: 16
        y: 8
        width: root.width - 32
        spacing: 16

        // The repeaters draw nothing themselves: hidden, they are no nodes for the software
        // renderer to walk on every frame; what they make shows.
        Repeater {
            visible: false
            model: 2
            delegate: Row {
                id: band
                required property int index
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                width: grid.width // qmllint disable unqualified

                Repeater {
                    visible: false
                    model: 3
                    delegate: Item {
                        id: cell
                        required property int index
                        readonly property int dayIndex: band.index * 3 + cell.index // qmllint disable unqualified
                        readonly property GridDayView day: root.pageModel.gridDays.length > cell.dayIndex // qmllint disable unqualified
                                                           ? root.pageModel.gridDays[cell.dayIndex] : null
                        width: band.width / 3 // qmllint disable unqualified
                        height: column.height

                        // The window hands the pointer's position to every hover handler on
                        // each frame; it skips the inside of a clipping item the pointer is
                        // not over, so the other five columns' cards cost it nothing. The clip
                        // reaches well past the column, so no shadow or grown card is cut.
                        // A column wholly out of the view is hidden as well, so the scene graph
                        // does not walk its cards on every frame of a live second; it still lays
                        // itself out (positioners go by their children's own visibility), so its
                        // cell keeps its height and scrolling shows it at once.
                        Item {
                            objectName: "gridDayClip"
                            readonly property real margin: 24
                            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                            readonly property real spanTop: grid.y + band.y - margin // qmllint disable unqualified
                            x: -margin
                            y: -margin
                            width: cell.width + 2 * margin
                            height: cell.height + 2 * margin
                            clip: true
                            visible: spanTop + height > root.contentY && spanTop < root.contentY + root.height // qmllint disable unqualified

                            DesktopDayColumn {
                                id: column
                                x: parent.margin + 4
                                y: parent.margin
                                width: cell.width - 8
                                visible: cell.day !== null
                                day: cell.day
                            }
                        }
                    }
                }
            }
        }
    }
}
