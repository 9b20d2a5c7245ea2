// The sign-in page as a user meets it, over the authentication holder's view contract: typing,
// validation, submitting by button and by Enter, the loading state, failures, the eye toggle,
// the legal links, and pictures of the page in every form of two presets.
#include <QSignalSpy>
#include <QtTest>

#include "theme/app_theme.h"
#include "view_harness.h"

using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::test::ViewHarness;

// The tests drive the loaded page with typed text, clicks and keys, then read its item properties,
// its signals and the sign-ins it sent. QTest runs init() and cleanup() around each data row, so
// each row gets a fresh Page, shared with the test body through the pointer p. State flows one way
// through ScriptedAuth::setState(), whose signal makes the page read the holder again, and comes
// back through login(), which only records. pictures() swaps in a Page of its own, because the
// theme has to be set before the page is loaded.
Q_DECLARE_METATYPE(pylo::core::ThemePreset)
Q_DECLARE_METATYPE(pylo::core::Brightness)

class TstLoginPage : public QObject {
    Q_OBJECT

private slots:
    // QTest finds these slots by name: a slot ending in _data fills the table for the slot it is
    // named after, which then runs once per row.
    void init();
    void cleanup();
    void validationDecidesWhatIsSent_data();
    void validationDecidesWhatIsSent();
    void enterInThePasswordFieldSignsIn();
    void whileSigningInClicksAndEnterStartNothing();
    void aFailureShowsTheServersMessage();
    void signingInAsksForTheSchedule();
    void theEyeShowsThePasswordAndKeepsIt();
    void theLegalLinksOpenTheWebSite_data();
    void theLegalLinksOpenTheWebSite();
    void pictures_data();
    void pictures();
};

namespace {

// The authentication holder as the page sees it; the test sets its state.
class ScriptedAuth : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateName READ stateName NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool authenticated READ authenticated NOTIFY stateChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY stateChanged)
    Q_PROPERTY(QString userDisplayName READ userName NOTIFY stateChanged)

public:
    // Kept in call order and exactly as received, so a test can check both how many sign-ins were
    // sent and their untouched text.
    QList<QPair<QString, QString>> logins;

    QString stateName() const { return m_state; }
    bool loading() const { return m_state == QLatin1String("AuthLoading"); }
    // A message given with another state is stored but reads as empty, so an error text can't show
    // outside AuthError.
    QString errorMessage() const { return m_state == QLatin1String("AuthError") ? m_message : QString(); }
    bool authenticated() const { return m_state == QLatin1String("Authenticated"); }
    QString userName() const { return authenticated() ? QStringLiteral("bob") : QString(); }

    // The members change before the signal, because bindings read the properties again while it is
    // being emitted. One signal serves every property, as they all derive from the state. Leaving
    // out the message clears the previous one.
    void setState(const QString &state, const QString &message = {}) {
        m_state = state;
        m_message = message;
        emit stateChanged();
    }

    // Takes every call, also while loading, so what the page sends is what is seen.
    Q_INVOKABLE void login(const QString &userName, const QString &password) { logins.append({userName, password}); }
    Q_INVOKABLE void logout() {}
    Q_INVOKABLE void checkSession() {}

signals:
    void stateChanged();

private:
    QString m_state = QStringLiteral("AuthInitial");
    QString m_message;
};

// Members are destroyed in reverse order, so the harness with the page goes first and the holder
// last. Moving auth below h would leave the page bound to a destroyed object.
struct Page {
    ScriptedAuth auth; // outlives the page
    ViewHarness h;
    QQuickItem *view = nullptr;

    // The holder is passed as a plain QObject pointer, so the page reaches it by property and
    // method names alone. The expected legal addresses are built on the webBaseUrl given here.
    // Returns false when the page doesn't load.
    bool open(QSize size = QSize(480, 800)) {
        view = h.load(QStringLiteral("LoginPage"),
                      {{QStringLiteral("authBloc"), QVariant::fromValue<QObject *>(&auth)},
                       {QStringLiteral("webBaseUrl"), QStringLiteral("https://web.test")},
                       {QStringLiteral("openLinksExternally"), false}},
                      size);
        return view != nullptr;
    }
    QQuickItem *item(const char *name) const { return h.find(QString::fromLatin1(name)); }
    QQuickItem *userField() const { return item("loginUserNameField"); }
    QQuickItem *passwordField() const { return item("loginPasswordField"); }
    QQuickItem *button() const { return item("loginSubmitButton"); }
    QString buttonText() const { return button()->property("text").toString(); }
};
// Owned by the running test: init() creates it, pictures() may replace it, and cleanup() deletes
// whichever is current.
Page *p = nullptr;

} // namespace

// A page that fails to load fails init(), and QTest then skips the test body, so the bodies use
// p->view without a null check.
void TstLoginPage::init() {
    p = new Page;
    QVERIFY(p->open());
}

void TstLoginPage::cleanup() {
    delete p;
    p = nullptr;
}

