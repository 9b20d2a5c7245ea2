import QtQuick
import Pylo.Hub

// The tab bar of a narrow window. Floating: a centred pill as narrow as its tabs, 16 px above
// the bottom, bordered and shadowed. Docked: the full width along the bottom with a line on top
// and the tabs spread evenly.
Item {
    id: bar

    property int selectedIndex: 0
    property bool floating: true
    // The tabs: label, icon and selectedIcon of each, in tab order.
    property var tabs: []

    // What the frosted background blurs: the frame's content behind the bar, and the custom
    // picture (with its mask) that covers it.
    property Item backdropContent: null
    property string backdropPicture: ""
    property bool backdropMask: false

    signal itemSelected(int index)

    readonly property real barHeight: 64

    height: bar.floating ? bar.barHeight + 16 : bar.barHeight
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Разделы"

    SoftShadow {
        visible: bar.floating
        anchors.fill: panel
        readonly property var token: Theme.shadow("floating")
        color: token.color
        offsetX: token.offsetX
        offsetY: token.offsetY
        blurRadius: token.blurRadius
        spreadRadius: token.spreadRadius
        radius: panel.radius
    }

    Rectangle {
        id: panel
        objectName: "bottomBarPanel"
        width: bar.floating ? tabRow.implicitWidth + 16 : bar.width
        height: bar.barHeight
        x: (bar.width - width) / 2
        y: 0
        radius: bar.floating ? 30 : 0
        clip: bar.floating
        color: "transparent"

        PanelBackdrop {
            objectName: "bottomBarBackdrop"
            anchors.fill: parent
            radius: panel.radius
            behind: bar.backdropContent
            picture: bar.backdropPicture
            mask: bar.backdropMask
        }
        // The outline lies over the frosted fill.
        Rectangle {
            anchors.fill: parent
            visible: bar.floating
            radius: panel.radius
            color: "transparent"
            border.width: 1
            border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
        }

        Rectangle {
            visible: !bar.floating
            width: parent.width
            height: 1
            color: Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
        }

        Row {
            id: tabRow
            x: bar.floating ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: bar.floating ? 8 : 0

            Repeater {
                id: tabs
                model: bar.tabs
                delegate: BottomNavItem {
                    required property int index
                    required property var modelData
                    objectName: "bottomTab" + index
                    // Docked: equal cells, each tab centred in its own.
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    width: bar.floating ? implicitWidth : panel.width / Math.max(1, tabs.count) // qmllint disable unqualified
                    label: modelData.label
                    icon: modelData.icon
                    selectedIcon: modelData.selectedIcon
                    isSelected: bar.selectedIndex === index // qmllint disable unqualified
                    onTapped: bar.itemSelected(index) // qmllint disable unqualified
                }
            }
        }
    }
}
