import QtQuick
import Pylo.Hub

// A section without add-ons: a grey icon 64 high and a grey line of text, a fifth of the
// window's height below the top.
Item {
    id: empty

    property string icon
    property string text
    property real topSpace: 0

    implicitHeight: topSpace + 64 + 12 + label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: empty.text

    Icon {
        id: picture
        y: empty.topSpace
        anchors.horizontalCenter: parent.horizontalCenter
        name: empty.icon
        size: 64
        strokeWidth: 1.5
        color: "#FF9E9E9E"
    }
    Text {
        id: label
        objectName: "storeEmptyText"
        anchors.top: picture.bottom
        anchors.topMargin: 12
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: empty.text
        textFormat: Text.PlainText
        color: "#FF9E9E9E"
        font.pixelSize: 16 * Theme.fontScale
    }
}
