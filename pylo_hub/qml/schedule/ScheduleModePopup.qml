import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The mode menu's popup, under its button: one day or the whole week, on a card of the theme's
// surface with the kit's soft shadow. The chosen entry is drawn in the primary colour, semibold,
// with a check mark at its end; Esc and a press outside close it.
Popup {
    id: menu

    // The button it opens under; the popup's parent is the holder that covers that button.
    required property ScheduleModeMenu owner

    objectName: "scheduleModePopup"
    y: menu.owner.height
    x: menu.owner.width - width
    width: 220
    padding: 0
    topPadding: 8
    bottomPadding: 8
    modal: false
    dim: false
    focus: true
    // Escape closes it and the keyboard goes back to the button.
    readonly property PopupFocus focusKeeper: PopupFocus { popup: menu }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: {
        const chosen = entries.itemAt(menu.owner.mode === SchedulePageModel.Week ? 1 : 0)
        if (chosen)
            chosen.forceActiveFocus()
    }

    background: Item {
        SoftShadow {
            anchors.fill: parent
            readonly property var token: Theme.shadow("subtle")
            color: token.color
            offsetX: token.offsetX
            offsetY: token.offsetY
            blurRadius: token.blurRadius
            spreadRadius: token.spreadRadius
            radius: card.radius
        }
        Rectangle {
            id: card
            anchors.fill: parent
            radius: 16
            color: Theme.colors.surfaceContainer
            border.width: 1
            border.color: Theme.withOpacity(Theme.colors.outlineVariant, 0.5)
        }
    }

    contentItem: Column {
        Accessible.role: Accessible.PopupMenu
        Accessible.name: "Режим отображения"

        Repeater {
            id: entries
            model: [
                { value: SchedulePageModel.Day, label: "Один день", icon: "viewDay", name: "modeDay" },
                { value: SchedulePageModel.Week, label: "Неделя", icon: "viewWeek", name: "modeWeek" }
            ]
            delegate: Rectangle {
                id: entry
                required property var modelData
                required property int index
                readonly property bool current: entry.modelData.value === menu.owner.mode

                // Only a row that is drawn chooses: the menu has closed otherwise.
                function choose() {
                    if (!entry.visible)
                        return
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    menu.close() // qmllint disable unqualified
                    menu.owner.modeChosen(entry.modelData.value)
                }

                objectName: entry.modelData.name
                width: menu.availableWidth // qmllint disable unqualified
                height: 48
                color: tap.pressed ? Theme.withOpacity(Theme.colors.primary, 0.12)
                     : hover.hovered || entry.activeFocus ? Theme.withOpacity(Theme.colors.onSurface, 0.06) : "transparent"
                activeFocusOnTab: true
                Accessible.role: Accessible.MenuItem
                Accessible.name: entry.modelData.label
                Accessible.checkable: true
                Accessible.checked: entry.current
                Accessible.ignored: !entry.visible
                Accessible.onPressAction: entry.choose()
                Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) entry.choose() }
                Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) entry.choose() }
                Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) entry.choose() }
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                Keys.onUpPressed: if (entry.index > 0) entries.itemAt(entry.index - 1).forceActiveFocus() // qmllint disable unqualified
                Keys.onDownPressed: if (entry.index < entries.count - 1) entries.itemAt(entry.index + 1).forceActiveFocus() // qmllint disable unqualified

                Icon {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.modelData.icon
                    size: 20
                    color: entry.current ? Theme.colors.primary : Theme.colors.onSurface
                }
                Text {
                    x: 48
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - 44
                    text: entry.modelData.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: entry.current ? Theme.colors.primary : Theme.colors.onSurface
                    font.pixelSize: 14 * Theme.fontScale
                    font.weight: entry.current ? Font.DemiBold : Font.Medium
                }
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.current
                    name: "checkCircle"
                    size: 18
                    color: Theme.colors.primary
                }
                PressHandler { id: tap; onTapped: entry.choose() }
                HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}
