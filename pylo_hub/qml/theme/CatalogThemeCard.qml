import QtQuick
import Pylo.Hub

// One theme of the catalog: its accent tile, title, author and category, its miniature (or a
// swatch row made from its accent), downloads, the like heart and "Установить".
AnimatedInteractiveCard {
    id: card

    required property int index
    required property int themeId
    required property string title
    required property string authorName
    required property string category
    required property int likesCount
    required property int downloadsCount
    required property bool liked
    required property bool hasAccent
    required property color accent
    required property bool hasManifest
    required property manifestPreview preview
    required property ThemesCatalogCubit cubit

    readonly property color accentShown: card.hasAccent ? card.accent : Theme.colors.primary

    signal installRequested()

    objectName: "catalogCard_" + card.themeId
    implicitHeight: body.implicitHeight + 32
    pressScale: 0.98
    hoverScale: 1.008
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title

    // The catalog is one stop of Tab: only the current card's heart and "Установить" take it, and
    // Up and Down carry the keyboard to the same control of the card before or after.
    readonly property bool keyboardCurrent: card.ListView.view === null
        // The catalog's ListView and its cards: Qt 6.4's qmllint sees ListView.view and itemAtIndex() as the plain base types.
        || card.index === Math.min(card.ListView.view.keyboardIndex, card.ListView.view.count - 1) // qmllint disable type
    function stepKeyboard(step, onInstall) {
        const view = card.ListView.view
        const next = card.index + step
        if (view === null || next < 0 || next >= view.count)
            return
        view.positionViewAtIndex(next, ListView.Contain)
        const other = view.itemAtIndex(next)
        if (other === null)
            return
        // The keyboard moves first: the control that has it cannot leave Tab's chain. (Not the
        // list's current index: the list would take the keyboard to the card itself.)
        // The catalog's ListView and its cards: Qt 6.4's qmllint sees ListView.view and itemAtIndex() as the plain base types.
        other.takeKeyboard(onInstall) // qmllint disable type
        view.keyboardIndex = next
    }
    function takeKeyboard(onInstall) {
        (onInstall ? install : like).forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onUpPressed: card.stepKeyboard(-1, install.activeFocus)
    Keys.onDownPressed: card.stepKeyboard(1, install.activeFocus)

    // Fades in while rising from 6 % of its height, the cards of a screenful one after another.
    RiseIn {
        target: card
        id: entry
        objectName: "catalogCardEntry"
        delay: (card.index % 8) * 50
    }
    // A card taken again from the list's pool is another theme's now: shown at once, its heart
    // and count as that theme's, with nothing carried over from the one it showed before.
    ListView.onReused: {
        entry.finish()
        like.reset()
    }

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: Theme.cardColor
        border.width: 1
        border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.35)

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 16
            spacing: 14

            Item {
                width: parent.width
                height: 40
                DiagonalGradientBox {
                    id: tile
                    objectName: "catalogTile"
                    width: 40; height: 40; radius: 12
                    from: card.accentShown
                    to: Theme.withOpacity(card.accentShown, 0.7)
                    Icon { anchors.centerIn: parent; name: "palette"; size: 22; color: "white" }
                }
                Column {
                    anchors.left: tile.right
                    anchors.leftMargin: 12
                    anchors.right: categoryPill.visible ? categoryPill.left : parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "catalogTitle"
                        width: parent.width
                        text: card.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.colors.onSurface
                        font.pixelSize: 16 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        text: card.authorName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.colors.onSurfaceVariant
                        font.pixelSize: 13 * Theme.fontScale
                    }
                }
                Rectangle {
                    id: categoryPill
                    visible: card.category.length > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(categoryText.implicitWidth + 20, parent.width / 3)
                    height: 24
                    radius: 12
                    color: Theme.withOpacity(card.accentShown, 0.14)
                    Text {
                        id: categoryText
                        anchors.centerIn: parent
                        width: parent.width - 12
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: card.category
                        textFormat: Text.PlainText
                        color: Theme.colors.onSurface
                        font.pixelSize: 11 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                }
            }

            ThemeMiniPreview {
                objectName: "catalogPreview"
                visible: card.hasManifest
                width: parent.width
                preview: card.preview
                previewHeight: 84
            }
            ThemeSwatchRow {
                objectName: "catalogFallbackSwatches"
                visible: !card.hasManifest
                width: parent.width
                preview: card.hasManifest ? card.preview
                                          : card.cubit.fallbackPreview(card.accentShown, Theme.colors.onSurface,
                                                                       Theme.colors.onSurfaceVariant,
                                                                       Theme.colors.surfaceContainerLow,
                                                                       Theme.colors.surfaceContainerHighest,
                                                                       Theme.colors.error, Theme.colors.outline)
                swatchSize: 16
                gap: 6
            }

            Item {
                width: parent.width
                height: 40
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Rectangle {
                        height: 28
                        width: downloads.width + 20
                        radius: 14
                        color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Установок: " + card.downloadsCount
                        Row {
                            id: downloads
                            anchors.centerIn: parent
                            spacing: 4
                            Icon { anchors.verticalCenter: parent.verticalCenter; name: "download"; size: 14; color: Theme.colors.onSurfaceVariant }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.downloadsCount
                                textFormat: Text.PlainText
                                color: Theme.colors.onSurfaceVariant
                                font.pixelSize: 12 * Theme.fontScale
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    LikeButton {
                        id: like
                        objectName: "like_" + card.themeId
                        activeFocusOnTab: card.keyboardCurrent
                        subject: card.title
                        count: card.likesCount
                        liked: card.liked
                        onToggled: {
                            Haptics.lightImpact()
                            card.cubit.toggleLike(card.themeId)
                        }
                    }
                }
                Rectangle {
                    id: install
                    objectName: "install_" + card.themeId
                    anchors.right: parent.right
                    width: installRow.width + 28
                    height: 40
                    radius: 20
                    color: Theme.withOpacity(Theme.colors.primary, 0.14)
                    Accessible.role: Accessible.Button
                    Accessible.name: "Установить"
                    Accessible.onPressAction: card.installRequested()
                    activeFocusOnTab: card.keyboardCurrent
                    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) card.installRequested() }
                    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) card.installRequested() }
                    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) card.installRequested() }
                    Row {
                        id: installRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { anchors.verticalCenter: parent.verticalCenter; name: "download"; size: 18; color: Theme.colors.primary }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Установить"
                            textFormat: Text.PlainText
                            color: Theme.colors.primary
                            font.pixelSize: 14 * Theme.fontScale
                            font.weight: Font.DemiBold
                        }
                    }
                    // A mouse area, as the card's other buttons: inside a card that takes its own
                    // press, the button's stays the button's, however long it was held.
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.installRequested()
                    }
                    FocusMark { controlRadius: 20 }
                }
            }
        }
    }
}
