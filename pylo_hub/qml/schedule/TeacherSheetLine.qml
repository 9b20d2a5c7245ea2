import QtQuick
import Pylo.Hub

// A contact line of the teacher sheet: an icon and the plain text, then 8 px of space.
Item {
    id: line

    property string icon
    property string text

    height: visible ? label.height + 8 : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: line.text

    Icon {
        id: mark
        y: (Math.min(label.height, 20) - 18) / 2 + 1
        name: line.icon
        size: 18
        color: Theme.colors.primary
    }
    Text {
        id: label
        objectName: line.objectName + "Text"
        anchors.left: mark.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.withOpacity(Theme.colors.onSurface, 0.8)
        font.pixelSize: 14 * Theme.fontScale
    }
}
