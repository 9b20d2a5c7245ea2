import QtQuick
import Pylo.Hub

// A navigation that went round through redirects without end: where it went, and the way home.
NotFoundPage {
    id: page

    required property var redirects

    objectName: "routerErrorPage"
    title: "Не удалось открыть страницу"
    message: "Слишком много перенаправлений: " + page.redirects.join(" → ")
}
