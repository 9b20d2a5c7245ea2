import QtQuick
import Pylo.Hub

// One row of the selection sheet: a section heading, or an item with its leading picture or
// icon, title, subtitle, the check mark of the selected item and its favourite star. The list
// is one stop of Tab: Up and Down move between its items, Return or Space picks the current
// one, and Tab goes on to the current item's star.
Item {
    id: row

    required property int index
    required property int kind
    required property string title
    required property string subtitle
    required property string icon
    required property string photoUrl
    required property bool selected
    required property bool favorite
    required property bool starShown
    required property int position
    // "avatar" shows a teacher picture in front of each item, "icon" the item's icon.
    property string leading: ""
    readonly property bool isHeader: kind === SelectionListModel.Header

    signal picked()
    signal starPressed()

    width: ListView.view ? ListView.view.width : implicitWidth
    height: isHeader ? 36 : (subtitle !== "" ? 64 : 52)
    objectName: isHeader ? "selectionHeader_" + title : "selectionItem_" + title
    readonly property bool keyboardCurrent: row.ListView.isCurrentItem && row.ListView.view !== null
                                            && row.ListView.view.activeFocus
    Accessible.role: isHeader ? Accessible.Heading : Accessible.ListItem
    Accessible.name: isHeader ? title : (subtitle !== "" ? title + ", " + subtitle : title)
    Accessible.selectable: !isHeader
    Accessible.selected: selected
    Accessible.onPressAction: row.activate()

    function activate() {
        if (!row.isHeader && row.visible)
            row.picked()
    }

    // Slides in from the right on first show, later rows a little later.
    property real slide: isHeader ? 0 : 0.05
    Component.onCompleted: if (!isHeader) slideIn.start()
    NumberAnimation {
        id: slideIn
        target: row
        property: "slide"
        from: 0.05
        to: 0
        duration: 280 + 20 * Math.max(0, row.position)
        easing.type: Easing.OutCubic
    }

    Text {
        visible: row.isHeader
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        text: row.title
        textFormat: Text.PlainText
        color: Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.7)
        font.pixelSize: 12 * Theme.fontScale
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
    }

    Rectangle {
        id: body
        visible: !row.isHeader
        x: row.width * row.slide
        width: row.width
        height: row.height - 4
        y: 2
        radius: 12
        color: row.selected ? Theme.withOpacity(Theme.colors.primaryContainer, 0.25) : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }

        PressHandler { onTapped: row.activate() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        FocusMark {
            anchors.margins: 0
            shown: row.keyboardCurrent
            controlRadius: 12
        }

        Item {
            id: lead
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: row.leading === "avatar" ? 38 : (row.leading === "icon" && row.icon !== "" ? 24 : 0)
            height: width
            TeacherAvatar {
                anchors.centerIn: parent
                visible: row.leading === "avatar"
                photoUrl: row.photoUrl
            }
            Icon {
                anchors.centerIn: parent
                visible: row.leading === "icon" && row.icon !== ""
                name: row.icon
                color: row.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
        }

        Column {
            anchors.left: lead.right
            anchors.leftMargin: lead.width > 0 ? 14 : 4
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "selectionItemTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: row.selected ? Theme.colors.primary : Theme.colors.onSurface
                font.pixelSize: 15 * Theme.fontScale
                font.weight: row.selected ? Font.DemiBold : Font.Normal
            }
            Text {
                objectName: "selectionItemSubtitle"
                visible: row.subtitle !== ""
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.75)
                font.pixelSize: 12 * Theme.fontScale
            }
        }

        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Icon {
                objectName: "selectionCheck"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.selected
                name: "check"
                size: 20
                color: Theme.colors.primary
            }
            Item {
                objectName: "selectionStar"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.starShown
                width: 36
                height: 36
                // Tab reaches the star of the list's current item.
                activeFocusOnTab: row.starShown && row.ListView.isCurrentItem
                Accessible.role: Accessible.CheckBox
                Accessible.name: row.favorite ? "Убрать из избранного" : "Добавить в избранное"
                Accessible.checkable: true
                Accessible.checked: row.favorite
                Accessible.ignored: !visible
                Accessible.onPressAction: if (visible) row.starPressed()
                Accessible.onToggleAction: if (visible) row.starPressed()
                Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) row.starPressed() }
                Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) row.starPressed() }
                Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) row.starPressed() }

                Icon {
                    id: star
                    anchors.centerIn: parent
                    name: "star"
                    size: 20
                    filled: row.favorite
                    strokeWidth: row.favorite ? 1.5 : 2
                    color: row.favorite ? Theme.colors.primary
                                        : Theme.withOpacity(Theme.colors.onSurfaceVariant, 0.5)
                }
                // A change of star scales it in.
                Connections {
                    target: row
                    function onFavoriteChanged() { starPop.restart() }
                }
                NumberAnimation {
                    id: starPop
                    target: star
                    property: "scale"
                    from: 0.4
                    to: 1
                    duration: 200
                    easing.type: Easing.OutBack
                }
                // Takes the press itself, so the row under it is not picked as well.
                PressHandler { onTapped: row.starPressed() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusMark { controlRadius: 18 }
            }
        }
    }
}
