import QtQuick

// How a row of the schedule's lists enters: it fades in over 400 ms, 50 ms after the row before
// it, while sliding in from 5 % of its width. It runs once, when the row's view is made.
SequentialAnimation {
    id: entry

    required property Item target
    property int index: 0

    running: true
    PauseAnimation { duration: 50 * entry.index }
    ParallelAnimation {
        NumberAnimation { target: entry.target; property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
        NumberAnimation {
            target: entry.target; property: "xShift"; from: 0.05; to: 0; duration: 400; easing.type: Easing.OutCubic
        }
    }
}
