import QtQuick
import Pylo.Hub

// One rounded section of the theme editor's form, with its symbol and title.
Rectangle {
    id: section

    required property string title
    required property string icon
    default property alias content: body.data
    property int order: 0

    objectName: "editorSection_" + section.order
    implicitHeight: column.implicitHeight + 32
    radius: 24
    color: Theme.cardColor
    border.width: 1
    border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.35)
    // Whether the form is on screen: the sections come in one after another once it is.
    property bool shown: true
    RiseIn {
        objectName: "sectionEntry"
        ready: section.shown
        delay: 80 * (section.order + 1)
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: section.title

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        Row {
            spacing: 8
            Icon { anchors.verticalCenter: parent.verticalCenter; name: section.icon; size: 20; color: Theme.colors.primary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 16 * Theme.fontScale
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: section.title
            }
        }
        Column {
            id: body
            width: parent.width
            spacing: 8
        }
    }
}
