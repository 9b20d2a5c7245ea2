import QtQuick
import QtQuick.Controls
import Pylo.Hub

// The local analytics dashboard.
Item {
    id: tab
    objectName: "adminAnalyticsTab"
    property AdminBloc bloc

    AdminAnalyticsModel { id: dash; bloc: tab.bloc }

    Spinner {
        objectName: "analyticsSpinner"
        anchors.centerIn: parent
        visible: dash.view === AdminTabModel.Spinner
        width: 36; height: 36
    }
    Column {
        objectName: "analyticsEmpty"
        anchors.centerIn: parent
        visible: dash.view === AdminTabModel.Empty
        spacing: 12
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "analytics"; size: 48; color: Theme.colors.onSurfaceVariant }
        Text { text: "Нет доступных данных аналитики"; color: Theme.colors.onSurface; font.pixelSize: 15 * Theme.fontScale; textFormat: Text.PlainText }
        AdminActionButton {
            objectName: "analyticsLoad"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Загрузить аналитику"
            icon: "refresh"
            withText: true
            onActivated: dash.reload()
        }
    }

    ConfirmDialog {
        id: clearDialog
        objectName: "analyticsClearDialog"
        title: "Очистка аналитики"
        text: "Вы действительно хотите очистить все локальные данные аналитики?"
        confirmText: "Очистить"
        filled: true
        onConfirmed: dash.clear()
    }

    Flickable {
        id: dashboard
        objectName: "analyticsDashboard"
        anchors.fill: parent
        visible: dash.view === AdminTabModel.Dashboard
        contentHeight: column.height + 40
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -60) dash.reload()

        Column {
            id: column
            x: 16; y: 16
            width: dashboard.width - 32
            spacing: 20

            // The title at the start and the actions at the end of one line; where the line is
            // too short for both, the actions go under the title.
            Item {
                id: header
                objectName: "analyticsHeader"
                readonly property bool wrapped: titleGroup.implicitWidth + 12 + actions.width > width
                width: parent.width
                height: wrapped ? titleGroup.height + 12 + actions.height : Math.max(titleGroup.height, actions.height)
                Column {
                    id: titleGroup
                    width: Math.min(implicitWidth, header.width)
                    y: header.wrapped ? 0 : (header.height - height) / 2
                    Text {
                        textFormat: Text.PlainText
                        width: Math.min(implicitWidth, header.width)
                        text: "Аналитика системы"
                        wrapMode: Text.Wrap
                        color: Theme.colors.onSurface
                        font.pixelSize: 22 * Theme.fontScale
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "analyticsSubtitle"
                        width: Math.min(implicitWidth, header.width)
                        text: dash.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.colors.onSurfaceVariant
                        font.pixelSize: 12 * Theme.fontScale
                    }
                }
                Row {
                    id: actions
                    objectName: "analyticsActions"
                    x: header.wrapped ? 0 : header.width - width
                    y: header.wrapped ? titleGroup.height + 12 : (header.height - height) / 2
                    spacing: 6
                    AdminChip {
                        objectName: "analyticsPeriod7"
                        text: "7д"
                        selected: dash.period === 7
                        onActivated: dash.choosePeriod(7)
                    }
                    AdminChip {
                        objectName: "analyticsPeriod30"
                        text: "30д"
                        selected: dash.period === 30
                        onActivated: dash.choosePeriod(30)
                    }
                    AdminActionButton {
                        objectName: "analyticsClear"
                        text: "Очистить БД аналитики"
                        icon: "delete"
                        tint: Theme.colors.error
                        Accessible.name: "Очистить БД аналитики"
                        ToolTip.visible: hovered.hovered
                        ToolTip.text: "Очистить БД аналитики"
                        HoverHandler { id: hovered }
                        onActivated: clearDialog.open()
                    }
                    AdminActionButton {
                        objectName: "analyticsReload"
                        text: "Обновить"
                        icon: "refresh"
                        Accessible.name: "Обновить"
                        ToolTip.visible: hoveredReload.hovered
                        ToolTip.text: "Обновить"
                        HoverHandler { id: hoveredReload }
                        onActivated: dash.reload()
                    }
                }
            }

            Rectangle {
                objectName: "analyticsDemonstration"
                visible: dash.demonstration
                width: parent.width
                height: 36
                radius: 12
                color: Theme.withOpacity(Theme.colors.tertiary, 0.15)
                Accessible.role: Accessible.StaticText
                Accessible.name: "Демонстрационные данные"
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "Демонстрационные данные"
                    color: Theme.colors.tertiary
                    font.pixelSize: 13 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
            }

            AdminSection {
                objectName: "analyticsUsersSection"
                title: "Активность пользователей (DAU / WAU / MAU)"
                icon: "trendingUp"
                Column {
                    width: parent.width
                    spacing: 12
                    Row {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: dash.userTiles
                            delegate: Rectangle {
                                id: userTile
                                required property var modelData
                                required property int index
                                objectName: "analyticsUserTile_" + index
                                width: (parent.width - 16) / 3
                                height: 84
                                radius: 12
                                color: Theme.withOpacity(modelData.color, 0.1)
                                border.color: Theme.withOpacity(modelData.color, 0.2)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.label + " " + modelData.value
                                Column {
                                    anchors.centerIn: parent
                                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: userTile.modelData.label; color: userTile.modelData.color; font.weight: Font.Bold; font.pixelSize: 12 * Theme.fontScale; textFormat: Text.PlainText }
                                    Text { objectName: "tileValue"; anchors.horizontalCenter: parent.horizontalCenter; text: userTile.modelData.value; color: Theme.colors.onSurface; font.weight: Font.Bold; font.pixelSize: 24 * Theme.fontScale; textFormat: Text.PlainText }
                                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: userTile.modelData.caption; color: Theme.colors.onSurfaceVariant; font.pixelSize: 11 * Theme.fontScale; textFormat: Text.PlainText }
                                }
                            }
                        }
                    }
                    Text { text: "Динамика DAU по дням:"; color: Theme.colors.onSurfaceVariant; font.pixelSize: 12 * Theme.fontScale; textFormat: Text.PlainText }
                    DauBarChart {
                        objectName: "analyticsBars"
                        width: parent.width
                        height: 120
                        source: dash
                        color: Theme.colors.primary
                        labelColor: Theme.colors.onSurface
                    }
                }
            }

            AdminSection {
                objectName: "analyticsTtucSection"
                title: "TTUC (Время ожидания контента)"
                icon: "speed"
                iconColor: "#F57C00"
                Column {
                    width: parent.width
                    spacing: 12
                    Row {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: dash.ttucItems
                            delegate: Column {
                                id: ttucTile
                                required property var modelData
                                width: (parent.width - 16) / 3
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.label + ": " + (modelData.measured ? modelData.value : "нет данных")
                                Text { text: ttucTile.modelData.label; textFormat: Text.PlainText; color: ttucTile.modelData.color; font.weight: Font.DemiBold; font.pixelSize: 12 * Theme.fontScale; Accessible.ignored: true }
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "ttucValue"
                                    text: ttucTile.modelData.value
                                    color: ttucTile.modelData.measured ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
                                    font.weight: Font.Bold
                                    font.pixelSize: 18 * Theme.fontScale
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                    Text { text: "Тренд скорости отклика (мс):"; color: Theme.colors.onSurfaceVariant; font.pixelSize: 12 * Theme.fontScale; textFormat: Text.PlainText }
                    TtucLineChart {
                        objectName: "analyticsLines"
                        width: parent.width
                        height: 100
                        source: dash
                    }
                }
            }

            AdminSection {
                objectName: "analyticsPlatformSection"
                title: "Распределение платформ (Windows vs Android)"
                icon: "devices"
                Column {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: dash.platformRows
                        delegate: Column {
                            id: platformRow
                            required property var modelData
                            required property int index
                            objectName: "analyticsPlatform_" + index
                            width: parent.width
                            spacing: 4
                            Item {
                                width: parent.width
                                height: 20
                                Icon {
                                    objectName: "platformIcon"
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: platformRow.modelData.icon
                                    size: 18
                                    color: platformRow.modelData.color
                                }
                                Text { x: 26; anchors.verticalCenter: parent.verticalCenter; text: platformRow.modelData.label; textFormat: Text.PlainText; elide: Text.ElideRight; width: parent.width * 0.5 - 26; color: Theme.colors.onSurface; font.pixelSize: 13 * Theme.fontScale }
                                Text { objectName: "platformFigures"; anchors.right: parent.right; text: platformRow.modelData.figures; color: Theme.colors.onSurfaceVariant; font.pixelSize: 12 * Theme.fontScale; textFormat: Text.PlainText }
                            }
                            Rectangle {
                                width: parent.width; height: 10; radius: 5
                                color: Theme.withOpacity(platformRow.modelData.color, 0.15)
                                Rectangle { width: parent.width * platformRow.modelData.share; height: parent.height; radius: 5; color: platformRow.modelData.color }
                            }
                        }
                    }
                }
            }

            AdminSection {
                objectName: "analyticsFeatureSection"
                title: "Использование функций (Feature Adoption)"
                icon: "star"
                iconColor: "#FFA000"
                Column {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: dash.featureRows
                        delegate: Column {
                            id: featureRow
                            required property var modelData
                            required property int index
                            objectName: "analyticsFeature_" + index
                            width: parent.width
                            spacing: 4
                            Item {
                                width: parent.width
                                height: 20
                                Text { text: featureRow.modelData.label; textFormat: Text.PlainText; elide: Text.ElideRight; width: parent.width * 0.5; color: Theme.colors.onSurface; font.pixelSize: 13 * Theme.fontScale }
                                Text { objectName: "featureFigures"; anchors.right: parent.right; text: featureRow.modelData.figures; color: Theme.colors.onSurfaceVariant; font.pixelSize: 12 * Theme.fontScale; textFormat: Text.PlainText }
                            }
                            Rectangle {
                                width: parent.width; height: 8; radius: 4
                                color: Theme.colors.surfaceContainerHighest
                                Rectangle { width: parent.width * featureRow.modelData.share; height: parent.height; radius: 4; color: Theme.colors.primary }
                            }
                        }
                    }
                }
            }

            AdminSection {
                objectName: "analyticsErrorSection"
                title: "Топ ошибок и сбоев"
                icon: "errorOutline"
                iconColor: Theme.colors.error
                Column {
                    width: parent.width
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        objectName: "analyticsNoErrors"
                        visible: dash.errorRows.length === 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "Ошибок не зафиксировано 🎉"
                        color: "#4CAF50"
                    }
                    Repeater {
                        model: dash.errorRows
                        delegate: Rectangle {
                            id: errorRow
                            required property var modelData
                            required property int index
                            objectName: "analyticsError_" + index
                            width: parent.width
                            height: Math.max(48, errorText.height + 16)
                            radius: 12
                            color: "transparent"
                            border.color: Theme.colors.outlineVariant
                            AdminBadge {
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: errorRow.modelData.count
                                tint: Theme.colors.onErrorContainer
                                color: Theme.colors.errorContainer
                            }
                            Column {
                                id: errorText
                                x: 64
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 72
                                Text { width: parent.width; text: errorRow.modelData.message; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: Theme.colors.onSurface; font.weight: Font.DemiBold; font.pixelSize: 13 * Theme.fontScale }
                                Text { width: parent.width; text: errorRow.modelData.details; textFormat: Text.PlainText; elide: Text.ElideRight; color: Theme.colors.onSurfaceVariant; font.pixelSize: 11 * Theme.fontScale }
                            }
                        }
                    }
                }
            }
        }
    }
}
