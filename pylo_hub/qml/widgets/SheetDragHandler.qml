import QtQuick
import QtQuick.Controls

// Drags a BottomSheet by the item it sits in: up makes the sheet taller, down smaller, within the
// sheet's limits; pulled below `closeBelow` the sheet closes. Every sheet's handle or header
// drags it with one of these.
//
//     Item { width: parent.width; height: 44; SheetDragHandler { resizes: mySheet } }
//
// Over a sheet's list, give it the list as `scrolls` (and make the list non-interactive, so that
// the two do not both take the drag): the sheet grows before the list scrolls, and shrinks only
// once the list is back at its top. A drag up grows the sheet to its largest size and scrolls
// the list with the rest; a drag down scrolls the list back first and then shrinks the sheet,
// down to closing it. A quick drag that ends over a list it scrolled flicks the list on.
DragHandler {
    id: drag

    // The BottomSheet (a Popup here: the sheet is made of these handlers itself).
    property Popup resizes: null
    property Flickable scrolls: null
    property real startFraction: 0
    // The size the drag asks of the sheet, as a part of its full height; below the smallest
    // size while the sheet is pulled towards closing.
    property real wanted: 0
    property real lastY: 0
    // The list moved during this drag.
    property bool scrolled: false

    function scrollBy(dy) {
        const list = drag.scrolls
        const top = list.originY - list.topMargin
        const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
        const before = list.contentY
        list.contentY = Math.max(top, Math.min(bottom, before + dy))
        if (list.contentY !== before)
            drag.scrolled = true
        return list.contentY - before
    }
    // The wheel over the list scrolls it; the sheet keeps its size. For a WheelHandler beside:
    //     WheelHandler { onWheel: (event) => listDrag.wheel(event) }
    function wheel(event) {
        if (!drag.scrolls)
            return
        const dy = event.pixelDelta.y !== 0 ? event.pixelDelta.y
                                            : event.angleDelta.y / 120 * Qt.styleHints.wheelScrollLines * 20
        drag.scrollBy(-dy)
    }
    // The finger moved `dy` pixels (down positive) since the last move.
    function follow(dy) {
        const sheet = drag.resizes
        // A BottomSheet, typed Popup above: BottomSheet is made of these handlers, so its type named here would make the two files depend on each other.
        const full = sheet.fullHeight // qmllint disable type
        if (full <= 0)
            return
        if (dy < 0) {
            const room = Math.max(0, (sheet.maxFraction - drag.wanted) * full)
            const grow = Math.min(-dy, room)
            drag.wanted += grow / full
            if (-dy > grow)
                drag.scrollBy(-dy - grow)
        } else {
            const back = -drag.scrollBy(-dy)
            drag.wanted -= (dy - back) / full
        }
        sheet.dragTo(drag.wanted)
    }

    target: null
    xAxis.enabled: false
    onActiveChanged: {
        if (!drag.resizes)
            return
        if (drag.active) {
            // A BottomSheet, typed Popup above: BottomSheet is made of these handlers, so its type named here would make the two files depend on each other.
            drag.startFraction = drag.resizes.fraction // qmllint disable type
            drag.wanted = drag.resizes.fraction
            drag.lastY = 0
            drag.scrolled = false
        } else if (drag.scrolls && drag.scrolled) {
            drag.scrolls.flick(0, drag.centroid.velocity.y)
        }
    }
    onTranslationChanged: {
        if (!drag.active || !drag.resizes)
            return
        if (!drag.scrolls) {
            drag.resizes.dragFrom(drag.startFraction, drag.translation.y)
            return
        }
        const dy = drag.translation.y - drag.lastY
        drag.lastY = drag.translation.y
        drag.follow(dy)
    }
}
