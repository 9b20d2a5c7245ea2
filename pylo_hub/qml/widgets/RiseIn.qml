import QtQuick

// Fades `target` (its parent unless told) in while the target rises into place from `distance`
// below (6 % of its height unless told), over 400 ms with an ease-out curve, `delay` ms after
// `ready` is first true (at once when it already is). It plays once; `finish()` puts the target in
// place at once (a list's delegate taken again from its pool). With `enabled` false when made,
// the target is simply there.
//   RiseIn { target: card; delay: 60 * index; ready: list.visible }
Item {
    id: rise

    property Item target: parent
    property real distance: target ? target.height * 0.06 : 0
    property int delay: 0
    property bool ready: true
    readonly property bool playing: entry.running
    property bool _played: false

    function play() {
        if (rise._played || !rise.target)
            return
        rise._played = true
        shift.y = rise.distance
        rise.target.opacity = 0
        entry.start()
    }
    function finish() {
        rise._played = true
        entry.stop()
        if (rise.target)
            rise.target.opacity = 1
        shift.y = 0
    }

    visible: false
    onReadyChanged: if (rise.ready && rise.enabled) rise.play()
    Component.onCompleted: {
        // Item.transform is a list property that takes a JavaScript array; Qt 6.4's qmllint reads it as read-only.
        rise.target.transform = [shift] // qmllint disable property
        if (!rise.enabled)
            rise._played = true
        else if (rise.ready)
            rise.play()
        else
            rise.target.opacity = 0
    }

    Translate { id: shift }
    SequentialAnimation {
        id: entry
        PauseAnimation { duration: Math.max(0, rise.delay) }
        ParallelAnimation {
            NumberAnimation { target: rise.target; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
            NumberAnimation { target: shift; property: "y"; to: 0; duration: 400; easing.type: Easing.OutCubic }
        }
    }
}
