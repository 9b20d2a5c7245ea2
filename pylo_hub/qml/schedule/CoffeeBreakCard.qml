import QtQuick
import Pylo.Hub

// A window of missing pairs: "Coffee break", how many pairs and, full size, its times. Brown
// while ahead or running (a stronger border while it runs), grey once it is over.
AnimatedInteractiveCard {
    id: root

    required property BreakCardView breakCard
    property bool isCompact: false

    readonly property color brown: "#FF6A4228"
    readonly property color grey: "#FF9E9E9E"
    readonly property color accent: root.breakCard.isPast ? root.grey : root.brown

    objectName: "coffeeBreakCard"
    implicitWidth: 360
    implicitHeight: frame.height
    Accessible.role: Accessible.ListItem
    Accessible.name: root.breakCard.accessibleName

    SoftShadow {
        anchors.fill: frame
        radius: frame.radius
        color: Theme.cardShadow.color
        blurRadius: Theme.cardShadow.blurRadius
        offsetX: Theme.cardShadow.offsetX
        offsetY: Theme.cardShadow.offsetY
        spreadRadius: Theme.cardShadow.spreadRadius
        hollow: frame.fullSizePast ? Theme.ext.gradientFrom.a >= 1 && Theme.ext.gradientTo.a >= 1 : frame.color.a >= 1
    }

    Rectangle {
        id: frame
        objectName: "coffeeBreakFrame"
        width: root.width
        height: line.height + (root.isCompact ? 32 : 28)
        radius: Theme.ext.cardRadius > 0 ? Theme.ext.cardRadius : 20
        // A full-size break that is over lies on the theme's gradient like the lesson cards.
        readonly property bool fullSizePast: root.breakCard.isPast && !root.isCompact
        color: {
            if (!root.breakCard.isPast) {
                if (root.breakCard.isRunning)
                    return Theme.withOpacity(root.brown, Theme.isDark ? 0.26 : 0.16)
                return Theme.withOpacity(root.brown, Theme.isDark ? 0.20 : 0.12)
            }
            return Theme.withOpacity(root.grey, Theme.isDark ? 0.15 : 0.08)
        }
        gradient: frame.fullSizePast ? surfaceGradient : null
        ThemeGradient { id: surfaceGradient }
        border.color: {
            if (root.breakCard.isPast)
                return Theme.withOpacity(Theme.colors.outlineVariant, root.isCompact ? 0.4 : 0.2)
            if (root.breakCard.isRunning)
                return root.brown
            return root.isCompact ? Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
                                  : Theme.withOpacity(root.brown, Theme.isDark ? 0.45 : 0.35)
        }
        // A compact card that is not running has a hairline: one pixel of the screen.
        border.width: root.breakCard.isRunning ? 2 : root.isCompact ? 1 / Screen.devicePixelRatio : 1

        Row {
            id: line
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32
            spacing: 12

            Rectangle {
                width: 40
                height: 40
                radius: 20
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.withOpacity(root.accent, 0.15)
                border.width: 1
                border.color: Theme.withOpacity(root.accent, 0.3)
                Icon { anchors.centerIn: parent; name: "coffee"; size: 20; color: root.accent }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 52
                spacing: 4
                Row {
                    spacing: 8
                    Text {
                        objectName: "breakTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Coffee break"
                        textFormat: Text.PlainText
                        color: Theme.colors.onSurface
                        font.pixelSize: 15 * Theme.fontScale
                        font.weight: root.isCompact ? Font.DemiBold : Font.Bold
                    }
                    ScheduleChip {
                        objectName: "breakCountChip"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.breakCard.countChip
                        color: Theme.withOpacity(Theme.colors.primary, 0.1)
                        textColor: Theme.colors.primary
                    }
                }
                Text {
                    objectName: "breakTimes"
                    visible: !root.isCompact
                    text: root.breakCard.timesText
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurfaceVariant
                    font.pixelSize: 13 * Theme.fontScale
                }
            }
        }
    }
}
