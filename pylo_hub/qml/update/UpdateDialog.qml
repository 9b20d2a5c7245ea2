import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pylo.Hub

// The offer of a newer release: its version and change log with "Позже" and "Обновить", or,
// while it downloads, the progress and no buttons. Only the controller closes it (postponed or
// handed to the installer); a failure shows in the window's snack bar while the dialog stays. It
// takes the keyboard while open, on "Обновить": Tab goes between the two buttons, Return or Space
// presses one, and Escape is "Позже" (while there are buttons); closed, it gives the keyboard back
// to where it was.
Item {
    id: host

    required property UpdateDialogController controller

    objectName: "updateDialogHost"

    Dialog {
        id: root

        readonly property UpdateDialogController controller: host.controller

        objectName: "updateDialog"
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: root.controller.open
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, (parent ? parent.width : 420) - 32)
        padding: 24
        topPadding: 24
        bottomPadding: 20

        background: Rectangle {
            color: Theme.colors.surface
            radius: 24
            border.width: 1
            border.color: Theme.colors.outlineVariant
        }

        PopupFocus {
            popup: root
            initial: updateButton
        }

        component BodyText: Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 14 * Theme.fontScale
        }
        component Heading: BodyText {
            font.weight: Font.DemiBold
            font.pixelSize: 15 * Theme.fontScale
        }

        contentItem: ColumnLayout {
            objectName: "updateDialogContent"
            spacing: 0
            // Escape puts the release off, as "Позже" does; while it downloads, nothing does.
            Keys.onEscapePressed: (event) => {
                if (!root.controller.downloading)
                    root.controller.later()
            }
            Accessible.role: Accessible.Dialog
            Accessible.name: title.text

            RowLayout {
                Layout.fillWidth: true
                spacing: 14

                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    radius: 14
                    color: Theme.withOpacity(Theme.colors.primary, 0.12)
                    Icon {
                        anchors.centerIn: parent
                        name: "systemUpdate"
                        size: 24
                        color: Theme.colors.primary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    BodyText {
                        id: title
                        objectName: "updateDialogTitle"
                        text: "Доступно обновление"
                        font.weight: Font.DemiBold
                        font.pixelSize: 18 * Theme.fontScale
                    }
                    BodyText {
                        objectName: "updateDialogVersion"
                        text: root.controller.versionText
                        color: Theme.colors.onSurfaceVariant
                        font.pixelSize: 13 * Theme.fontScale
                    }
                }
            }

            // The offer.
            ColumnLayout {
                objectName: "updateDialogOffer"
                Layout.fillWidth: true
                Layout.topMargin: 20
                visible: !root.controller.downloading
                spacing: 8

                Heading {
                    objectName: "updateDialogWhatsNew"
                    text: "Что нового:"
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(180, changelog.implicitHeight + 24)
                    radius: 12
                    color: Theme.colors.surfaceContainerHighest
                    Flickable {
                        id: changelogBox
                        objectName: "updateDialogChangelogBox"
                        anchors.fill: parent
                        anchors.margins: 12
                        clip: true
                        contentWidth: width
                        contentHeight: changelog.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                        Label {
                            id: changelog
                            objectName: "updateDialogChangelog"
                            width: changelogBox.width
                            text: root.controller.changelogText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.colors.onSurface
                            font.pixelSize: 13 * Theme.fontScale
                            lineHeight: 1.15
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Button {
                        id: laterButton
                        objectName: "updateDialogLater"
                        text: "Позже"
                        flat: true
                        contentItem: Label {
                            text: laterButton.text
                            color: Theme.colors.primary
                            font.weight: Font.Medium
                            font.pixelSize: 14 * Theme.fontScale
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            implicitWidth: 88
                            implicitHeight: 40
                            radius: 20
                            color: laterButton.down ? Theme.withOpacity(Theme.colors.primary, 0.16)
                                 : laterButton.hovered ? Theme.withOpacity(Theme.colors.primary, 0.08) : "transparent"
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: root.controller.later()
                        onClicked: root.controller.later()
                        focusPolicy: Qt.TabFocus
                        Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) root.controller.later() }
                        Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) root.controller.later() }
                        FocusMark { target: laterButton; anchors.fill: laterButton; controlRadius: 20 }
                    }
                    Button {
                        id: updateButton
                        objectName: "updateDialogUpdate"
                        text: "Обновить"
                        highlighted: true
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: root.controller.update()
                        onClicked: root.controller.update()
                        focusPolicy: Qt.TabFocus
                        Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) root.controller.update() }
                        Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) root.controller.update() }
                        FocusMark { target: updateButton; anchors.fill: updateButton; controlRadius: 20 }
                        contentItem: Label {
                            text: updateButton.text
                            color: Theme.colors.onPrimary
                            font.weight: Font.DemiBold
                            font.pixelSize: 14 * Theme.fontScale
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            implicitWidth: 112
                            implicitHeight: 40
                            radius: 20
                            color: updateButton.down ? Qt.darker(Theme.colors.primary, 1.15) : Theme.colors.primary
                        }
                    }
                }
            }

            // The download.
            ColumnLayout {
                objectName: "updateDialogDownload"
                Layout.fillWidth: true
                Layout.topMargin: 20
                visible: root.controller.downloading
                spacing: 10

                Heading {
                    text: "Загрузка обновления..."
                }
                ProgressBar {
                    id: bar
                    objectName: "updateDialogProgress"
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: root.controller.progress
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: root.controller.percentText
                    background: Rectangle {
                        implicitHeight: 8
                        radius: 4
                        color: Theme.colors.surfaceContainerHighest
                    }
                    contentItem: Item {
                        implicitHeight: 8
                        Rectangle {
                            width: bar.visualPosition * parent.width
                            height: parent.height
                            radius: 4
                            color: Theme.colors.primary
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    BodyText {
                        objectName: "updateDialogPercent"
                        Layout.fillWidth: false
                        text: root.controller.percentText
                        font.pixelSize: 13 * Theme.fontScale
                    }
                    Item { Layout.fillWidth: true }
                    BodyText {
                        objectName: "updateDialogSize"
                        Layout.fillWidth: false
                        text: root.controller.sizeText
                        color: Theme.colors.onSurfaceVariant
                        font.pixelSize: 13 * Theme.fontScale
                    }
                }
                BodyText {
                    objectName: "updateDialogKeepOpen"
                    Layout.topMargin: 6
                    horizontalAlignment: Text.AlignHCenter
                    text: "Пожалуйста, не закрывайте приложение"
                    color: Theme.colors.onSurfaceVariant
                    font.pixelSize: 12 * Theme.fontScale
                }
            }
        }
    }

    // The window's snack bar host draws it above the dialog and its shade.
    Connections {
        target: host.controller
        function onErrorRaised(message) {
            SnackBarHost.show(message, 4000, SnackBarHost.Error)
        }
    }
}
