import QtQuick
import Pylo.Hub

// One add-on of the store: icon, name and version, up to two lines of description, and a bottom
// row that depends on the section. In the catalogue: the downloads and the install button (or
// "Установлено", or a spinner while it installs). Among the installed: the state, its switch, and
// "Удалить" (or a spinner while it goes).
Rectangle {
    id: card

    required property var addon
    property bool installedSection: false
    signal installRequested(string id)
    signal uninstallRequested(string id)
    signal toggleRequested(string id, bool enabled)

    implicitHeight: content.implicitHeight + 32
    radius: 16
    color: "transparent"
    border.width: 1
    border.color: Theme.colors.outlineVariant
    Accessible.role: Accessible.Grouping
    Accessible.name: card.addon.name

    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10

        Row {
            width: parent.width
            spacing: 12

            AddonIcon {
                iconUrl: card.addon.iconUrl
                addonName: card.addon.name
            }
            Column {
                width: parent.width - 60
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter

                Item {
                    width: parent.width
                    height: Math.max(name.implicitHeight, version.implicitHeight)
                    Text {
                        id: name
                        objectName: "addonName"
                        width: parent.width - version.implicitWidth - 8
                        elide: Text.ElideRight
                        text: card.addon.name
                        textFormat: Text.PlainText
                        color: Theme.colors.onSurface
                        font.pixelSize: 16 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                    Text {
                        id: version
                        anchors.right: parent.right
                        anchors.verticalCenter: name.verticalCenter
                        text: card.addon.versionText
                        textFormat: Text.PlainText
                        color: Theme.withOpacity(Theme.colors.onSurface, 0.5)
                        font.pixelSize: 12 * Theme.fontScale
                    }
                }
                Text {
                    objectName: "addonDescription"
                    width: parent.width
                    visible: card.addon.description !== ""
                    text: card.addon.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.7)
                    font.pixelSize: 13 * Theme.fontScale
                }
            }
        }

        // The catalogue's row.
        Item {
            width: parent.width
            height: 36
            visible: !card.installedSection

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "download"
                    size: 16
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
                }
                Text {
                    objectName: "addonDownloads"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.addon.downloadsText
                    textFormat: Text.PlainText
                    color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
                    font.pixelSize: 12 * Theme.fontScale
                }
            }
            Spinner {
                objectName: "addonProgress"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                visible: card.addon.inProgress
            }
            Text {
                objectName: "addonInstalled"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !card.addon.inProgress && card.addon.installed
                text: "Установлено"
                textFormat: Text.PlainText
                color: Theme.colors.primary
                font.pixelSize: 13 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            Pressable {
                objectName: "addonInstall"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !card.addon.inProgress && !card.addon.installed
                width: installRow.implicitWidth + 28
                height: 36
                radius: 18
                color: pressed ? Theme.withOpacity(Theme.colors.primary, 0.85) : Theme.colors.primary
                // An installed add-on (or one being installed) draws no install button.
                Accessible.name: "Установить"
                onActivated: card.installRequested(card.addon.id)

                Row {
                    id: installRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "download"
                        size: 16
                        color: Theme.colors.onPrimary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Установить"
                        textFormat: Text.PlainText
                        color: Theme.colors.onPrimary
                        font.pixelSize: 13 * Theme.fontScale
                        font.weight: Font.Medium
                    }
                }
            }
        }

        // The installed section's row.
        Item {
            width: parent.width
            height: 36
            visible: card.installedSection

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    objectName: "addonActiveText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.addon.isActive ? "Активно" : "Выключено"
                    textFormat: Text.PlainText
                    color: card.addon.isActive ? Theme.colors.primary : Theme.withOpacity(Theme.colors.onSurface, 0.5)
                    font.pixelSize: 12 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
                PyloSwitch {
                    objectName: "addonSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: card.addon.isActive
                    enabled: !card.addon.inProgress
                    Accessible.name: card.addon.isActive ? "Активно" : "Выключено"
                    // Not drawn in the catalogue: out of the tree there, and not pressable.
                    Accessible.ignored: !visible
                    // The holder decides what is shown: the switch follows its state again.
                    onToggled: {
                        const wanted = checked
                        checked = Qt.binding(() => card.addon.isActive)
                        card.toggleRequested(card.addon.id, wanted)
                    }
                }
            }
            Spinner {
                objectName: "addonProgress"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                visible: card.addon.inProgress
            }
            Pressable {
                objectName: "addonUninstall"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                // In the catalogue the whole row is not drawn: nothing of it can be pressed there.
                visible: !card.addon.inProgress
                width: removeRow.implicitWidth + 20
                height: 36
                radius: 18
                color: hovered ? Theme.withOpacity(Theme.colors.error, 0.08) : "transparent"
                Accessible.name: "Удалить"
                onActivated: card.uninstallRequested(card.addon.id)

                Row {
                    id: removeRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "delete"
                        size: 16
                        color: Theme.colors.error
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Удалить"
                        textFormat: Text.PlainText
                        color: Theme.colors.error
                        font.pixelSize: 13 * Theme.fontScale
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }
}
