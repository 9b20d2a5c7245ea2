import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The look: colour preset, theme mode, font scale and the interface switches. The page keeps
// nothing: every control shows the interface-preferences holder and sends it its change, and
// the whole window follows the new state at once.
PageScaffold {
    id: page

    required property ThemeBloc themeBloc
    required property AppearanceViewModel viewModel

    objectName: "appearancePage"
    title: "Оформление"

    SectionHeading { label: "Цветовая схема" }

    KeepFocusInView { flickable: presets }
    ListView {
        id: presets
        objectName: "presetStrip"
        width: parent.width
        height: 90 + 20 * Theme.fontScale
        orientation: ListView.Horizontal
        spacing: 12
        leftMargin: 4
        rightMargin: 4
        topMargin: 7
        clip: false
        boundsBehavior: Flickable.StopAtBounds
        model: page.viewModel.presets
        delegate: ThemePresetCard {
            required property var modelData
            objectName: "presetCard_" + modelData.preset
            label: modelData.label
            primary: modelData.primary
            secondary: modelData.secondary
            background: modelData.background
            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
            selected: page.themeBloc.themePreset === modelData.preset // qmllint disable unqualified
            onTapped: page.viewModel.selectPreset(modelData.preset) // qmllint disable unqualified
        }
    }

    SectionHeading {
        objectName: "developerHeading"
        visible: page.viewModel.showDeveloperSection
        label: "Пользовательские темы"
    }
    SettingsCard {
        objectName: "developerSection"
        visible: page.viewModel.showDeveloperSection
        SettingsLinkRow {
            objectName: "customThemesRow"
            icon: "palette"
            title: "Мои темы"
            subtitle: "Создание и редактирование кастомных тем"
            onActivated: if (page.router !== null) page.router.push("/custom_themes")
        }
        SettingsLinkRow {
            objectName: "themesCatalogRow"
            icon: "store"
            title: "Каталог тем"
            subtitle: "Поиск и загрузка тем от других пользователей"
            onActivated: if (page.router !== null) page.router.push("/themes_catalog")
        }
    }

    SectionHeading { label: "Параметры интерфейса" }
    SettingsCard {
        objectName: "interfaceCard"
        padding: 8

        Text {
            width: parent.width
            leftPadding: 12
            topPadding: 8
            bottomPadding: 8
            text: "Тема системы"
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.pixelSize: 16 * Theme.fontScale
            font.weight: Font.Medium
        }
        Row {
            id: modes
            x: 8
            width: parent.width - 16
            spacing: 8
            readonly property real cardWidth: (width - 2 * spacing) / 3
            Repeater {
                model: [
                    { mode: "system", label: "Система", icon: "brightnessAuto" },
                    { mode: "light", label: "Светлая", icon: "sun" },
                    { mode: "dark", label: "Темная", icon: "moon" }
                ]
                delegate: ThemeModeCard {
                    required property var modelData
                    objectName: "modeCard_" + modelData.mode
                    // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                    width: modes.cardWidth // qmllint disable unqualified
                    label: modelData.label
                    icon: modelData.icon
                    selected: page.themeBloc.themeMode === modelData.mode // qmllint disable unqualified
                    onTapped: page.viewModel.selectMode(modelData.mode) // qmllint disable unqualified
                }
            }
        }
        Item { width: 1; height: 16 }

        Item {
            width: parent.width
            height: scaleTitle.implicitHeight + 8
            Text {
                id: scaleTitle
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Масштаб шрифта"
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 16 * Theme.fontScale
                font.weight: Font.Medium
            }
            Text {
                objectName: "fontScaleValue"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: fontScale.value.toFixed(1)
                textFormat: Text.PlainText
                color: Theme.colors.primary
                font.pixelSize: 14 * Theme.fontScale
                font.weight: Font.DemiBold
            }
        }
        PyloSlider {
            id: fontScale
            objectName: "fontScaleSlider"
            x: 4
            width: parent.width - 8
            from: 0.8
            to: 1.5
            stepSize: 0.1
            snapMode: Slider.SnapAlways
            value: page.themeBloc.fontScale
            Accessible.name: "Масштаб шрифта " + fontScale.value.toFixed(1)
            // The holder decides: the slider shows the stored value again after each step.
            onMoved: {
                page.viewModel.setFontScale(fontScale.value)
                fontScale.value = Qt.binding(() => page.themeBloc.fontScale)
            }
        }

        SwitchTile {
            objectName: "floatingBarSwitch"
            width: parent.width
            icon: "grid"
            title: "Плавающий нижний бар"
            subtitle: "Отделить панель вкладок от нижнего края экрана"
            checked: page.themeBloc.useFloatingBottomBar
            onToggled: (on) => page.viewModel.setFloatingBottomBar(on)
        }
        SwitchTile {
            objectName: "amoledSwitch"
            width: parent.width
            icon: "moon"
            title: "AMOLED-темный режим"
            subtitle: "Использовать абсолютно черный цвет для темной темы"
            checked: page.themeBloc.useAmoled
            onToggled: (on) => page.viewModel.setAmoled(on)
        }
        SwitchTile {
            objectName: "timelineSwitch"
            width: parent.width
            icon: "calendar"
            title: "Timeline-вид в расписании"
            subtitle: "Использовать формат карточек на таймлайне вместо сетки"
            checked: page.themeBloc.useTimelineSchedule
            onToggled: (on) => page.viewModel.setTimelineSchedule(on)
        }
        SwitchTile {
            objectName: "mergeSubgroupsSwitch"
            width: parent.width
            icon: "school"
            title: "Объединять подгруппы"
            subtitle: "В расписании преподавателя скрывать номер подгруппы, если пара стоит у всей группы (например «25МФ1д» вместо «25МФ1д_1, 25МФ1д_2»)"
            checked: page.themeBloc.mergeTeacherSubgroups
            onToggled: (on) => page.viewModel.setMergeTeacherSubgroups(on)
        }
        SwitchTile {
            objectName: "fullTypeNamesSwitch"
            width: parent.width
            icon: "textSize"
            title: "Полные названия типов пар"
            subtitle: "В бейдже карточки: «ПРАКТИЧЕСКОЕ ЗАНЯТИЕ» вместо «ПЗ»"
            checked: page.themeBloc.showFullLessonTypeNames
            onToggled: (on) => page.viewModel.setShowFullLessonTypeNames(on)
        }
    }
}
