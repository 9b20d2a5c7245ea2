import QtQuick
import Pylo.Hub

// The heart of a catalog card with its count. The heart shows what the service answered (and the
// wished-for state while a like is on its way), so it never contradicts the count. Pressed as the
// kit's controls are; a check box to a screen reader, checked while liked.
Pressable {
    id: like

    required property int count
    required property bool liked
    // What is liked (the theme's title): a list of hearts read one after another says whose each is.
    property string subject: ""
    readonly property color red: "#E53935"

    signal toggled()

    focusRadius: 14
    height: 28
    width: row.width + 20
    radius: 14
    color: like.liked ? Theme.withOpacity(like.red, 0.12) : Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)
    Accessible.role: Accessible.CheckBox
    Accessible.name: (like.subject !== "" ? "Нравится «" + like.subject + "», " : "Нравится, ") + like.count
    Accessible.checkable: true
    Accessible.checked: like.liked
    onActivated: like.tap()

    function tap() {
        pop.restart()
        like.toggled()
    }
    // The button now stands for another theme (a card taken again from a list's pool): its count
    // is shown as it is and its heart at rest.
    function reset() {
        countFade.stop()
        pop.stop()
        previousCount.opacity = 0
        shownCount.opacity = 1
        heart.scale = 1
        like._lastCount = like.count
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Icon {
            id: heart
            objectName: "likeHeart"
            anchors.verticalCenter: parent.verticalCenter
            name: "heart"
            size: 14
            filled: like.liked
            color: like.liked ? like.red : Theme.colors.onSurfaceVariant
        }
        // A new count cross-fades over the old one.
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(shownCount.implicitWidth, previousCount.opacity > 0 ? previousCount.implicitWidth : 0)
            height: shownCount.implicitHeight
            Text {
                id: previousCount
                objectName: "likeCountPrevious"
                opacity: 0
                textFormat: Text.PlainText
                color: shownCount.color
                font: shownCount.font
                Accessible.ignored: true
            }
            Text {
                id: shownCount
                objectName: "likeCount"
                text: like.count
                textFormat: Text.PlainText
                color: like.liked ? like.red : Theme.colors.onSurfaceVariant
                font.pixelSize: 12 * Theme.fontScale
                font.weight: Font.DemiBold
            }
        }
    }
    property int _lastCount: like.count
    // The first count, set while the button is made, is no change to show.
    property bool _made: false
    Component.onCompleted: {
        like._lastCount = like.count
        like._made = true
    }
    onCountChanged: {
        if (!like._made)
            return
        previousCount.text = like._lastCount
        like._lastCount = like.count
        countFade.restart()
    }
    ParallelAnimation {
        id: countFade
        NumberAnimation { target: previousCount; property: "opacity"; from: 1; to: 0; duration: 200 }
        NumberAnimation { target: shownCount; property: "opacity"; from: 0; to: 1; duration: 200 }
    }
    NumberAnimation {
        id: pop
        target: heart
        property: "scale"
        from: 1.0
        to: 1.4
        duration: 350
        easing.type: Easing.OutElastic
    }
}
