import QtQuick
import Pylo.Hub

// The menu tab: the signed-in user's card and the rows that open the secondary pages; the last
// row signs out after a question.
Rectangle {
    id: page

    required property MenuViewModel viewModel

    objectName: "menuPage"
    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Меню"

    KeepFocusInView { flickable: scroller }
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 16 + 120 // the last row scrolls clear of a floating bar
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        Column {
            id: column
            x: 20
            y: 16
            width: scroller.width - 40

            Rectangle {
                objectName: "profileCard"
                visible: page.viewModel.signedIn
                width: parent.width
                height: visible ? profile.implicitHeight + 48 : 0
                radius: 30
                color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)

                Column {
                    id: profile
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 0

                    ProfileAvatar {
                        objectName: "profileAvatar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 56
                        height: 56
                        source: page.viewModel.avatarUrl
                    }
                    Item { width: 1; height: 12 }
                    Text {
                        objectName: "profileName"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: page.viewModel.displayName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.colors.onSurface
                        font.pixelSize: 18 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                    Item { width: 1; height: 4 }
                    Text {
                        objectName: "profileHandle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: page.viewModel.userHandle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.colors.onSurfaceVariant
                        font.pixelSize: 14 * Theme.fontScale
                    }
                }
            }

            Item { width: 1; height: 32 }

            Repeater {
                model: page.viewModel.rows
                delegate: Column {
                    id: rowHolder
                    required property int index
                    required property var modelData
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    width: column.width // qmllint disable unqualified

                    Item {
                        width: 1
                        height: rowHolder.index === 0 ? 0 : rowHolder.modelData.destructive ? 36 : 12
                    }
                    MenuButton {
                        objectName: "menuRow_" + rowHolder.modelData.itemId
                        width: parent.width
                        title: rowHolder.modelData.title
                        icon: rowHolder.modelData.icon
                        isDestructive: rowHolder.modelData.destructive
                        onTapped: page.viewModel.tapRow(rowHolder.modelData.itemId) // qmllint disable unqualified
                    }
                }
            }
        }
    }

    Connections {
        target: page.viewModel
        function onLogoutConfirmationRequested() {
            logoutDialog.open()
        }
    }

    // The kit's question, so its title, text and both actions follow the text scale.
    ConfirmDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        title: "Выход из аккаунта"
        text: "Вы уверены, что хотите выйти из аккаунта на этом устройстве?"
        confirmText: "Выйти"
        onConfirmed: page.viewModel.confirmLogout()
    }
}
