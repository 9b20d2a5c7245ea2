import QtQuick
import QtQuick.Controls

// Drags a BottomSheet by the item it sits in: up makes the sheet taller, down smaller, within the
// sheet's limits; pulled below `closeBelow` the sheet closes. Every sheet's handle or header
// drags it with one of these.
//
//     Item { width: parent.width; height: 44; SheetDragHandler { resizes: mySheet } }
DragHandler {
    id: drag

    // The BottomSheet (a Popup here: the sheet is made of these handlers itself).
    property Popup resizes: null
    property real startFraction: 0

    target: null
    xAxis.enabled: false
    onActiveChanged: if (drag.active && drag.resizes)
                         drag.startFraction = drag.resizes.fraction
    onTranslationChanged: if (drag.active && drag.resizes)
                              drag.resizes.dragFrom(drag.startFraction, drag.translation.y)
}
