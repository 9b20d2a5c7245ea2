import QtQuick
import Pylo.Hub

// What the teacher sheet shows over its lookup: a spinner while waiting, the error view with the
// failure's message, or the teacher's details. The whole sheet drags it: over the details, the
// sheet grows before they scroll and shrinks once they are back at their top.
Item {
    id: content
    objectName: "teacherSheetContent"

    property TeacherSheetModel model: null
    property string teacherName
    // The sheet a drag resizes.
    property BottomSheet resizes: null

    readonly property int status: content.model ? content.model.status : TeacherSheetModel.Loading
    // What assistive tools call the sheet: the teacher's name as far as it is known.
    readonly property string accessibleTitle: content.model && content.status === TeacherSheetModel.Loaded
                                              ? content.model.displayName : content.teacherName

    // The drag handle's strip, also when the sheet is loading or failed.
    Item {
        id: grip
        width: parent.width
        height: 52
        z: 1
        Rectangle {
            objectName: "teacherSheetHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            width: 40
            height: 4
            radius: 2
            color: Theme.withOpacity(Theme.colors.onSurface, 0.2)
        }
    }

    Spinner {
        objectName: "teacherSheetLoading"
        anchors.centerIn: parent
        width: 32
        height: 32
        visible: content.status === TeacherSheetModel.Loading
    }

    Column {
        objectName: "teacherSheetError"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: content.status === TeacherSheetModel.Failed
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "errorOutline"
            size: 48
            color: Theme.colors.error
        }
        Text {
            objectName: "teacherSheetErrorMessage"
            width: parent.width
            text: content.model ? content.model.errorMessage : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    Loader {
        id: details
        anchors.fill: parent
        active: content.status === TeacherSheetModel.Loaded
        sourceComponent: TeacherSheetDetails {
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            model: content.model // qmllint disable unqualified
        }
    }

    SheetDragHandler {
        id: sheetDrag
        resizes: content.resizes
        scrolls: details.item as Flickable
    }
    WheelHandler {
        onWheel: (event) => sheetDrag.wheel(event)
    }
}
