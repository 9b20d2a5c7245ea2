import QtQuick

// How a part of the work-mode page first appears: after `delay` it fades in while sliding up
// by a few pixels. The part starts hidden; run() plays it.
SequentialAnimation {
    id: entry

    required property Item item
    property int delay: 0
    property int duration: 400
    property real distance: 12

    function run() {
        item.opacity = 0
        entry.start()
    }

    PauseAnimation { duration: entry.delay }
    ParallelAnimation {
        NumberAnimation { target: entry.item; property: "opacity"; from: 0; to: 1; duration: entry.duration; easing.type: Easing.OutCubic }
        NumberAnimation { target: entry.item; property: "slide"; from: entry.distance; to: 0; duration: entry.duration; easing.type: Easing.OutCubic }
    }
}
