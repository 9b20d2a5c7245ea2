import QtQuick
import Pylo.Hub

// A day's date above its lessons in the week list.
Item {
    id: root

    required property string text

    implicitHeight: label.height + 32
    Accessible.role: Accessible.Heading
    Accessible.name: root.text

    Text {
        id: label
        objectName: "scheduleDayHeading"
        y: 24
        width: parent.width
        text: root.text
        textFormat: Text.PlainText
        color: Theme.colors.onSurface
        font.pixelSize: 20 * Theme.fontScale
        font.weight: Font.DemiBold
    }
}
