import QtQuick
import Pylo.Hub

// An add-on's icon: a rounded 48 x 48 box on the primary container colour at 20 %, with the
// picture from the add-on's address cropped to fill it, or a puzzle piece while it cannot be
// shown and when there is none.
Rectangle {
    id: box

    property string iconUrl
    property string addonName

    width: 48
    height: 48
    radius: 12
    color: Theme.withOpacity(Theme.colors.primaryContainer, 0.2)
    clip: true

    NetworkImage {
        id: picture
        objectName: "addonIcon"
        anchors.fill: parent
        source: box.iconUrl
        fallbackIcon: "extension"
        fallbackColor: Theme.colors.primary
        description: "Иконка " + box.addonName
    }
}
