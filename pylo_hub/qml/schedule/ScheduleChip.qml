import QtQuick
import Pylo.Hub

// A small rounded label of a lesson or break card: an optional icon or dot and a text. The
// parts are placed by hand, not by a row: a grid of cards holds a hundred chips, and each
// positioner is one more item the scene graph walks every frame and one more layout per change.
Rectangle {
    id: chip

    property string text
    property string icon
    property bool dot: false
    property color textColor: Theme.colors.onSurface
    property bool bold: false
    property int textPixelSize: 11

    readonly property real dotSpace: chip.dot ? 6 + 4 : 0
    readonly property real iconSpace: chip.icon !== "" ? 12 + 4 : 0

    implicitWidth: label.implicitWidth + chip.dotSpace + chip.iconSpace + 16
    implicitHeight: Math.max(label.implicitHeight, chip.icon !== "" ? 12 : 0, chip.dot ? 6 : 0) + 8
    radius: 8
    border.width: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: chip.text

    Rectangle {
        visible: chip.dot
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: chip.textColor
    }
    Icon {
        visible: chip.icon !== ""
        x: 8 + chip.dotSpace
        anchors.verticalCenter: parent.verticalCenter
        name: chip.icon
        size: 12
        color: chip.textColor
    }
    Text {
        id: label
        objectName: "chipText"
        x: 8 + chip.dotSpace + chip.iconSpace
        anchors.verticalCenter: parent.verticalCenter
        text: chip.text
        textFormat: Text.PlainText
        color: chip.textColor
        font.pixelSize: chip.textPixelSize * Theme.fontScale
        font.weight: chip.bold ? Font.Bold : Font.DemiBold
    }
}
