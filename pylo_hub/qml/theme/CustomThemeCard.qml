import QtQuick
import Pylo.Hub

// One stored custom theme: its name and mode (or "Активна"), its miniature and swatches, and
// the edit and delete actions. A tap applies it, or takes it back when it is the active one.
AnimatedInteractiveCard {
    id: card

    required property var theme
    required property int index
    readonly property manifestPreview preview: card.theme.preview
    readonly property bool active: card.theme.active
    readonly property bool readable: card.theme.readable

    signal toggled()
    signal editRequested()
    signal deleteRequested()

    objectName: "themeCard_" + card.theme.id
    // The card's own press area sits under its actions, so a tap on an action is only the action's.
    hoverScale: cardPress.pressed ? 0.97 : 1.012
    implicitHeight: body.implicitHeight + 32
    Accessible.role: Accessible.Button
    Accessible.name: (card.readable ? card.preview.name : "Повреждённая тема") + (card.active ? ", активна" : "")
    Accessible.onPressAction: card.toggled()

    opacity: 0
    Component.onCompleted: entry.start()
    SequentialAnimation {
        id: entry
        PauseAnimation { duration: 60 * card.index }
        NumberAnimation { target: card; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
    }

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: Theme.cardColor
        MouseArea {
            id: cardPress
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.toggled()
        }
        border.width: card.active ? 2 : 1
        border.color: card.active ? Theme.ext.accentColor : Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
        Behavior on border.width { NumberAnimation { duration: 300 } }
        Behavior on border.color { ColorAnimation { duration: 300 } }

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(names.height, badge.height)
                Column {
                    id: names
                    anchors.left: parent.left
                    anchors.right: badge.left
                    anchors.rightMargin: 8
                    spacing: 2
                    Text {
                        objectName: "themeName"
                        width: parent.width
                        text: card.readable ? card.preview.name : "Тема повреждена"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.colors.onSurface
                        font.pixelSize: 16 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        visible: text.length > 0
                        text: card.readable ? card.preview.description : "Её данные не читаются"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.colors.onSurfaceVariant
                        font.pixelSize: 13 * Theme.fontScale
                    }
                }
                Rectangle {
                    id: badge
                    objectName: card.active ? "activeBadge" : "modeChip"
                    visible: card.readable || card.active
                    anchors.right: parent.right
                    height: 28
                    width: badgeRow.width + 20
                    radius: 14
                    color: card.active ? Theme.withOpacity(Theme.ext.accentColor, 0.15)
                                       : Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.6)
                    scale: card.active ? 1 : 0.6
                    Behavior on scale { NumberAnimation { duration: 350; easing.type: Easing.OutBack } }
                    Component.onCompleted: scale = 1
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 4
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 14
                            name: card.active ? "check" : (card.preview.isDark ? "moon" : "sun")
                            color: card.active ? Theme.ext.accentColor : Theme.colors.onSurfaceVariant
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.active ? "Активна" : (card.preview.isDark ? "Тёмная" : "Светлая")
                            textFormat: Text.PlainText
                            color: card.active ? Theme.ext.accentColor : Theme.colors.onSurfaceVariant
                            font.pixelSize: 12 * Theme.fontScale
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            ThemeMiniPreview {
                width: parent.width
                visible: card.readable
                preview: card.preview
                previewHeight: 92
            }

            Item {
                width: parent.width
                height: 36
                ThemeSwatchRow {
                    anchors.left: parent.left
                    anchors.right: actions.left
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.readable
                    preview: card.preview
                    swatchSize: 16
                    gap: 6
                }
                Row {
                    id: actions
                    anchors.right: parent.right
                    spacing: 4
                    ThemeIconAction {
                        objectName: "editTheme_" + card.theme.id
                        icon: "edit"
                        label: "Редактировать"
                        onActivated: card.editRequested()
                    }
                    ThemeIconAction {
                        objectName: "deleteTheme_" + card.theme.id
                        icon: "delete"
                        label: "Удалить"
                        tint: Theme.colors.error
                        onActivated: card.deleteRequested()
                    }
                }
            }
        }
    }
}
