import QtQuick
import Pylo.Hub

// The 38 px leading picture of a teacher row: the photo in a circle; while it loads a soft box
// with a small ring; without a photo, or when it fails, a person icon on the primary container.
Item {
    id: avatar
    objectName: "teacherAvatar"

    property string photoUrl
    readonly property bool hasPhoto: avatar.photoUrl.trim() !== ""

    width: 38
    height: 38
    Accessible.role: Accessible.Graphic
    Accessible.name: "Фото преподавателя"

    CachedImage {
        id: photo
        objectName: "teacherAvatarPhoto"
        anchors.fill: parent
        circular: true
        fillMode: CachedImage.PreserveAspectCrop
        source: avatar.hasPhoto ? avatar.photoUrl.trim() : ""
    }
    Rectangle {
        objectName: "teacherAvatarLoading"
        anchors.fill: parent
        visible: avatar.hasPhoto && photo.status === CachedImage.Loading
        color: Theme.withOpacity(Theme.colors.primaryContainer, 0.5)
        Spinner {
            anchors.centerIn: parent
            width: 14
            height: 14
            strokeWidth: 2
            color: Theme.colors.primary
        }
    }
    Rectangle {
        objectName: "teacherAvatarFallback"
        anchors.fill: parent
        radius: 19
        visible: !avatar.hasPhoto || photo.status === CachedImage.Error || photo.status === CachedImage.Null
        color: Theme.colors.primaryContainer
        Icon {
            anchors.centerIn: parent
            name: "person"
            size: 20
            color: Theme.colors.onPrimaryContainer
        }
    }
}
