import QtQuick

// The scrolling form of a bottom sheet: a column 20 px in from the sheet's sides, as tall as the
// sheet less the on-screen keyboard where there is one, which pushes the form up. What it clips
// reaches past the column by a focus ring's room, so the ring of a field or a button that fills
// the column's width shows whole.
//
//     SheetForm {
//         id: form
//         spacing: 14
//         OutlinedTextField { width: parent.width; label: "Название" }
//         PyloButton { width: parent.width; text: "Сохранить" }
//     }
Flickable {
    id: scroller

    default property alias fields: column.data
    property alias spacing: column.spacing
    // The column's own height, which the sheet's first height follows.
    readonly property alias formHeight: column.implicitHeight
    // How far a focus ring reaches past its control (FocusMark's gap and border), and one pixel.
    readonly property real ringRoom: 6

    x: 20 - scroller.ringRoom
    width: parent.width - 40 + 2 * scroller.ringRoom
    // Qt.inputMethod is the QInputMethod, which Qt 6.4's type information gives as a plain QObject.
    height: parent.height - (Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0) // qmllint disable type
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        x: scroller.ringRoom
        width: parent.width - 2 * scroller.ringRoom
    }
}
