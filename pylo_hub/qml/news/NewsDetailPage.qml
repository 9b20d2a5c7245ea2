import QtQuick
import Pylo.Hub

// The page of one article: an app bar "Статья" with a back button over the article, a spinner
// while it loads, or its failure with "Повторить".
Rectangle {
    id: page
    objectName: "newsDetailPage"

    required property string newsId
    // The page's own article holder; it ends with the page.
    property NewsArticleController controller: null
    property AppRouter router: null
    readonly property string title: "Статья"
    // What the page shows: the loaded article, else the failure's message, else the spinner.
    property NewsArticleModel article: controller ? controller.article : null
    property string errorMessage: controller ? controller.errorMessage : ""
    signal retryRequested()
    onRetryRequested: if (page.controller !== null) page.controller.retry()

    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: page.title

    Item {
        id: appBar
        width: parent.width
        height: 56

        BackButton {
            objectName: "pageBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            onActivated: if (page.router !== null) page.router.pop()
        }
        Text {
            objectName: "pageTitle"
            x: 60
            anchors.verticalCenter: parent.verticalCenter
            text: "Статья"
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: "Статья"
        }
    }

    Item {
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        Spinner {
            objectName: "articleLoading"
            anchors.centerIn: parent
            visible: page.article === null && page.errorMessage === ""
        }
        NewsArticleError {
            anchors.centerIn: parent
            width: parent.width - 48
            visible: page.article === null && page.errorMessage !== ""
            message: page.errorMessage
            canRetry: true
            onRetry: page.retryRequested()
        }
        Loader {
            anchors.fill: parent
            active: page.article !== null
            sourceComponent: NewsArticleBody {
                objectName: "articleBody"
                // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                article: page.article // qmllint disable unqualified
            }
        }
    }
}
