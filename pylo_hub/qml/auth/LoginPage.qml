import QtQuick
import QtQuick.Layouts
import Pylo.Hub

// The sign-in page: the learning system's user name and password go to the authentication
// holder; its progress shows on the button, its failure as a floating message, and a signed-in
// state asks the router for "/".
Rectangle {
    id: page

    required property AuthBloc authBloc
    // The product's public web site; its pages hold the user agreement and the privacy policy.
    property string webBaseUrl
    property bool passwordHidden: true
    // The holder may go before the page does.
    readonly property bool signingIn: page.authBloc !== null && page.authBloc.loading

    signal navigationRequested(string path)

    // The page opens with the keyboard in "Логин".
    readonly property Item initialFocus: userNameField.input

    color: Theme.pageBackground

    // A word of the legal line under the form.
    component LegalWord: Text {
        color: Theme.colors.onSurfaceVariant
        font.pixelSize: 12 * Theme.fontScale
        textFormat: Text.PlainText
        // The line's name says it whole.
        Accessible.ignored: true
    }

    function submit() {
        // A second sign-in while one runs would open a second server session.
        if (page.signingIn || page.authBloc === null)
            return
        const userValid = userNameField.validate()
        const passwordValid = passwordField.validate()
        if (!userValid || !passwordValid)
            return
        page.authBloc.login(userNameField.text, passwordField.text)
    }

    function openLink(path) {
        UrlOpener.openText(page.webBaseUrl + path)
    }

    Connections {
        target: page.authBloc
        function onStateChanged() {
            if (page.authBloc.authenticated)
                page.navigationRequested("/")
            else if (page.authBloc.hasError)
                SnackBarHost.show(page.authBloc.errorMessage, 4000, SnackBarHost.Error)
        }
    }

    KeepFocusInView { flickable: scroller }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, box.height + 32)
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        Item {
            id: box
            x: (scroller.width - width) / 2
            y: 16
            width: Math.max(0, Math.min(400, scroller.width - 60))
            height: Math.max(scroller.height - 32, content.implicitHeight)

            ColumnLayout {
                id: content
                anchors.fill: parent
                spacing: 0

                Item { Layout.fillHeight: true }

                // The heading below names the page; the logo above it would say the same again.
                AppLogo {
                    objectName: "loginLogo"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 70
                    Layout.preferredHeight: 70
                    fit: Image.PreserveAspectFit
                    Accessible.ignored: true
                }
                Item { Layout.preferredHeight: 10 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "loginHeading"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Pylo Hub"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    color: Theme.colors.onSurface
                    font.pixelSize: 28 * Theme.fontScale
                    font.weight: Font.DemiBold
                }
                Item { Layout.preferredHeight: 10 }

                PyloTextField {
                    id: userNameField
                    objectName: "loginUserNameField"
                    Layout.fillWidth: true
                    label: "Логин"
                    hint: "Логин"
                    prefixIcon: "person"
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    validator: function(text) { return text.trim().length === 0 ? "Введите логин" : "" }
                    onSubmitted: passwordField.focusInput()
                }
                Item { Layout.preferredHeight: 20 }
                PyloTextField {
                    id: passwordField
                    objectName: "loginPasswordField"
                    Layout.fillWidth: true
                    label: "Пароль"
                    hint: "Пароль"
                    prefixIcon: "lock"
                    obscureText: page.passwordHidden
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
                    validator: function(text) { return text.trim().length === 0 ? "Введите пароль" : "" }
                    onSubmitted: page.submit()
                    suffix: Component {
                        Item {
                            objectName: "loginPasswordToggle"
                            width: 32
                            height: 32
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            // This file's ids, read inside a component: Qt 6.4's qmllint stops at a component's edge.
                            Accessible.name: page.passwordHidden ? "Показать пароль" : "Скрыть пароль" // qmllint disable unqualified
                            Accessible.onPressAction: page.passwordHidden = !page.passwordHidden // qmllint disable unqualified
                            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) page.passwordHidden = !page.passwordHidden }
                            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) page.passwordHidden = !page.passwordHidden }
                            Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) page.passwordHidden = !page.passwordHidden }
                            Icon {
                                anchors.centerIn: parent
                                name: page.passwordHidden ? "eye" : "eyeOff" // qmllint disable unqualified
                                size: 20
                                color: Theme.colors.onSurfaceVariant
                            }
                            PressHandler {
                                onTapped: page.passwordHidden = !page.passwordHidden // qmllint disable unqualified
                            }
                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                            FocusMark {
                                controlRadius: 16
                            }
                        }
                    }
                }
                Item { Layout.preferredHeight: 20 }
                Item { Layout.preferredHeight: 20 }

                PyloButton {
                    objectName: "loginSubmitButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 54
                    type: PyloButton.Primary
                    text: page.signingIn ? "Вход..." : "Войти"
                    isLoading: page.signingIn
                    onPressed: page.submit()
                }
                Item { Layout.preferredHeight: 10 }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Используйте свой логин и пароль от системы СДО"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.colors.onSurfaceVariant
                    font.pixelSize: 12 * Theme.fontScale
                }

                Item { Layout.fillHeight: true }
                Item { Layout.preferredHeight: 16 }

                // One centred line that wraps where the width ends; read as one sentence, with
                // the two links in it as links of their own.
                CentredFlow {
                    id: legalLine
                    objectName: "loginLegalLine"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    spacing: legalSpace.spaceWidth
                    rowSpacing: 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Нажимая «Войти», вы принимаете пользовательское соглашение и политику конфиденциальности"

                    LegalWord { text: "Нажимая" }
                    LegalWord { text: "«Войти»," }
                    LegalWord { text: "вы" }
                    LegalWord { text: "принимаете" }
                    LinkText {
                        id: agreementLink
                        objectName: "loginUserAgreementLink"
                        text: "пользовательское соглашение"
                        onActivated: page.openLink("/articles/?id=_user-agreement")
                    }
                    LegalWord { text: "и" }
                    LinkText {
                        id: privacyLink
                        objectName: "loginPrivacyLink"
                        text: "политику конфиденциальности"
                        onActivated: page.openLink("/privacy")
                    }
                }
                FontMetrics {
                    id: legalSpace
                    readonly property real spaceWidth: legalSpace.advanceWidth(" ")
                    font.pixelSize: 12 * Theme.fontScale
                }
            }
        }
    }
}
