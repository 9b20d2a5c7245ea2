import QtQuick
import Pylo.Hub

// The add-on author's cabinet: the time-travel card, "Создать расширение" and the author's
// add-ons with their review status; the manifest editor, the submission question and the file
// view of one add-on. While the file view is open a back request (the arrow, Escape, the mouse's
// back button, a pop of the route) closes it and reloads the list instead of leaving the page.
Rectangle {
    id: page
    objectName: "devModePage"

    required property DevModeBloc devModeBloc
    // The simulated clock's card at the top of the list; none: no card.
    property TimeTravelCardModel timeTravelCard: null
    property AppRouter router: null
    property RouteEntry routeEntry: null
    readonly property string title: pageModel.title

    function goBack() {
        if (page.router !== null)
            page.router.pop()
        else
            pageModel.handleBack()
    }

    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: page.title
    // A search request while the cabinet is open is taken and changes nothing.
    Component.onCompleted: {
        SearchFocusRegistry.registerSearch(page, function() {})
        page.devModeBloc.loadAddons()
    }
    Component.onDestruction: SearchFocusRegistry.unregisterSearch(page)
    Keys.onEscapePressed: page.goBack()

    DevModePageModel {
        id: pageModel
        bloc: page.devModeBloc
        routeEntry: page.routeEntry
    }

    Shortcut {
        // StandardKey is QtQuick's enumeration of QKeySequence, whose enumerations Qt 6.4's qmllint cannot read.
        sequences: [StandardKey.Find] // qmllint disable unqualified
        enabled: page.visible
        onActivated: SearchFocusRegistry.triggerSearch()
    }
    // Escape in the file view wherever the focus is; its dialogs are never reached from there.
    Shortcut {
        // StandardKey is QtQuick's enumeration of QKeySequence, whose enumerations Qt 6.4's qmllint cannot read.
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        enabled: page.visible && pageModel.fileViewOpen
        onActivated: page.goBack()
    }
    PressHandler {
        acceptedButtons: Qt.BackButton
        onTapped: page.goBack()
    }

    Connections {
        target: page.devModeBloc
        function onNotice(message, isError) {
            SnackBarHost.show(message, 4000, isError ? SnackBarHost.Error : SnackBarHost.Primary)
        }
        // What a save could not store comes back into the editor.
        function onManifestNotSaved(manifest) { manifestSheet.openWith(manifest) }
    }

    Item {
        id: appBar
        width: parent.width
        height: 56

        BackButton {
            objectName: "pageBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            onActivated: page.goBack()
        }
        Text {
            objectName: "pageTitle"
            x: 60
            width: parent.width - 76
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: page.title
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: page.title
        }
    }

    Item {
        id: body
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        Spinner {
            objectName: "devLoading"
            anchors.centerIn: parent
            visible: pageModel.bodyKind === DevModePageModel.Loading
        }

        Column {
            objectName: "devError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 480)
            spacing: 16
            visible: pageModel.bodyKind === DevModePageModel.Error

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "errorOutline"
                size: 64
                strokeWidth: 1.5
                color: Theme.colors.error
            }
            Text {
                objectName: "devErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.devModeBloc.errorMessage
                textFormat: Text.PlainText
                color: Theme.colors.error
                font.pixelSize: 16 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            PyloButton {
                objectName: "devRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                text: "Повторить"
                onPressed: page.devModeBloc.loadAddons()
            }
        }

        KeepFocusInView { flickable: list }
        Flickable {
            id: list
            objectName: "devList"
            anchors.fill: parent
            visible: pageModel.bodyKind === DevModePageModel.List
            contentWidth: width
            contentHeight: listColumn.height + 32
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -64) page.devModeBloc.loadAddons()

            Column {
                id: listColumn
                width: Math.min(list.width - 32, 720)
                x: (list.width - width) / 2
                y: 8
                spacing: 12

                Loader {
                    objectName: "timeTravelCardSlot"
                    width: parent.width
                    visible: item !== null
                    // The card needs its model when it is made, so it is made here with it.
                    Component.onCompleted: {
                        const url = pageModel.timeTravelCardUrl
                        if (url.toString() !== "" && page.timeTravelCard !== null)
                            setSource(url, { model: page.timeTravelCard })
                    }
                }
                PyloButton {
                    objectName: "devCreate"
                    width: parent.width
                    height: 48
                    icon: "add"
                    text: "Создать расширение"
                    onPressed: manifestSheet.openWith({ "id": "", "version": "1.0" })
                }
                Text {
                    objectName: "devEmpty"
                    width: parent.width
                    topPadding: 48
                    visible: page.devModeBloc.tiles.length === 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "У вас пока нет созданных расширений"
                    textFormat: Text.PlainText
                    color: "#FF9E9E9E"
                    font.pixelSize: 15 * Theme.fontScale
                }
                Repeater {
                    model: page.devModeBloc.tiles
                    delegate: DevAddonTile {
                        required property var modelData
                        objectName: "dev_" + modelData.id
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        width: listColumn.width // qmllint disable unqualified
                        addon: modelData
                        onManifestRequested: (addon) => manifestSheet.openWith(addon)
                        onFilesRequested: (id, name) => pageModel.openFiles(id, name)
                        onSubmitRequested: (id) => submitDialog.ask(id)
                    }
                }
            }
        }

        DevFileView {
            objectName: "devFiles"
            anchors.fill: parent
            visible: pageModel.bodyKind === DevModePageModel.Files
            model: pageModel
            bloc: page.devModeBloc
        }
    }

    ManifestSheet {
        id: manifestSheet
        model: pageModel
    }
    SubmitDialog {
        id: submitDialog
        onConfirmed: (id) => page.devModeBloc.submitAddon(id)
    }
}