void TstLoginPage::validationDecidesWhatIsSent_data() {
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userError");
    QTest::addColumn<QString>("passwordError");
    QTest::newRow("empty password") << QStringLiteral("bob") << QString() << QString()
                                    << QStringLiteral("Введите пароль");
    // Three spaces count as no name, although the field isn't empty.
    QTest::newRow("blank user name") << QStringLiteral("   ") << QStringLiteral("secret")
                                     << QStringLiteral("Введите логин") << QString();
    QTest::newRow("both empty") << QString() << QString() << QStringLiteral("Введите логин")
                                << QStringLiteral("Введите пароль");
    // Blanks matter only when there is nothing else: "  bob " passes and must reach the holder
    // with its spaces, not as "bob". The password keeps its blanks too.
    QTest::newRow("blanks around the name are sent") << QStringLiteral("  bob ") << QStringLiteral(" pa ss ")
                                                     << QString() << QString();
    QTest::newRow("Cyrillic") << QStringLiteral("иванов") << QStringLiteral("пароль") << QString() << QString();
}

void TstLoginPage::validationDecidesWhatIsSent() {
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, userError);
    QFETCH(QString, passwordError);
    // An empty column leaves the field untouched, as when a user presses the button straight away.
    if (!userName.isEmpty())
        p->h.typeInto(p->userField(), userName);
    if (!password.isEmpty())
        p->h.typeInto(p->passwordField(), password);
    p->h.click(p->button());
    // Both fields are compared in every row, so a message under the wrong field fails as well as
    // an absent one.
    QCOMPARE(p->userField()->property("errorText").toString(), userError);
    QCOMPARE(p->passwordField()->property("errorText").toString(), passwordError);
    if (userError.isEmpty() && passwordError.isEmpty()) {
        QCOMPARE(p->auth.logins.size(), 1);
        QCOMPARE(p->auth.logins[0].first, userName);
        QCOMPARE(p->auth.logins[0].second, password);
    } else {
        QVERIFY(p->auth.logins.isEmpty());
        // The message goes once the field is corrected.
        QQuickItem *wrong = userError.isEmpty() ? p->passwordField() : p->userField();
        // With both fields in error the user name is the one corrected here. A single letter is
        // enough to make either field valid.
        p->h.typeInto(wrong, QStringLiteral("x"));
        QCOMPARE(wrong->property("errorText").toString(), QString());
    }
}

void TstLoginPage::enterInThePasswordFieldSignsIn() {
    p->h.typeInto(p->userField(), QStringLiteral("bob"));
    p->h.pressKey(Qt::Key_Return); // "next": on to the password
    // typeText() names no field, so focus has to be on the password before the next text is typed.
    // The field is a wrapper; its "input" item is what holds the focus.
    QVERIFY(p->passwordField()->property("input").value<QQuickItem *>()->hasActiveFocus());
    p->h.typeText(QStringLiteral("secret"));
    p->h.pressKey(Qt::Key_Return);
    // A count of one proves two things: the first Enter only moved on, and the second sent a
    // single sign-in.
    QCOMPARE(p->auth.logins.size(), 1);
    QCOMPARE(p->auth.logins[0], qMakePair(QStringLiteral("bob"), QStringLiteral("secret")));
}

void TstLoginPage::whileSigningInClicksAndEnterStartNothing() {
    p->h.typeInto(p->userField(), QStringLiteral("bob"));
    // Both fields hold valid text, so validation can't be the reason why nothing is sent below.
    p->h.typeInto(p->passwordField(), QStringLiteral("secret"));
    p->auth.setState(QStringLiteral("AuthLoading"));
    p->h.settle();
    QCOMPARE(p->buttonText(), QStringLiteral("Вход..."));
    QVERIFY(p->button()->property("isLoading").toBool());

    // The page guards by itself: this holder would take a second sign-in.
    p->h.click(p->button());
    // Comes after the click on the button so that the two keys go to the password field.
    p->h.typeInto(p->passwordField(), QString());
    p->h.pressKey(Qt::Key_Return);
    // Return and the keypad's Enter are different key codes, so both are tried.
    p->h.pressKey(Qt::Key_Enter);
    QVERIFY(p->auth.logins.isEmpty());
}

void TstLoginPage::aFailureShowsTheServersMessage() {
    QQuickItem *snack = p->item("loginErrorSnackBar");
    // The bar exists while hidden, which lets the same pointer be used before, during and after
    // the failure.
    QVERIFY(!ViewHarness::isShown(snack));
    p->auth.setState(QStringLiteral("AuthLoading"));
    p->auth.setState(QStringLiteral("AuthError"), QStringLiteral("Неверный логин или пароль"));
    p->h.settle();
    QVERIFY(ViewHarness::isShown(snack));
    QCOMPARE(snack->property("text").toString(), QStringLiteral("Неверный логин или пароль"));
    QCOMPARE(snack->property("color").value<QColor>(), p->h.theme().colors().error);
    // The label has gone back from "Вход...", so the user can try again.
    QCOMPARE(p->buttonText(), QStringLiteral("Войти"));
    p->h.saveScreenshot(QStringLiteral("error_light"));
    // It closes by itself.
    QVERIFY(QTest::qWaitFor([&] { return !ViewHarness::isShown(snack); }, 6000));
}

