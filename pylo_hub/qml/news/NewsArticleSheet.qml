import QtQuick
import Pylo.Hub

// The modal bottom sheet the feed shows an article in. It is at most nine sixteenths of the
// window high, opens at 90 % of that and is dragged by its header, or by its body once that is
// scrolled to its top, between 50 % and 90 %.
// Tapping the dimmed feed, Escape or the close button closes it; closing hands its article
// holder back to the opener, which ends it.
BottomSheet {
    id: sheet
    objectName: "newsSheet"

    property NewsArticleOpener opener: null
    property NewsArticleController controller: null

    // What assistive tools call the sheet (its dialog): the article's title once it is there.
    title: modal.article !== null ? modal.article.title : "Статья"
    heightLimit: 9 / 16
    initialFraction: 0.9
    minFraction: 0.5
    maxFraction: 0.9
    closeBelow: -Infinity
    maxWidth: Infinity
    showHandle: false
    slides: false
    color: Theme.colors.surface
    cornerRadius: 32
    initialFocus: modal.initialFocus

    Item {
        width: parent.width
        height: parent.height
        NewsModal {
            id: modal
            anchors.fill: parent
            newsId: sheet.controller ? sheet.controller.newsId : ""
            controller: sheet.controller
            hostSheet: sheet
            onCloseRequested: sheet.close()
        }
        // The header's free part (the close button stays a button) drags the sheet.
        Item {
            objectName: "sheetDragArea"
            width: parent.width - 60
            height: 44
            SheetDragHandler { resizes: sheet }
        }
    }

    function openFor(newsId) {
        if (opener === null)
            return
        release()
        controller = opener.open(newsId)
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
