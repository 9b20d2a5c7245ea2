import QtQuick
import Pylo.Hub

// The small upper-cased heading above a group of rows on the settings pages.
Text {
    id: heading

    property string label
    property real size: 12
    property real spacingWidth: 1
    property color tint: Theme.withOpacity(Theme.colors.onSurface, 0.5)

    width: parent ? parent.width : implicitWidth
    topPadding: 12
    leftPadding: 8
    text: heading.label.toUpperCase()
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: heading.tint
    font.pixelSize: heading.size * Theme.fontScale
    font.weight: Font.DemiBold
    font.letterSpacing: heading.spacingWidth
    Accessible.role: Accessible.Heading
    Accessible.name: heading.label
}
