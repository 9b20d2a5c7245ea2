import QtQuick
import Pylo.Hub

// "Мои темы": the user's own themes as cards; a tap applies one (or takes it back), each card
// leads to the editor or to the question before deleting, and a floating button makes a new one.
Item {
    id: page

    objectName: "customThemesPage"
    required property CustomThemesCubit customThemesCubit
    property AppRouter router: null
    readonly property CustomThemesCubit cubit: customThemesCubit
    readonly property bool showShimmers: cubit.loading && cubit.themeCount === 0
    readonly property bool showEmpty: !cubit.loading && cubit.themeCount === 0

    function openEditor(themeId) {
        if (!page.router)
            return
        const entry = themeId === undefined ? page.router.push("/theme_editor")
                                            : page.router.push("/theme_editor", themeId)
        if (entry)
            entry.completed.connect(function () { if (page.cubit && !page.cubit.closed) page.cubit.reload() })
    }

    Accessible.role: Accessible.Pane
    Accessible.name: "Мои темы"

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    KeepFocusInView { flickable: list }
    ListView {
        id: list
        objectName: "customThemesList"
        anchors.fill: parent
        topMargin: header.expandedHeight + 8
        bottomMargin: 96
        spacing: 14
        boundsBehavior: Flickable.DragOverBounds
        // One model and one delegate for the list's whole life: its cards are the themes' rows.
        model: page.cubit.themes
        delegate: themeCard
        visible: !page.showEmpty && !page.showShimmers
        // The cards the list first shows come in one after another; cards made once that is
        // over (scrolled in, or a theme added) are there at once.
        property bool entering: true
        readonly property bool showingCards: visible && page.cubit.themeCount > 0
        onShowingCardsChanged: if (showingCards && entering) entryWindow.start()
        Component.onCompleted: if (showingCards) entryWindow.start()
        Timer {
            id: entryWindow
            interval: 1000
            onTriggered: list.entering = false
        }
        Accessible.role: Accessible.List
        Accessible.name: "Мои темы"
    }

    Component {
        id: themeCard
        CustomThemeCard {
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            entryDelay: list.entering ? 60 * index : -1 // qmllint disable unqualified
            x: Math.max(16, (list.width - width) / 2) // qmllint disable unqualified
            width: Math.min(list.width - 32, 680) // qmllint disable unqualified
            onToggled: {
                Haptics.lightImpact()
                page.cubit.toggleTheme(themeId) // qmllint disable unqualified
            }
            onEditRequested: {
                Haptics.selectionClick()
                page.openEditor(themeId) // qmllint disable unqualified
            }
            onDeleteRequested: {
                Haptics.mediumImpact()
                deleteSheet.ask(themeId) // qmllint disable unqualified
            }
        }
    }
    // While the first list loads: three cards of shimmering blocks where a card's parts go.
    Column {
        objectName: "customThemesShimmers"
        visible: page.showShimmers
        y: list.topMargin
        width: parent.width
        spacing: list.spacing
        Repeater {
            model: page.showShimmers ? 3 : 0
            delegate: shimmerCard
        }
    }

    Component {
        id: shimmerCard
        Rectangle {
            required property int index
            objectName: "themeShimmer_" + index
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            x: Math.max(16, (list.width - width) / 2) // qmllint disable unqualified
            width: Math.min(list.width - 32, 680) // qmllint disable unqualified
            height: 200
            radius: 24
            color: Theme.cardColor
            Column {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 10
                ShimmerPlaceholder { width: 160; height: 16; radius: 6 }
                ShimmerPlaceholder { width: 110; height: 12; radius: 6 }
                ShimmerPlaceholder { width: parent.width; height: 92; radius: 20 }
                Row {
                    spacing: 6
                    Repeater {
                        model: 6
                        ShimmerPlaceholder { width: 16; height: 16; radius: 5 }
                    }
                }
            }
            ShimmerPlaceholder { x: parent.width - 90; y: 16; width: 74; height: 28; radius: 14 }
        }
    }

    Column {
        id: emptyView
        objectName: "customThemesEmpty"
        visible: page.showEmpty
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        // The symbol, the title, the text and the button fade in one after another each time
        // the view is shown.
        readonly property var entryDelays: [0, 120, 200, 280]
        onVisibleChanged: if (visible) emptyEntry.restart()
        Component.onCompleted: if (visible) emptyEntry.restart()
        ParallelAnimation {
            id: emptyEntry
            SequentialAnimation {
                PropertyAction { targets: [emptySymbol, emptyTitle, emptyText, createFirstTheme]; property: "opacity"; value: 0 }
                PauseAnimation { duration: emptyView.entryDelays[0] }
                NumberAnimation { target: emptySymbol; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
            }
            SequentialAnimation {
                PauseAnimation { duration: emptyView.entryDelays[1] }
                NumberAnimation { target: emptyTitle; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
            }
            SequentialAnimation {
                PauseAnimation { duration: emptyView.entryDelays[2] }
                NumberAnimation { target: emptyText; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
            }
            SequentialAnimation {
                PauseAnimation { duration: emptyView.entryDelays[3] }
                NumberAnimation { target: createFirstTheme; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
            }
        }
        Rectangle {
            id: emptySymbol
            objectName: "emptySymbol"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 84; height: 84; radius: 24
            color: Theme.withOpacity(Theme.colors.primary, 0.12)
            Icon { anchors.centerIn: parent; name: "palette"; size: 40; color: Theme.colors.primary }
        }
        Text {
            id: emptyTitle
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Пока нет своих тем"
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 20 * Theme.fontScale
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            id: emptyText
            objectName: "emptyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Создайте уникальную цветовую схему:\nподберите акцент, фон и цвета типов занятий."
            textFormat: Text.PlainText
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: 14 * Theme.fontScale
            lineHeight: 1.3
        }
        PyloButton {
            id: createFirstTheme
            objectName: "createFirstTheme"
            width: parent.width
            icon: "plus"
            text: "Создать первую тему"
            onPressed: page.openEditor()
        }
    }

    ThemesHeader {
        id: header
        objectName: "customThemesHeader"
        width: parent.width
        title: "Мои темы"
        subtitle: page.cubit.subtitle
        expandedHeight: 132
        scrolled: list.contentY + list.topMargin
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Rectangle {
        id: fab
        objectName: "createTheme"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: fabRow.width + 40
        height: 56
        radius: 18
        color: Theme.colors.primary
        opacity: 0
        transform: Translate { id: fabRise; y: 24 }
        Component.onCompleted: fabIn.start()
        ParallelAnimation {
            id: fabIn
            NumberAnimation { target: fab; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
            NumberAnimation { target: fabRise; property: "y"; to: 0; duration: 400; easing.type: Easing.OutCubic }
        }
        Accessible.role: Accessible.Button
        Accessible.name: "Создать тему"
        Accessible.onPressAction: page.openEditor()
        activeFocusOnTab: true
        Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) page.openEditor() }
        Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) page.openEditor() }
        Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) page.openEditor() }
        FocusMark { controlRadius: parent.radius }
        Row {
            id: fabRow
            anchors.centerIn: parent
            spacing: 8
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "plus"; color: Theme.colors.onPrimary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Создать тему"
                textFormat: Text.PlainText
                color: Theme.colors.onPrimary
                font.pixelSize: 15 * Theme.fontScale
                font.weight: Font.DemiBold
            }
        }
        PressHandler {
            onTapped: page.openEditor()
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    // Every failure says why; the page does not go silent when a theme cannot be applied.
    Connections {
        target: page.cubit
        function onStateChanged() {
            if (page.cubit.errorMessage.length > 0)
                SnackBarHost.show(page.cubit.errorMessage, 4000, SnackBarHost.Error)
        }
    }

    ThemeDeleteSheet {
        id: deleteSheet
        onConfirmed: (themeId) => page.cubit.removeTheme(themeId)
    }
}
