import QtQuick
import Pylo.Hub

// The add-on store: the user's installed add-ons ("Установленные") and the searchable catalogue
// ("Магазин"). The section switch and the search field stay on screen while a search reloads
// the catalogue, so typing a word goes on in the same field; only the list area waits.
Rectangle {
    id: page
    objectName: "storePage"

    required property StoreBloc storeBloc
    property AppRouter router: null
    readonly property string title: "Расширения"
    // 0 "Установленные", 1 "Магазин".
    property int section: 0
    readonly property bool showsLists: storeBloc.viewKind === StoreBloc.Loaded || storeBloc.viewKind === StoreBloc.Reloading
    readonly property var cards: section === 0 ? storeBloc.installedCards : storeBloc.storeCards

    // The search request of Ctrl+F: the catalogue, then the focus in its field.
    function focusSearch() {
        page.section = 1
        // Qt.callLater is a method of the Qt object, which Qt 6.4's qmllint types as a plain value.
        Qt.callLater(function() { searchField.focusInput() }) // qmllint disable type
    }
    function refresh() {
        page.storeBloc.load(page.section === 1 ? searchField.text : "")
    }

    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: page.title
    Component.onCompleted: {
        SearchFocusRegistry.registerSearch(page, function() { page.focusSearch() })
        page.storeBloc.load("")
    }
    Component.onDestruction: SearchFocusRegistry.unregisterSearch(page)

    Shortcut {
        // StandardKey is QtQuick's enumeration of QKeySequence, whose enumerations Qt 6.4's qmllint cannot read.
        sequences: [StandardKey.Find] // qmllint disable unqualified
        enabled: page.visible
        onActivated: SearchFocusRegistry.triggerSearch()
    }
    Keys.onEscapePressed: if (page.router !== null) page.router.pop()

    Connections {
        target: page.storeBloc
        function onActionFailed(message) { SnackBarHost.show(message, 4000, SnackBarHost.Error) }
    }

    Item {
        id: appBar
        width: parent.width
        height: 56

        BackButton {
            objectName: "pageBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            onActivated: if (page.router !== null) page.router.pop()
        }
        Text {
            objectName: "pageTitle"
            x: 60
            anchors.verticalCenter: parent.verticalCenter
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
            objectName: "storeLoading"
            anchors.centerIn: parent
            visible: page.storeBloc.viewKind === StoreBloc.Loading
        }

        Column {
            objectName: "storeError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 480)
            spacing: 16
            visible: page.storeBloc.viewKind === StoreBloc.Error

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "errorOutline"
                size: 64
                strokeWidth: 1.5
                color: Theme.colors.error
            }
            Text {
                objectName: "storeErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.storeBloc.errorMessage
                textFormat: Text.PlainText
                color: Theme.colors.error
                font.pixelSize: 16 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            PyloButton {
                objectName: "storeRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                text: "Повторить"
                onPressed: page.storeBloc.load("")
            }
        }

        Item {
            id: sections
            anchors.fill: parent
            visible: page.showsLists

            Column {
                id: header
                y: 8
                width: Math.min(parent.width - 32, 720)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12

                StoreSectionSwitch {
                    objectName: "storeSections"
                    width: parent.width
                    section: page.section
                    onChosen: (index) => page.section = index
                }
                StoreSearchField {
                    id: searchField
                    objectName: "storeSearch"
                    width: parent.width
                    visible: page.section === 1
                    onEdited: (text) => page.storeBloc.load(text)
                    onCleared: {
                        searchField.text = ""
                        page.storeBloc.load("")
                    }
                }
            }

            KeepFocusInView { flickable: list }
            Flickable {
                id: list
                objectName: "storeList"
                anchors { top: header.bottom; topMargin: 12; left: parent.left; right: parent.right; bottom: parent.bottom }
                contentWidth: width
                contentHeight: cardColumn.height + 24
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                onDragEnded: if (contentY < -64) page.refresh()

                Column {
                    id: cardColumn
                    width: header.width
                    x: (list.width - width) / 2
                    spacing: 12

                    StoreEmptyState {
                        objectName: page.section === 0 ? "installedEmpty" : "storeEmpty"
                        width: parent.width
                        visible: page.storeBloc.viewKind === StoreBloc.Loaded && page.cards.length === 0
                        topSpace: page.height * 0.2
                        icon: page.section === 0 ? "extensionOff" : "searchOff"
                        text: page.section === 0 ? "У вас нет установленных расширений" : "Ничего не найдено"
                    }
                    Repeater {
                        model: page.cards
                        delegate: StoreAddonCard {
                            required property var modelData
                            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                            objectName: (page.section === 0 ? "installed_" : "store_") + modelData.id // qmllint disable unqualified
                            width: cardColumn.width // qmllint disable unqualified
                            addon: modelData
                            installedSection: page.section === 0 // qmllint disable unqualified
                            onInstallRequested: (id) => page.storeBloc.install(id)
                            onUninstallRequested: (id) => page.storeBloc.uninstall(id)
                            onToggleRequested: (id, enabled) => page.storeBloc.toggle(id, enabled)
                        }
                    }
                }
            }

            Spinner {
                objectName: "storeReloading"
                anchors.horizontalCenter: list.horizontalCenter
                y: list.y + 48
                visible: page.storeBloc.viewKind === StoreBloc.Reloading
            }
        }
    }
}
