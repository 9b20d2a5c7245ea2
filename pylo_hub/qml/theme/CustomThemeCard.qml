import QtQuick
import Pylo.Hub

// One stored custom theme: its name and mode (or "Активна"), its miniature and swatches, and
// the edit and delete actions. A tap applies it, or takes it back when it is the active one.
AnimatedInteractiveCard {
    id: card

    // The model's row (CustomThemesModel): the card stays while its theme does, whatever the
    // holder's state does meanwhile.
    required property int themeId
    required property bool active
    required property bool readable
    required property manifestPreview preview
    required property int index
    // Delay of the entry, when the card is one of those the list first shows; a card made later
    // (scrolled in, or a theme added) is there at once.
    property int entryDelay: -1

    signal toggled()
    signal editRequested()
    signal deleteRequested()

    objectName: "themeCard_" + card.themeId
    // The card's own press area sits under its actions, so a tap on an action is only the action's.
    hoverScale: cardPress.pressed ? 0.97 : 1.012
    implicitHeight: body.implicitHeight + 32
    focusRadius: 24
    // The card takes its presses through its own mouse area below (the kit's press handler in
    // this list loses a press's release), so the keyboard's are its own too: Tab reaches it,
    // Return, Enter or Space apply it, each only while it is drawn.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: (card.readable ? card.preview.name : "Повреждённая тема") + (card.active ? ", активна" : "")
    Accessible.onPressAction: card.toggle()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) card.toggle() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) card.toggle() }
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) card.toggle() }

    function toggle() {
        if (card.visible && card.enabled)
            card.toggled()
    }

    // Fades in while rising from 6 % of its height.
    RiseIn {
        target: card
        objectName: "themeCardEntry"
        enabled: card.entryDelay >= 0
        delay: card.entryDelay
    }

    // The active card glows in its accent; the others lie on a soft shadow. Both are drawn once
    // and cross-fade, so the 300 ms change repaints neither.
    SoftShadow {
        objectName: "themeCardGlow"
        width: card.width
        height: card.height
        radius: 24
        hollow: true
        readonly property var token: Theme.primaryGlow(Theme.ext.accentColor, 16, 0.35, 0, 4)
        color: token.color
        offsetX: token.offsetX
        offsetY: token.offsetY
        blurRadius: token.blurRadius
        opacity: card.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }
    SoftShadow {
        objectName: "themeCardShadow"
        width: card.width
        height: card.height
        radius: 24
        hollow: true
        readonly property var token: Theme.shadow("basic")
        color: token.color
        offsetX: token.offsetX
        offsetY: token.offsetY
        blurRadius: token.blurRadius
        opacity: card.active ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }

    Rectangle {
        objectName: "themeCardFrame"
        anchors.fill: parent
        radius: 24
        color: Theme.cardColor
        MouseArea {
            id: cardPress
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.toggle()
        }
        border.width: card.active ? 2 : 1
        border.color: card.active ? Theme.ext.accentColor : Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
        Behavior on border.width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        Behavior on border.color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }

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
                    // "Активна" pops in whenever the card becomes the active one; the mode chip
                    // just stands there.
                    NumberAnimation {
                        id: pop
                        target: badge
                        property: "scale"
                        from: 0.6
                        to: 1
                        duration: 350
                        easing.type: Easing.OutBack
                    }
                    Connections {
                        target: card
                        function onActiveChanged() {
                            if (card.active)
                                pop.restart()
                            else {
                                pop.stop()
                                badge.scale = 1
                            }
                        }
                    }
                    Component.onCompleted: if (card.active) pop.start()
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
                        objectName: "editTheme_" + card.themeId
                        icon: "edit"
                        label: "Редактировать"
                        onActivated: card.editRequested()
                    }
                    ThemeIconAction {
                        objectName: "deleteTheme_" + card.themeId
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
