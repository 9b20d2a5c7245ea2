import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The modal sheet in which the work-mode page picks a faculty, a group or a teacher. It is at
// most nine sixteenths of the window high, opens at 75 % of that and is dragged by its top or
// its list between 50 % and 95 %: dragging the list grows the sheet before the list scrolls.
// Pulled below its smallest size, tapped outside or Escape, it closes. With search on, the rows
// follow the search text at once; favourites (when the items have keys) stand in their own
// section above the rest while no text is typed. Picking a row closes the sheet; the star only
// asks the page to store the change.
BottomSheet {
    id: sheet

    property var items: []
    property bool showSearch: false
    property bool favoritesEnabled: false
    property bool starsEnabled: false
    property var favoriteKeys: []
    property string selectedValue: ""
    // What stands in front of an item: "icon", "avatar" or nothing.
    property string leading: ""

    signal picked(var item)
    signal favoriteToggled(string key)

    heightLimit: 9 / 16
    initialFraction: 0.75
    minFraction: 0.5
    maxFraction: 0.95
    maxWidth: Infinity
    showHandle: false
    slides: false
    color: Theme.colors.surface
    cornerRadius: 48
    // The search field gives up the keyboard before the sheet goes.
    onAboutToHide: search.focus = false

    function openSheet() {
        rows.reopen()
        search.text = ""
        open()
        // The keyboard's current item is the chosen one, else the first.
        list.currentIndex = list.firstItemFrom(0, 1)
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row !== null && row.selected) {
                list.currentIndex = i
                break
            }
        }
        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
    }

    // The keyboard starts in the search field, or else in the list.
    initialFocus: sheet.showSearch ? search : list

    SelectionListModel {
        id: rows
        items: sheet.items
        query: search.text
        favoriteKeys: sheet.favoriteKeys
        favoritesEnabled: sheet.favoritesEnabled
        starsEnabled: sheet.starsEnabled
        selectedValue: sheet.selectedValue
        onFavoriteToggled: (key, item) => sheet.favoriteToggled(key)
    }

    Item {
        objectName: "selectionSheet"
        width: parent.width
        height: parent.height

        Item {
            id: header
            width: parent.width
            height: 12 + 4 + 16 + heading.height + 12
            SheetDragHandler { resizes: sheet }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 12
                width: 40
                height: 4
                radius: 2
                color: Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.3)
            }
            Text {
                id: heading
                objectName: "selectionTitle"
                x: 20
                y: 32
                text: sheet.title
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 20 * Theme.fontScale
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: sheet.title
            }
        }

        Rectangle {
            id: searchBox
            anchors.top: header.bottom
            x: 16
            width: parent.width - 32
            height: sheet.showSearch ? 48 : 0
            visible: sheet.showSearch
            radius: 14
            color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.6)

            Icon {
                id: searchIcon
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: Theme.colors.onSurfaceVariant
            }
            TextField {
                id: search
                objectName: "selectionSearch"
                anchors.left: searchIcon.right
                anchors.leftMargin: 8
                anchors.right: clear.left
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: "Поиск..."
                placeholderTextColor: Theme.colors.onSurfaceVariant
                color: Theme.colors.onSurface
                font.pixelSize: 15 * Theme.fontScale
                background: null
                Accessible.name: "Поиск"
            }
            Item {
                id: clear
                objectName: "selectionSearchClear"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: search.text !== "" ? 36 : 0
                height: 36
                visible: search.text !== ""
                activeFocusOnTab: visible
                Accessible.role: Accessible.Button
                Accessible.name: "Очистить"
                Accessible.ignored: !visible
                Accessible.onPressAction: if (visible) search.text = ""
                Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) search.text = "" }
                Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) search.text = "" }
                Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) search.text = "" }
                Icon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 18
                    color: Theme.colors.onSurfaceVariant
                }
                PressHandler { onTapped: search.text = "" }
                FocusMark { controlRadius: 18 }
            }
        }

        Rectangle {
            id: divider
            anchors.top: searchBox.bottom
            anchors.topMargin: sheet.showSearch ? 12 : 0
            width: parent.width
            height: 1
            color: Theme.colors.outlineVariant
        }

        // The list's area: a drag on it moves the sheet first, then the list.
        Item {
            id: listArea
            anchors { top: divider.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

            ListView {
                id: list
                objectName: "selectionList"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                topMargin: 8
                bottomMargin: 24
                clip: true
                visible: rows.count > 0
                model: rows
                // A flick that runs into an end bounces back.
                boundsBehavior: Flickable.OvershootBounds
                // The sheet's drag moves it (listDrag), after the sheet itself; the keys still do:
                // the list is one stop of Tab, Up and Down move between its items (past the
                // headings), Return or Space picks the current one.
                interactive: false
                keyNavigationEnabled: false
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: sheet.title
                function firstItemFrom(index, step) {
                    for (let i = index; i >= 0 && i < list.count; i += step) {
                        const row = list.itemAtIndex(i)
                        if (row === null || !row.isHeader)
                            return i
                    }
                    return list.currentIndex
                }
                function stepBy(step) {
                    const next = list.firstItemFrom(list.currentIndex + step, step)
                    if (next >= 0 && next < list.count) {
                        list.currentIndex = next
                        list.positionViewAtIndex(next, ListView.Contain)
                    }
                }
                Keys.onUpPressed: list.stepBy(-1)
                Keys.onDownPressed: list.stepBy(1)
                Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat && list.currentItem) list.currentItem.activate() }
                Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat && list.currentItem) list.currentItem.activate() }
                Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat && list.currentItem) list.currentItem.activate() }
                delegate: SelectionRow {
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    leading: sheet.leading // qmllint disable unqualified
                    onPicked: {
                        const item = rows.itemAt(index)
                        sheet.close()
                        sheet.picked(item)
                    }
                    onStarPressed: rows.toggleFavorite(index) // qmllint disable unqualified
                }
            }

            SheetDragHandler {
                id: listDrag
                resizes: sheet
                scrolls: list
            }
            WheelHandler {
                onWheel: (event) => listDrag.wheel(event)
            }
        }

        Text {
            objectName: "selectionEmpty"
            anchors.centerIn: listArea
            visible: rows.count === 0
            text: "Ничего не найдено"
            textFormat: Text.PlainText
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 15 * Theme.fontScale
        }
    }
}
