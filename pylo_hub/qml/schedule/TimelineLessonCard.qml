import QtQuick
import Pylo.Hub

// The compact lesson card of the timeline: subject, pair, type and room chips and the teacher
// row or group line, tinted by the lesson's type and framed by its status. The rail beside it
// carries the "СЕЙЧАС" and "СЛЕДУЮЩАЯ" marks and the countdowns.
AnimatedInteractiveCard {
    id: root

    required property LessonCardView card

    readonly property color typeColor: LessonTypeColors.of(root.card.lessonType, Theme.ext)
    readonly property bool running: root.card.isRunning
    readonly property bool next: root.card.isNext
    readonly property real tint: Theme.isDark ? 0.15 : 0.08

    objectName: "timelineLessonCard"
    implicitWidth: 320
    implicitHeight: frame.height
    Accessible.role: Accessible.ListItem
    Accessible.name: root.card.accessibleName

    Rectangle {
        id: frame
        objectName: "timelineLessonFrame"
        width: root.width
        height: body.height + 28
        radius: Theme.ext.cardRadius > 0 ? Theme.ext.cardRadius : 24
        color: Theme.withOpacity(root.card.isFinished ? "#FF9E9E9E" : root.typeColor, root.tint)
        border.color: root.running ? root.typeColor
                                   : root.next ? Theme.withOpacity(root.typeColor, 0.35)
                                               : Theme.withOpacity(Theme.colors.outlineVariant, 0.4)
        // Otherwise a hairline: one pixel of the screen, whatever its scale.
        border.width: root.running ? 2 : root.next ? 1.2 : 1 / Screen.devicePixelRatio

        Column {
            id: body
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8

            Row {
                width: parent.width
                spacing: 8
                Text {
                    objectName: "timelineLessonSubject"
                    width: parent.width - pair.width - 8
                    text: root.card.subject
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.colors.onSurface
                    font.pixelSize: 15 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
                ScheduleChip {
                    id: pair
                    text: root.card.pairChip
                    color: Theme.withOpacity(Theme.colors.primary, 0.1)
                    textColor: Theme.colors.primary
                }
            }

            Flow {
                width: parent.width
                spacing: 6
                ScheduleChip {
                    visible: root.card.typeLabel !== ""
                    text: root.card.typeLabel
                    color: root.card.isFinished ? "#FF9E9E9E" : root.typeColor
                    textColor: "white"
                }
                ScheduleChip {
                    visible: root.card.classroom !== ""
                    text: root.card.classroom
                    icon: "room"
                    bold: root.next
                    color: root.next ? Theme.colors.primaryContainer : Theme.colors.surfaceContainerHighest
                    border.width: root.next ? 1 : 0
                    border.color: Theme.withOpacity(Theme.colors.primary, 0.3)
                    textColor: root.next ? Theme.colors.onPrimaryContainer : Theme.colors.onSurface
                }
            }

            Row {
                visible: root.card.isTeacher && root.card.groupLine !== ""
                width: parent.width
                spacing: 6
                Icon { name: "people"; size: 16; color: Theme.colors.onSurfaceVariant }
                Text {
                    width: parent.width - 22
                    text: root.card.groupLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.colors.onSurfaceVariant
                    font.pixelSize: 13 * Theme.fontScale
                }
            }

            // A lesson without a teacher has nobody to show: its row is no button then.
            Pressable {
                objectName: "timelineTeacherRow"
                visible: !root.card.isTeacher
                enabled: root.card.teacherName.trim() !== ""
                width: parent.width
                height: 20
                focusRadius: 10
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                activeFocusOnTab: enabled
                Accessible.name: root.card.teacherName
                Accessible.ignored: !visible || !enabled
                onActivated: root.card.requestTeacher()
                LessonTeacherAvatar {
                    id: photo
                    anchors.verticalCenter: parent.verticalCenter
                    source: root.card.teacherPhotoUrl
                    size: 20
                }
                Text {
                    anchors.left: photo.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.card.teacherName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.colors.onSurfaceVariant
                    font.pixelSize: 13 * Theme.fontScale
                }
            }
        }
    }
}