void TstLoginPage::signingInAsksForTheSchedule() {
    // The signal is looked up by its text signature, since QQuickItem's C++ type knows nothing of
    // signals the page adds.
    QSignalSpy navigation(p->view, SIGNAL(navigationRequested(QString)));
    p->auth.setState(QStringLiteral("AuthLoading"));
    QCOMPARE(navigation.count(), 0);
    p->auth.setState(QStringLiteral("Authenticated"));
    // Read without waiting, so the page has to ask for navigation while stateChanged is being
    // emitted. Deferring it to the event loop would fail here.
    QCOMPARE(navigation.count(), 1);
    QCOMPARE(navigation[0][0].toString(), QStringLiteral("/"));
}

void TstLoginPage::theEyeShowsThePasswordAndKeepsIt() {
    p->h.typeInto(p->passwordField(), QStringLiteral("secret"));
    auto *input = p->passwordField()->property("input").value<QQuickItem *>();
    QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
    QQuickItem *eye = p->item("loginPasswordToggle");
    QVERIFY(eye);
    p->h.click(eye);
    QCOMPARE(input->property("echoMode").toInt(), 0); // TextInput.Normal
    QCOMPARE(p->passwordField()->property("text").toString(), QStringLiteral("secret"));
    p->h.click(eye);
    // The second click must hide the text again, so the button is a toggle and not a one-way
    // reveal.
    QCOMPARE(input->property("echoMode").toInt(), 2);
    QCOMPARE(p->passwordField()->property("text").toString(), QStringLiteral("secret"));
}

void TstLoginPage::theLegalLinksOpenTheWebSite_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url");
    QTest::newRow("user agreement") << QStringLiteral("loginUserAgreementLink")
                                    << QStringLiteral("https://web.test/articles/?id=_user-agreement");
    QTest::newRow("privacy policy") << QStringLiteral("loginPrivacyLink") << QStringLiteral("https://web.test/privacy");
}

void TstLoginPage::theLegalLinksOpenTheWebSite() {
    QFETCH(QString, link);
    QSignalSpy opened(p->view, SIGNAL(externalLinkRequested(QString)));
    p->h.click(p->h.find(link));
    QCOMPARE(opened.count(), 1);
    // QTEST fetches the expected "url" column by itself, which is why only the link is fetched
    // above.
    QTEST(opened[0][0].toString(), "url");
}

void TstLoginPage::pictures_data() {
    QTest::addColumn<ThemePreset>("preset");
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<bool>("amoled");
    // Two presets in three forms give six rows. AMOLED is dark brightness plus a flag, not a
    // brightness of its own. The row name also becomes the screenshot's name.
    for (ThemePreset preset : {ThemePreset::classicBlue, ThemePreset::deepSpace}) {
        const QByteArray name = pylo::core::themePresetName(preset).toLatin1();
        QTest::addRow("%s_light", name.constData()) << preset << Brightness::light << false;
        QTest::addRow("%s_dark", name.constData()) << preset << Brightness::dark << false;
        QTest::addRow("%s_amoled", name.constData()) << preset << Brightness::dark << true;
    }
}

void TstLoginPage::pictures() {
    QFETCH(ThemePreset, preset);
    QFETCH(Brightness, brightness);
    QFETCH(bool, amoled);
    // The page from init() was already loaded with the harness's initial theme, so it is dropped.
    // cleanup() deletes the replacement.
    delete p;
    p = new Page;
    p->h.theme().setTheme(AppTheme::buildThemeData(brightness, preset, amoled));
    QVERIFY(p->open(QSize(480, 760)));
    p->h.typeInto(p->userField(), QStringLiteral("ivanov.ii"));
    p->h.typeInto(p->passwordField(), QStringLiteral("secret"));
    p->h.click(p->h.find(QStringLiteral("loginLogo"))); // away from the fields
    // Nothing overlaps: the column's parts follow each other top to bottom.
    QQuickItem *user = p->userField();
    QQuickItem *password = p->passwordField();
    QQuickItem *button = p->button();
    // Each bottom edge is compared with the next top edge in scene coordinates, which holds even
    // if the items have different parents. Touching edges are allowed.
    QVERIFY(user->mapToScene(QPointF(0, user->height())).y() <= password->mapToScene(QPointF()).y());
    QVERIFY(password->mapToScene(QPointF(0, password->height())).y() <= button->mapToScene(QPointF()).y());
    QVERIFY(button->mapToScene(QPointF(0, button->height())).y() <=
            p->item("loginUserAgreementLink")->mapToScene(QPointF()).y());
    p->h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()));
}

// The moc file is included below because Q_OBJECT classes are defined in this .cpp and not in a
// header.
PYLO_VIEW_TEST_MAIN(TstLoginPage)
#include "tst_login_page.moc"
