import QtQuick
import Pylo.Hub

// A small word in its colour on that colour at 15 %.
Rectangle {
    id: badge
    property string text
    property color tint: "#9E9E9E"
    property real fill: 0.15
    radius: 8
    color: Qt.rgba(tint.r, tint.g, tint.b, fill)
    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: badge.tint
        font.pixelSize: 11 * Theme.fontScale
        font.weight: Font.DemiBold
    }
}
