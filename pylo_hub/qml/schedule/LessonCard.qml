import QtQuick
import Pylo.Hub

// One lesson of the day and week lists and of the desktop grid, live: the running lesson has
// the "СЕЙЧАС" chip, its countdown and progress; the next one of today its start countdown; a
// finished one a grey type badge. In student mode the teacher row opens the teacher sheet.
AnimatedInteractiveCard {
    id: root

    required property LessonCardView card

    readonly property color typeColor: LessonTypeColors.of(root.card.lessonType, Theme.ext)
    readonly property bool running: root.card.isRunning
    readonly property bool next: root.card.isNext

    objectName: "lessonCard"
    implicitWidth: 360
    implicitHeight: frame.height
    Accessible.role: Accessible.ListItem
    Accessible.name: root.card.accessibleName

    SoftShadow {
        anchors.fill: frame
        radius: frame.radius
        color: Theme.cardShadow.color
        blurRadius: Theme.cardShadow.blurRadius
        offsetX: Theme.cardShadow.offsetX
        offsetY: Theme.cardShadow.offsetY
        spreadRadius: Theme.cardShadow.spreadRadius
        hollow: root.running ? frame.color.a >= 1 : Theme.ext.gradientFrom.a >= 1 && Theme.ext.gradientTo.a >= 1
    }

    Rectangle {
        id: frame
        objectName: "lessonCardFrame"
        width: root.width
        height: body.height + 32
        radius: Theme.ext.cardRadius > 0 ? Theme.ext.cardRadius : 30
        // A running lesson is tinted by its type; every other card follows the theme's gradient.
        color: Theme.withOpacity(root.typeColor, Theme.isDark ? 0.12 : 0.06)
        gradient: root.running ? null : surfaceGradient
        ThemeGradient { id: surfaceGradient }
        border.color: root.running ? root.typeColor
                                   : root.next ? Theme.withOpacity(root.typeColor, 0.35)
                                               : Theme.withOpacity(Theme.colors.outlineVariant, 0.2)
        border.width: root.running ? 2 : root.next ? 1.2 : 1

        // The card's two columns and, for a running lesson, its progress bar below them, placed
        // by hand: a grid holds thirty cards, and each positioner is one more item the software
        // renderer walks on every frame and one more layout pass.
        Item {
            id: body
            x: 16
            y: 16
            width: parent.width - 32
            readonly property real columnsHeight: Math.max(left.height, right.height)
            height: progress.visible ? body.columnsHeight + 10 + progress.height : body.columnsHeight

            Column {
                id: left
                width: parent.width - right.width - 12
                spacing: 8

                Text {
                    objectName: "lessonSubject"
                    width: parent.width
                    text: root.card.subject
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.colors.onSurface
                    font.pixelSize: 16 * Theme.fontScale
                    font.weight: Font.DemiBold
                }

                Flow {
                    width: parent.width
                    spacing: 6

                    ScheduleChip {
                        objectName: "lessonNowChip"
                        visible: root.running
                        text: "СЕЙЧАС"
                        dot: true
                        color: Theme.colors.primary
                        textColor: "white"
                    }
                    ScheduleChip {
                        objectName: "lessonNextChip"
                        visible: root.next
                        text: "СЛЕДУЮЩАЯ"
                        color: Theme.withOpacity(Theme.colors.primary, 0.15)
                        border.width: 1
                        border.color: Theme.withOpacity(Theme.colors.primary, 0.4)
                        textColor: Theme.colors.primary
                    }
                    ScheduleChip {
                        objectName: "lessonTypeBadge"
                        visible: root.card.typeLabel !== ""
                        text: root.card.typeLabel
                        color: root.card.isFinished ? "#FF9E9E9E" : root.typeColor
                        textColor: "white"
                    }
                    ScheduleChip {
                        objectName: "lessonRoomChip"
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
                    objectName: "lessonGroupRow"
                    visible: root.card.isTeacher && root.card.groupLine !== ""
                    width: parent.width
                    spacing: 6
                    Icon { name: "people"; size: 16; color: Theme.colors.onSurfaceVariant }
                    Text {
                        objectName: "lessonGroupLine"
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

                // The click cursor comes from a mouse area that takes no buttons and no
                // hover: a hover handler down here would have the window walk each card's
                // chain of items to it on every frame. The tap is the handler's. A lesson
                // without a teacher has nobody to show: its row is no button then.
                MouseArea {
                    id: teacherRow
                    objectName: "lessonTeacherRow"
                    readonly property bool pressable: root.card.teacherName.trim() !== "" && teacherRow.visible
                    function activate() {
                        if (teacherRow.pressable)
                            root.card.requestTeacher()
                    }
                    visible: !root.card.isTeacher
                    width: parent.width
                    height: 24
                    acceptedButtons: Qt.NoButton
                    cursorShape: teacherRow.pressable ? Qt.PointingHandCursor : Qt.ArrowCursor
                    activeFocusOnTab: teacherRow.pressable
                    Accessible.role: Accessible.Button
                    Accessible.name: root.card.teacherName
                    Accessible.ignored: !teacherRow.pressable
                    Accessible.onPressAction: teacherRow.activate()
                    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) teacherRow.activate() }
                    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) teacherRow.activate() }
                    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) teacherRow.activate() }

                    LessonTeacherAvatar {
                        id: photo
                        anchors.verticalCenter: parent.verticalCenter
                        source: root.card.teacherPhotoUrl
                        size: 24
                    }
                    Text {
                        objectName: "lessonTeacherName"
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
                    // On an item of its own: a handler right on the mouse area loses its press
                    // to the list around the card.
                    Item {
                        anchors.fill: parent
                        PressHandler {
                            enabled: teacherRow.pressable
                            onTapped: teacherRow.activate()
                        }
                    }
                    FocusMark {
                        controlRadius: 12
                    }
                }

                // The countdowns change every second; a width of their own keeps that from
                // laying the card's columns out again each time.
                Text {
                    objectName: "lessonRemaining"
                    width: parent.width
                    visible: root.running && root.card.remainingText !== ""
                    text: root.card.remainingText
                    textFormat: Text.PlainText
                    color: Theme.colors.primary
                    font.pixelSize: 13 * Theme.fontScale
                    font.weight: Font.DemiBold
                }

                Row {
                    width: parent.width
                    visible: root.next && root.card.startCountdown !== ""
                    spacing: 6
                    readonly property color tone: root.card.startImminent ? Theme.colors.error
                                                  : root.card.startSoon ? "#FFFF9800" : Theme.colors.primary
                    Icon { name: "clock"; size: 14; color: parent.tone }
                    Text {
                        objectName: "lessonStartCountdown"
                        width: parent.width - 20
                        text: root.card.startCountdown
                        textFormat: Text.PlainText
                        color: parent.tone
                        font.pixelSize: 13 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                }
            }

            Column {
                id: right
                x: parent.width - width
                spacing: 4

                ScheduleChip {
                    objectName: "lessonPairChip"
                    anchors.right: parent.right
                    text: root.card.pairChip
                    color: Theme.withOpacity(Theme.colors.primary, 0.1)
                    textColor: Theme.colors.primary
                }
                Text {
                    objectName: "lessonStart"
                    anchors.right: parent.right
                    text: root.card.startTime
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurface
                    font.pixelSize: 22 * Theme.fontScale
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "lessonEnd"
                    anchors.right: parent.right
                    visible: root.card.endTime !== ""
                    text: root.card.endTime
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurfaceVariant
                    font.pixelSize: 14 * Theme.fontScale
                }
            }

            Rectangle {
                id: progress
                objectName: "lessonProgress"
                y: body.columnsHeight + 10
                visible: root.running
                width: parent.width
                height: 4
                radius: 2
                color: Theme.withOpacity(Theme.colors.primary, 0.2)
                // In whole pixels, as the renderer draws it anyway: a second moves the bar by a
                // fraction of a pixel, which then changes nothing to draw.
                Rectangle {
                    width: Math.ceil(parent.width * Math.max(0, Math.min(1, root.card.progress)))
                    height: parent.height
                    radius: 2
                    color: Theme.colors.primary
                }
            }
        }
    }
}
