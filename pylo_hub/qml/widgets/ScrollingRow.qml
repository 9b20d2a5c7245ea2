import QtQuick
import Pylo.Hub

// A row of controls that scrolls sideways when it is wider than its room: a page's tabs, a list's
// filter chips. It clips what is scrolled away at its own ends, yet the focus ring of a control
// in sight shows whole: the ring lies just outside its control, so the first and the last
// control keep a ring's room from the row's ends, and above and below the clip reaches that far
// past the row's box. Tab along the row brings each control into view.
//
//     ScrollingRow {
//         anchors { left: parent.left; right: parent.right }
//         height: 36
//         Repeater { model: page.tabs; delegate: Pressable { ... } }
//     }
Item {
    id: strip

    default property alias controls: row.data
    property alias spacing: row.spacing
    // How far a focus ring reaches past its control (FocusMark's gap and border), and one pixel.
    readonly property real ringRoom: 6

    implicitWidth: row.implicitWidth + 2 * ringRoom
    implicitHeight: row.implicitHeight

    Flickable {
        id: view
        anchors.fill: parent
        anchors.topMargin: -strip.ringRoom
        anchors.bottomMargin: -strip.ringRoom
        contentWidth: row.width + 2 * strip.ringRoom
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        KeepFocusInView { flickable: view; margin: 8 }

        Row {
            id: row
            x: strip.ringRoom
            y: strip.ringRoom
        }
    }
}
