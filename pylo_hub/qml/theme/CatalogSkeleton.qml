import QtQuick
import Pylo.Hub

// The shape of a catalog card while the first page loads.
Rectangle {
    height: 214
    radius: 24
    color: Theme.cardColor
    Accessible.role: Accessible.Graphic
    Accessible.name: "Загрузка"

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        Row {
            spacing: 12
            ShimmerPlaceholder { width: 40; height: 40; radius: 12 }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                ShimmerPlaceholder { width: 160; height: 14; radius: 6 }
                ShimmerPlaceholder { width: 90; height: 12; radius: 6 }
            }
        }
        ShimmerPlaceholder { width: parent.width; height: 84; radius: 20 }
        Row {
            spacing: 8
            ShimmerPlaceholder { width: 70; height: 28; radius: 100 }
            ShimmerPlaceholder { width: 56; height: 28; radius: 100 }
        }
    }
}
