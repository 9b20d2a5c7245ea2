import QtQuick
import Pylo.Hub

// The news feed's loading placeholder for one article, with 5 px above and below.
Item {
    id: holder

    implicitWidth: 360
    implicitHeight: card.implicitHeight + 10

    SkeletonCard {
        id: card
        y: 5
        width: holder.width
        height: implicitHeight
        fill: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)

        Column {
            width: parent.width
            spacing: 0
            ShimmerPlaceholder { width: Math.min(260, parent.width); height: 22 }
            Item { width: 1; height: 8 }
            ShimmerPlaceholder { width: 140; height: 12 }
            Item { width: 1; height: 16 }
            ShimmerPlaceholder { width: parent.width; height: 14 }
            Item { width: 1; height: 6 }
            ShimmerPlaceholder { width: parent.width; height: 14 }
            Item { width: 1; height: 6 }
            ShimmerPlaceholder { width: Math.min(200, parent.width); height: 14 }
            Item { width: 1; height: 16 }
            ShimmerPlaceholder { anchors.right: parent.right; width: 60; height: 12 }
        }
    }
}
