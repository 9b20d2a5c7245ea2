import QtQuick
import Pylo.Hub

// The content of the article sheet the feed opens over itself: a drag handle and a close
// button over the article, a spinner while it loads, or its failure (no retry; the sheet can be
// closed). The feed hosts it in its bottom sheet and closes that on closeRequested.
Rectangle {
    id: modal
    objectName: "newsModal"

    required property string newsId
    // The sheet's own article holder, handed back to the feed when the sheet closes.
    property NewsArticleController controller: null
    property NewsArticleModel article: controller ? controller.article : null
    property string errorMessage: controller ? controller.errorMessage : ""
    // The bottom sheet hosting this (a BottomSheet), which a drag over the body moves as the
    // header's drag does; none: the body scrolls by itself.
    property var hostSheet: null
    signal closeRequested()
    // The sheet opens with the keyboard on its close button: Return closes it again, Tab goes on
    // into the article, Escape closes it from anywhere in it.
    readonly property Item initialFocus: closeButton

    color: Theme.colors.surface
    radius: 32

    Item {
        id: header
        width: parent.width
        height: 12 + 28 + 4

        Rectangle {
            objectName: "sheetHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            width: 40
            height: 5
            radius: 2.5
            color: Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.4)
        }
        // The press is the button's alone from the press on: the click ends here and does not
        // also reach a card beneath the sheet, which would open another article as this one
        // closes.
        Pressable {
            id: closeButton
            objectName: "sheetClose"
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 12
            width: 28
            height: 28
            radius: width / 2
            color: Theme.colors.onSurfaceVariant
            Accessible.name: "Закрыть"
            onActivated: modal.closeRequested()

            Icon {
                anchors.centerIn: parent
                name: "close"
                size: 16
                color: Theme.colors.surface
            }
        }
    }

    Item {
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        Spinner {
            objectName: "articleLoading"
            anchors.centerIn: parent
            visible: modal.article === null && modal.errorMessage === ""
        }
        NewsArticleError {
            anchors.centerIn: parent
            width: parent.width - 48
            visible: modal.article === null && modal.errorMessage !== ""
            message: modal.errorMessage
        }
        Loader {
            id: bodyLoader
            anchors.fill: parent
            active: modal.article !== null
            sourceComponent: NewsArticleBody {
                objectName: "articleBody"
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                article: modal.article // qmllint disable unqualified
                sheet: true
                baseUrl: modal.controller ? modal.controller.baseUrl : "" // qmllint disable unqualified
                // The sheet's drag moves the body; the two do not both take one drag.
                interactive: modal.hostSheet === null // qmllint disable unqualified
            }
        }
        // A drag over the body grows the sheet before the body scrolls, and shrinks it once the
        // body is back at its top, as over the other sheets' lists.
        SheetDragHandler {
            id: bodyDrag
            objectName: "articleBodyDrag"
            enabled: modal.hostSheet !== null && bodyLoader.item !== null
            resizes: modal.hostSheet
            scrolls: bodyLoader.item as Flickable
        }
        WheelHandler {
            enabled: bodyDrag.enabled
            onWheel: (event) => bodyDrag.wheel(event)
        }
    }
}
