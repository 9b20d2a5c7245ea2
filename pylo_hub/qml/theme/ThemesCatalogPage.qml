import QtQuick
import Pylo.Hub

// "Каталог тем": themes that other users shared, with a pinned search, category chips and more
// themes as the list nears its end; each card can be liked and installed.
Item {
    id: page

    objectName: "themesCatalogPage"
    required property ThemesCatalogCubit themesCatalogCubit
    property AppRouter router: null
    readonly property ThemesCatalogCubit cubit: themesCatalogCubit
    readonly property int kind: cubit.viewKind
    readonly property real searchHeight: 56 + 10 + 38 + 20

    Accessible.role: Accessible.Pane
    Accessible.name: "Каталог тем"

    Component.onCompleted: page.cubit.recordOpened()

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    KeepFocusInView { flickable: list }
    ListView {
        id: list
        objectName: "catalogList"
        anchors.fill: parent
        topMargin: header.expandedHeight + page.searchHeight + 8
        bottomMargin: 96
        spacing: 14
        visible: page.kind === ThemesCatalogCubit.List
        boundsBehavior: Flickable.DragOverBounds
        model: page.cubit.themes
        cacheBuffer: 400
        reuseItems: true
        // The card whose heart and "Установить" Tab stops at (CatalogThemeCard).
        property int keyboardIndex: 0
        delegate: CatalogThemeCard {
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            cubit: page.cubit // qmllint disable unqualified
            x: Math.max(16, (list.width - width) / 2) // qmllint disable unqualified
            width: Math.min(list.width - 32, 680) // qmllint disable unqualified
            onInstallRequested: {
                Haptics.mediumImpact()
                page.cubit.install(themeId) // qmllint disable unqualified
            }
        }
        footer: Item {
            width: list.width // qmllint disable unqualified
            height: page.cubit.loadingMore ? 56 : 0 // qmllint disable unqualified
            Spinner {
                objectName: "loadingMore"
                anchors.centerIn: parent
                visible: page.cubit.loadingMore // qmllint disable unqualified
                width: 24; height: 24
            }
        }
        onContentYChanged: {
            if (page.cubit.hasMore && page.cubit.nearEnd(contentY - originY + topMargin, height, contentHeight + topMargin + bottomMargin))
                page.cubit.requestMore()
        }
        Accessible.role: Accessible.List
        Accessible.name: "Темы каталога"
    }

    // The skeletons, the failure and the empty views scroll like the list does, so the title
    // collapses over them too; there is always room to scroll it shut.
    Flickable {
        id: states
        objectName: "catalogStates"
        anchors.fill: parent
        visible: page.kind !== ThemesCatalogCubit.List
        boundsBehavior: Flickable.DragOverBounds
        contentWidth: width
        contentHeight: Math.max(statesContent.childrenRect.y + statesContent.childrenRect.height + 96,
                                height + header.expandedHeight - header.collapsedHeight)
        onVisibleChanged: if (visible) contentY = 0
        Item {
            id: statesContent
            width: states.width
            height: states.contentHeight
            Column {
                objectName: "catalogSkeletons"
                visible: page.kind === ThemesCatalogCubit.Skeleton
                y: header.expandedHeight + page.searchHeight + 8
                x: Math.max(16, (parent.width - width) / 2)
                width: Math.min(parent.width - 32, 680)
                spacing: 14
                Repeater {
                    model: 4
                    CatalogSkeleton { width: parent.width }
                }
            }

            CatalogMessage {
                objectName: "catalogError"
                visible: page.kind === ThemesCatalogCubit.Error
                y: header.expandedHeight + page.searchHeight + 40
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 48, 420)
                isError: true
                icon: "cloudOff"
                title: "Не удалось загрузить"
                text: page.cubit.errorMessage
                buttonText: "Повторить"
                buttonIcon: "refresh"
                onActivated: page.cubit.retry()
            }
            CatalogMessage {
                objectName: "catalogEmptyFiltered"
                visible: page.kind === ThemesCatalogCubit.EmptyFiltered
                y: header.expandedHeight + page.searchHeight + 40
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 48, 420)
                icon: "searchOff"
                title: "Ничего не найдено"
                text: "Попробуйте изменить запрос или сбросить фильтры"
                buttonText: "Сбросить фильтры"
                buttonIcon: "filterOff"
                onActivated: {
                    searchField.text = ""
                    page.cubit.clearFilters()
                }
            }
            CatalogMessage {
                objectName: "catalogEmpty"
                visible: page.kind === ThemesCatalogCubit.Empty
                y: header.expandedHeight + page.searchHeight + 40
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 48, 420)
                icon: "storefront"
                title: "Каталог пуст"
                text: "В каталоге пока нет тем от других авторов"
            }
        }
    }

    ThemesHeader {
        id: header
        objectName: "catalogHeader"
        width: parent.width
        title: "Каталог тем"
        expandedHeight: 128
        scrolled: page.kind === ThemesCatalogCubit.List ? list.contentY - list.originY + list.topMargin : states.contentY
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Rectangle {
        id: searchHeader
        objectName: "searchHeader"
        anchors.top: header.bottom
        width: parent.width
        height: page.searchHeight
        color: Theme.withOpacity(Theme.pageBackground, 0.95)
        z: 2
        Column {
            x: Math.max(16, (parent.width - width) / 2)
            width: Math.min(parent.width - 32, 680)
            y: 4
            spacing: 2
            PyloTextField {
                id: searchField
                objectName: "catalogSearch"
                width: parent.width
                label: ""
                hint: "Поиск тем…"
                prefixIcon: "search"
                onSubmitted: page.cubit.submitSearch(searchField.text)
                onTextChanged: page.cubit.fieldText = searchField.text
            }
            // The row is clipped at its sides with room around the chips for the chosen one's glow;
            // only the chips' own height takes the pointer.
            Item {
                x: -8
                width: parent.width + 16
                height: 38 + 16
                clip: true
                ListView {
                    objectName: "categoryChips"
                    x: 8
                    y: 8
                    width: parent.width - 16
                    height: 38
                    orientation: ListView.Horizontal
                    spacing: 8
                    boundsBehavior: Flickable.DragOverBounds
                    // The list reaches JavaScript as an array; Qt 6.4's qmllint knows none of an array's methods on it.
                    model: [""].concat(page.cubit.categories) // qmllint disable type
                    delegate: CategoryChip {
                        required property string modelData
                        label: modelData.length > 0 ? modelData : "Все"
                        // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                        selected: page.cubit.category === modelData // qmllint disable unqualified
                        onTapped: page.cubit.selectCategory(modelData) // qmllint disable unqualified
                    }
                }
            }
        }
    }

    // "Тема установлена" only when the theme was stored; otherwise what went wrong.
    Connections {
        target: page.cubit
        function onInstallFinished(stored, message) {
            SnackBarHost.show(message, stored ? 2000 : 4000, stored ? SnackBarHost.Info : SnackBarHost.Error)
        }
    }
}
