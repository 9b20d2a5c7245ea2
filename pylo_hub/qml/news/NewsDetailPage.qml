import QtQuick
import Pylo.Hub

// One article of the feed, with a news holder of its own.
PagePlaceholder {
    objectName: "newsDetailPage"
    required property string newsId
    required property NewsBloc newsBloc
    title: "Статья"
}
