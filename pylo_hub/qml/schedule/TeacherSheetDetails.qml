import QtQuick
import Pylo.Hub

// The teacher's details: the photo in a circle, the name and position, the e-mail and phone, and
// the biography, or a note that no details are available. All plain text; nothing is tappable.
Flickable {
    id: details
    objectName: "teacherSheetDetails"

    required property TeacherSheetModel model
    readonly property color textColor: Theme.colors.onSurface
    readonly property color circleColor: Theme.colors.primaryContainer.a > 0 ? Theme.colors.primaryContainer
                                                                              : Theme.colors.primary
    readonly property color onCircleColor: Theme.colors.primaryContainer.a > 0 ? Theme.colors.onPrimaryContainer
                                                                                : Theme.colors.onPrimary

    contentWidth: width
    contentHeight: column.height + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // The sheet's drag moves it (TeacherSheetContent), after the sheet itself.
    interactive: false

    Column {
        id: column
        x: 24
        y: 24
        width: details.width - 48

        // Room for the drag handle, which the sheet draws above.
        Item { width: 1; height: 4 + 24 }

        Row {
            width: parent.width
            spacing: 16
            Rectangle {
                id: avatar
                objectName: "teacherSheetAvatar"
                width: 80
                height: 80
                radius: 40
                color: details.circleColor
                readonly property bool hasPhoto: details.model.photoUrl !== ""
                Accessible.role: Accessible.Graphic
                Accessible.name: "Фото преподавателя"
                // A photo that cannot be had leaves the coloured circle.
                CachedImage {
                    objectName: "teacherSheetPhoto"
                    anchors.fill: parent
                    visible: avatar.hasPhoto
                    circular: true
                    fillMode: CachedImage.PreserveAspectCrop
                    source: avatar.hasPhoto ? details.model.photoUrl : ""
                }
                Icon {
                    objectName: "teacherSheetPersonIcon"
                    anchors.centerIn: parent
                    visible: !avatar.hasPhoto
                    name: "person"
                    size: 40
                    color: details.onCircleColor
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 80 - 16
                spacing: 6
                Text {
                    objectName: "teacherSheetName"
                    width: parent.width
                    text: details.model.displayName
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: details.textColor
                    font.pixelSize: 20 * Theme.fontScale
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "teacherSheetDepartment"
                    width: parent.width
                    visible: details.model.department !== ""
                    text: details.model.department
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.withOpacity(details.textColor, 0.6)
                    font.pixelSize: 13 * Theme.fontScale
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Item { width: 1; height: 24 }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
        }
        Item { width: 1; height: 16 }

        TeacherSheetLine {
            objectName: "teacherSheetEmail"
            width: parent.width
            visible: details.model.email !== ""
            icon: "mail"
            text: details.model.email
        }
        TeacherSheetLine {
            objectName: "teacherSheetPhone"
            width: parent.width
            visible: details.model.phone !== ""
            icon: "phone"
            text: details.model.phone
        }

        Column {
            width: parent.width
            visible: details.model.description !== ""
            Item { width: 1; height: 16 }
            Text {
                objectName: "teacherSheetBioHeading"
                text: "О себе / Биография"
                textFormat: Text.PlainText
                color: Theme.withOpacity(details.textColor, 0.5)
                font.pixelSize: 14 * Theme.fontScale
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "teacherSheetBio"
                width: parent.width
                text: details.model.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.5
                color: details.textColor
                font.pixelSize: 14 * Theme.fontScale
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Column {
            objectName: "teacherSheetNoDetails"
            width: parent.width
            visible: details.model.noDetails
            spacing: 8
            Item { width: 1; height: 8 }
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "info"
                size: 32
                color: Theme.withOpacity(details.textColor, 0.3)
            }
            Text {
                objectName: "teacherSheetNoDetailsText"
                width: parent.width
                text: "Подробная информация пока недоступна"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.withOpacity(details.textColor, 0.4)
                font.pixelSize: 14 * Theme.fontScale
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
