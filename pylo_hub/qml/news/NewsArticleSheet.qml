import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The modal bottom sheet the feed shows an article in. It is at most nine sixteenths of the
// window high, opens at 90 % of that and is dragged by its header between 50 % and 90 %.
// Tapping the dimmed feed, Escape or the close button closes it; closing hands its article
// holder back to the opener, which ends it.
Popup {
    id: sheet
    objectName: "newsSheet"

    property NewsArticleOpener opener: null
    property NewsArticleController controller: null
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real fullHeight: windowHeight * 9 / 16
    // The part of fullHeight the sheet shows, 0.5 to 0.9.
    property real extent: 0.9
    readonly property real minExtent: 0.5
    readonly property real maxExtent: 0.9

    parent: Overlay.overlay
    modal: true
    dim: true
    // Escape closes only a popup that has the keyboard focus.
    focus: true
    padding: 0
    x: 0
    y: windowHeight - height
    width: parent ? parent.width : 0
    height: fullHeight * extent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: Theme.colors.surface
        radius: 32
        // Only the top corners are rounded.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 32
            color: Theme.colors.surface
        }
    }

    contentItem: Item {
        NewsModal {
            id: modal
            anchors.fill: parent
            newsId: sheet.controller ? sheet.controller.newsId : ""
            controller: sheet.controller
            onCloseRequested: sheet.close()
        }
        // The header's free part (the close button stays a button) drags the sheet.
        Item {
            objectName: "sheetDragArea"
            width: parent.width - 60
            height: 44
            property real startExtent: sheet.extent
            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                onActiveChanged: if (active) parent.startExtent = sheet.extent
                onTranslationChanged: if (active) sheet.dragBy(parent.startExtent, translation.y)
            }
        }
    }

    // Dragging down by `dy` pixels from `fromExtent`, kept between the sheet's limits.
    function dragBy(fromExtent, dy) {
        if (fullHeight <= 0)
            return
        extent = Math.max(minExtent, Math.min(maxExtent, fromExtent - dy / fullHeight))
    }

    function openFor(newsId) {
        if (opener === null)
            return
        release()
        controller = opener.open(newsId)
        extent = maxExtent
        open()
    }

    function release() {
        if (controller === null)
            return
        const done = controller
        controller = null
        if (opener !== null)
            opener.release(done)
    }

    onClosed: release()
}
