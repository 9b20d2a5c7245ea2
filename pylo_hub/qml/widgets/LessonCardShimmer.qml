import QtQuick
import Pylo.Hub

// The schedule's loading placeholder for one lesson.
SkeletonCard {
    id: card

    implicitWidth: 360
    fill: Theme.colors.surfaceContainerLow

    Row {
        width: parent.width
        spacing: 12

        Column {
            id: left
            width: parent.width - right.width - parent.spacing
            spacing: 0
            ShimmerPlaceholder { width: 180; height: 18 }
            Item { width: 1; height: 10 }
            Row {
                spacing: 8
                ShimmerPlaceholder { width: 80; height: 16 }
                ShimmerPlaceholder { width: 50; height: 16 }
            }
            Item { width: 1; height: 14 }
            ShimmerPlaceholder { width: 120; height: 14 }
        }
        Column {
            id: right
            width: 60
            spacing: 8
            ShimmerPlaceholder { anchors.right: parent.right; width: 50; height: 14 }
            ShimmerPlaceholder { anchors.right: parent.right; width: 60; height: 22 }
        }
    }
}
