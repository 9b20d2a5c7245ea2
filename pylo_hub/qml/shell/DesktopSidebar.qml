import QtQuick
import Pylo.Hub

// The sidebar of a wide window: the logo, the product name when expanded, and the three tabs.
// Its width springs between 240 (expanded) and 88 (collapsed); the header and the tabs keep
// fixed widths of their own, so nothing reflows while the width moves.
Rectangle {
    id: sidebar

    property int selectedIndex: 0
    property bool isExpanded: false
    // The tabs: label, icon and selectedIcon of each, in tab order.
    property var tabs: []

    // Off until the frame is on screen, so the first picture shows the sidebar at its width
    // instead of springing to it.
    property bool animated: true

    // What the frosted background blurs: the frame's content behind the panel, and the custom
    // picture (with its mask) that covers it.
    property Item backdropContent: null
    property string backdropPicture: ""
    property bool backdropMask: false

    signal itemSelected(int index)

    readonly property real targetWidth: sidebar.isExpanded ? 240 : 88

    width: sidebar.targetWidth
    Behavior on width {
        enabled: sidebar.animated
        NumberAnimation { duration: 600; easing.type: Easing.OutElastic }
    }
    clip: true
    color: "transparent"
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Разделы"

    PanelBackdrop {
        objectName: "sidebarBackdrop"
        anchors.fill: parent
        behind: sidebar.backdropContent
        picture: sidebar.backdropPicture
        mask: sidebar.backdropMask
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
    }

    Column {
        x: sidebar.isExpanded ? 24 : 0
        y: 24
        spacing: 8

        Item {
            objectName: "sidebarHeader"
            width: sidebar.isExpanded ? 192 : 88
            height: 56

            Row {
                x: sidebar.isExpanded ? 0 : (parent.width - 40) / 2
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Item {
                    width: 40
                    height: 40
                    SoftShadow {
                        anchors.fill: parent
                        readonly property var token: Theme.shadow("basic")
                        color: token.color
                        offsetX: token.offsetX
                        offsetY: token.offsetY
                        blurRadius: token.blurRadius
                        radius: 10
                    }
                    AppLogo {
                        anchors.fill: parent
                        fit: Image.PreserveAspectCrop
                        // Beside the product's name it would be read twice; alone it names it.
                        Accessible.ignored: sidebar.isExpanded
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    visible: sidebar.isExpanded
                    width: 192 - 40 - 12
                    text: "Pylo Hub"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.colors.onSurface
                    font.pixelSize: 20 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
            }
        }

        Repeater {
            model: sidebar.tabs
            delegate: SidebarItem {
                required property int index
                required property var modelData
                objectName: "sidebarTab" + index
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                x: sidebar.isExpanded ? 0 : (88 - width) / 2 // qmllint disable unqualified
                width: sidebar.isExpanded ? 184 : 64 // qmllint disable unqualified
                label: modelData.label
                icon: modelData.icon
                selectedIcon: modelData.selectedIcon
                isSelected: sidebar.selectedIndex === index // qmllint disable unqualified
                isExpanded: sidebar.isExpanded // qmllint disable unqualified
                onTapped: sidebar.itemSelected(index) // qmllint disable unqualified
            }
        }
    }
}
