import QtQuick
import Pylo.Hub

// The administrator's panel: seven tabs over one AdminBloc; only the tab on screen exists, so
// its own view state starts afresh at every showing while the holder's data survive.
Rectangle {
    id: page
    objectName: "adminPage"

    required property AdminBloc adminBloc
    required property AdminNewsContentSource newsContent
    property AppRouter router: null
    property int currentTab: 0
    // What the frame and the window name the page by.
    readonly property string title: "Панель администратора"

    readonly property var tabs: [
        { label: "Обзор", icon: "grid" },
        { label: "Аналитика", icon: "analytics" },
        { label: "Новости", icon: "newspaper" },
        { label: "Пользователи", icon: "people" },
        { label: "Преподаватели", icon: "school" },
        { label: "Расширения", icon: "extension" },
        { label: "Рассылка", icon: "megaphone" }
    ]

    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Панель администратора"

    AdminPageModel {
        id: pageModel
        bloc: page.adminBloc
        onSnack: (text, isError) => SnackBarHost.show(text, 4000, isError ? SnackBarHost.Error : SnackBarHost.Success)
    }

    BackButton {
        objectName: "pageBack"
        x: 4
        y: 4
        visible: page.router !== null && page.router.canPop
        onActivated: page.router.pop()
    }

    Text {
        objectName: "pageTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 14
        text: page.title
        textFormat: Text.PlainText
        color: Theme.colors.onSurface
        font.pixelSize: 20 * Theme.fontScale
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        id: tabPanel
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 52; leftMargin: 12; rightMargin: 12 }
        height: 44
        radius: 16
        color: Theme.colors.surfaceContainerLow

        // Tab along the strip brings each tab into view, in a narrow window too.
        ScrollingRow {
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            spacing: 4
            Repeater {
                model: page.tabs
                // A tab of the kit's presses: the pointer, Tab and Return or Space, an
                // assistive press; it says whether it is the current one by being selected.
                delegate: Pressable {
                    id: tabButton
                    required property var modelData
                    required property int index
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    readonly property bool selected: page.currentTab === index // qmllint disable unqualified
                    objectName: "adminTab_" + index
                    height: 36
                    width: tabContent.width + 24
                    radius: 12
                    color: selected ? Theme.colors.primary
                         : pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.08) : "transparent"
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.selectable: true
                    Accessible.selected: selected
                    onActivated: page.currentTab = index // qmllint disable unqualified
                    Row {
                        id: tabContent
                        anchors.centerIn: parent
                        spacing: 6
                        Icon {
                            objectName: "tabIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            name: tabButton.modelData.icon
                            size: 18
                            color: tabButton.selected ? Theme.colors.onPrimary : Theme.colors.onSurfaceVariant
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tabButton.modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: 12 * Theme.fontScale
                            font.weight: tabButton.selected ? Font.DemiBold : Font.Normal
                            color: tabButton.selected ? Theme.colors.onPrimary : Theme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    Item {
        id: bodyArea
        anchors { left: parent.left; right: parent.right; top: tabPanel.bottom; bottom: parent.bottom; topMargin: 8 }
        clip: true

        Loader {
            id: body
            objectName: "adminTabBody"
            width: parent.width
            height: parent.height
            // The tab follows the finger a little while it is swiped.
            x: swipe.active ? swipe.distance / 3 : 0
            Behavior on x { enabled: !swipe.active; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            sourceComponent: [statsTab, analyticsTab, newsTab, usersTab, teachersTab, addonsTab, pushTab][page.currentTab]
        }

        // A sideways swipe over the tab's body moves to the neighbouring tab; vertical drags stay
        // with the tab's own lists.
        DragHandler {
            id: swipe
            // How far the swipe went, kept for its release.
            property real distance: 0
            target: null
            yAxis.enabled: false
            onTranslationChanged: if (swipe.active) swipe.distance = swipe.translation.x
            onActiveChanged: {
                if (swipe.active) {
                    swipe.distance = 0
                    return
                }
                const distance = swipe.distance
                const needed = Math.min(120, bodyArea.width / 5)
                if (distance <= -needed && page.currentTab < page.tabs.length - 1)
                    page.currentTab += 1
                else if (distance >= needed && page.currentTab > 0)
                    page.currentTab -= 1
            }
        }
    }

    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
    Component { id: statsTab; AdminStatsTab { model: pageModel } } // qmllint disable unqualified
    Component { id: analyticsTab; AdminAnalyticsTab { bloc: page.adminBloc } } // qmllint disable unqualified
    Component { id: newsTab; AdminNewsTab { bloc: page.adminBloc; contentSource: page.newsContent; pageWidth: page.width } } // qmllint disable unqualified
    Component { id: usersTab; AdminUsersTab { bloc: page.adminBloc } } // qmllint disable unqualified
    Component { id: teachersTab; AdminTeachersTab { bloc: page.adminBloc } } // qmllint disable unqualified
    Component { id: addonsTab; AdminAddonsTab { bloc: page.adminBloc } } // qmllint disable unqualified
    Component { id: pushTab; AdminPushTab { bloc: page.adminBloc } } // qmllint disable unqualified

}
