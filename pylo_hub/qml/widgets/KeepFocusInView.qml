import QtQuick

// Scrolls a Flickable so that the item the keyboard moves to inside it is in view, as a page
// of the desktop does when Tab goes down it: without, Tab would reach rows below the window
// and leave the focus mark out of sight. Give every scrolling page one:
//
//     Flickable { id: scroller; ... }
//     KeepFocusInView { flickable: scroller }
QtObject {
    id: keeper

    required property Flickable flickable
    // Room kept between the item and the view's edge (its focus mark, a little of what follows).
    property real margin: 16

    function reveal(item) {
        const view = keeper.flickable
        if (item === null || view === null || !view.visible)
            return
        let inside = false
        for (let p = item.parent; p !== null; p = p.parent) {
            if (p === view.contentItem) {
                inside = true
                break
            }
        }
        if (!inside)
            return
        const at = item.mapToItem(view.contentItem, 0, 0)
        const m = keeper.margin
        if (view.contentHeight > view.height) {
            let y = view.contentY
            if (at.y - m < y)
                y = at.y - m
            else if (at.y + item.height + m > y + view.height)
                y = Math.min(at.y - m, at.y + item.height + m - view.height)
            view.contentY = Math.max(view.originY, Math.min(y, view.originY + view.contentHeight - view.height))
        }
        if (view.contentWidth > view.width) {
            let x = view.contentX
            if (at.x - m < x)
                x = at.x - m
            else if (at.x + item.width + m > x + view.width)
                x = Math.min(at.x - m, at.x + item.width + m - view.width)
            view.contentX = Math.max(view.originX, Math.min(x, view.originX + view.contentWidth - view.width))
        }
    }

    readonly property Connections _follow: Connections {
        target: keeper.flickable !== null ? keeper.flickable.Window.window : null
        function onActiveFocusItemChanged() {
            keeper.reveal(keeper.flickable.Window.window.activeFocusItem)
        }
    }
}
