import QtQuick
import QtQuick.Controls.Basic
import Pylo.Hub

// The catalogue's search field: a search icon, the text, and a clear button while there is text.
// `edited` tells each change the user makes; `cleared` the clear button.
Rectangle {
    id: field

    property alias text: input.text
    readonly property Item input: input
    signal edited(string text)
    signal cleared()

    function focusInput() {
        input.forceActiveFocus()
    }

    implicitHeight: 48
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Theme.withOpacity(Theme.colors.outline, 0.3)

    Icon {
        id: searchIcon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
    }
    TextField {
        id: input
        objectName: "storeSearchInput"
        anchors.left: searchIcon.right
        anchors.leftMargin: 8
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: "Поиск расширений..."
        placeholderTextColor: Theme.withOpacity(Theme.colors.onSurface, 0.5)
        color: Theme.colors.onSurface
        font.pixelSize: 15 * Theme.fontScale
        background: null
        selectByMouse: true
        Accessible.role: Accessible.EditableText
        Accessible.name: "Поиск расширений"
        // The installed section shows no search: nothing there to find or type into.
        Accessible.ignored: !input.visible
        onTextEdited: field.edited(input.text)
    }
    Item {
        id: clear
        objectName: "storeSearchClear"
        width: 40
        height: 40
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text !== ""
        Accessible.role: Accessible.Button
        Accessible.name: "Очистить поиск"
        Accessible.ignored: !clear.visible
        Accessible.onPressAction: if (clear.visible) field.cleared()

        Icon {
            anchors.centerIn: parent
            name: "close"
            size: 18
            color: Theme.colors.onSurface
        }
        PressHandler {
            onTapped: field.cleared()
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
}
