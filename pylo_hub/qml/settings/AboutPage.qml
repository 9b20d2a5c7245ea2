import QtQuick
import Pylo.Hub

// The product and its version, the manual update check, the web site's pages, the analytics
// consent and the two developers. A manual check that finds a release is answered by the root
// view's one update dialog; this page only reports "nothing new" and failures.
PageScaffold {
    id: page

    required property AboutViewModel viewModel

    objectName: "aboutPage"
    title: "О приложении"

    Connections {
        target: page.viewModel
        function onSnackRequested(text, durationMs, kind) { SnackBarHost.show(text, durationMs, kind) }
    }

    Rectangle {
        objectName: "aboutHeader"
        width: parent.width
        height: header.implicitHeight + 48
        radius: 28
        color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.5)

        Column {
            id: header
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 10

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80
                height: 80
                SoftShadow {
                    anchors.fill: parent
                    radius: 20
                    readonly property var token: Theme.shadow("subtle")
                    color: token.color
                    offsetX: token.offsetX
                    offsetY: token.offsetY
                    blurRadius: token.blurRadius
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: Theme.colors.surfaceContainerLow
                    // The product's name is read just below it.
                    AppLogo {
                        anchors.centerIn: parent
                        width: 64
                        height: 64
                        Accessible.ignored: true
                    }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.viewModel.productName
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.pixelSize: 24 * Theme.fontScale
                font.weight: Font.DemiBold
            }
            Flow {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, implicitRowWidth)
                readonly property real implicitRowWidth: version.width + build.width + badge.width + 2 * spacing
                spacing: 8
                Text {
                    id: version
                    objectName: "versionText"
                    height: badge.height
                    verticalAlignment: Text.AlignVCenter
                    text: page.viewModel.versionText
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurface
                    font.pixelSize: 14 * Theme.fontScale
                    font.weight: Font.Medium
                    // The press is the kit's control over the text, which reads it out.
                    Accessible.ignored: true
                    Pressable {
                        objectName: "versionPress"
                        anchors.fill: parent
                        anchors.leftMargin: -4
                        anchors.rightMargin: -4
                        radius: 6
                        Accessible.name: version.text
                        onActivated: page.viewModel.tapVersion()
                    }
                }
                Text {
                    id: build
                    height: badge.height
                    verticalAlignment: Text.AlignVCenter
                    text: page.viewModel.buildCode
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurfaceVariant
                    font.pixelSize: 12 * Theme.fontScale
                }
                Rectangle {
                    id: badge
                    width: badgeText.implicitWidth + 16
                    height: badgeText.implicitHeight + 6
                    radius: height / 2
                    color: "#FF1E88E5"
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: page.viewModel.releaseBadge
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 11 * Theme.fontScale
                        font.weight: Font.DemiBold
                    }
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Расписание, новости и настройки университета — в одном окне."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 14 * Theme.fontScale
            }
        }
    }

    MenuButton {
        objectName: "updateRow"
        width: parent.width
        icon: "refresh"
        title: page.viewModel.updateRowText
        onTapped: page.viewModel.checkForUpdates()
    }
    MenuButton {
        objectName: "siteRow"
        width: parent.width
        icon: "globe"
        title: "Сайт проекта"
        onTapped: UrlOpener.open(page.viewModel.siteUrl)
    }
    MenuButton {
        objectName: "agreementRow"
        width: parent.width
        icon: "document"
        title: "Пользовательское соглашение"
        onTapped: UrlOpener.open(page.viewModel.agreementUrl)
    }
    MenuButton {
        objectName: "privacyRow"
        width: parent.width
        icon: "privacy"
        title: "Политика конфиденциальности"
        onTapped: UrlOpener.open(page.viewModel.privacyUrl)
    }

    SettingsCard {
        objectName: "consentTile"
        SwitchTile {
            objectName: "consentSwitch"
            width: parent.width
            enabled: !page.viewModel.consentLoading
            icon: "shield"
            title: "Анонимная аналитика"
            subtitle: page.viewModel.consentSubtitle
            subtitleColor: page.viewModel.consentUnknown ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            checked: page.viewModel.consentOn
            onToggled: (on) => page.viewModel.setConsentOn(on)
        }
    }

    SectionHeading { label: "РАЗРАБОТЧИКИ ПРОЕКТА" }
    DeveloperCard {
        objectName: "developerKorvel"
        avatar: "../../assets/images/dev_korvel.jpg"
        nickname: "korvel"
        role: "Разработчик версий приложений под iOS и macOS. Занимается разработкой и поддержкой API."
    }
    DeveloperCard {
        objectName: "developerLindrae"
        avatar: "../../assets/images/dev_lindrae.png"
        nickname: "lindrae"
        role: "Разработчик версий приложений под Android и Windows."
    }
}
