// The sign-in page as a user meets it, over the real authentication holder and a repository
// whose answers the test gives: typing, validation, submitting by button and by Enter, the
// loading state, failures, the eye toggle, the legal links, and pictures of the page in every
// form of two presets.
#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include "auth_test_support.h"
#include "page_test_support.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "test_await.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::hub::SnackBarHost;
using pylo::test::ViewHarness;

// Test data columns carry their values through Qt's meta-type system, so both enums are declared
// here for the table that pictures() reads.
Q_DECLARE_METATYPE(pylo::core::ThemePreset)
Q_DECLARE_METATYPE(pylo::core::Brightness)

class TstLoginPage : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each data row, not once per function, so every row
    // starts on a freshly opened page with an empty record of logins.
    void init();
    void cleanup();
    void validationDecidesWhatIsSent_data();
    void validationDecidesWhatIsSent();
    void enterInThePasswordFieldSignsIn();
    void whileSigningInClicksAndEnterStartNothing();
    void thePageItselfIgnoresEnterWhileSigningIn();
    void aFailureShowsTheServersMessage();
    void signingInAsksForTheSchedule();
    void theEyeShowsThePasswordAndKeepsIt();
    void theLegalLinksOpenTheWebSite_data();
    void theLegalLinksOpenTheWebSite();
    void aPressHeldLongOnTheButtonSignsIn();
    void theKeyboardGoesThroughThePageInReadingOrder();
    void theLegalLineIsOneCentredLine_data();
    void theLegalLineIsOneCentredLine();
    void everyControlIsNamedForAssistiveTools_data();
    void everyControlIsNamedForAssistiveTools();
    void pictures_data();
    void pictures();
};

namespace {

// The user that a successful answer carries. Its username differs from the "bob" that the tests
// type, so a check on the name can tell the server's answer from the typed text.
pylo::hub::User student() {
    pylo::hub::User u;
    u.id = 7;
    u.firstname = QStringLiteral("Иван");
    u.lastname = QStringLiteral("Петров");
    u.username = QStringLiteral("ivanov.ii");
    return u;
}

// One opened page with everything under it. Members are destroyed in reverse order, so the harness
// and its view go before the holder and the repository that the page still points to.
struct Page {
    // Both outlive the page.
    std::shared_ptr<auth_test::FakeAuthRepository> repo = std::make_shared<auth_test::FakeAuthRepository>();
    // All three use cases and the holder share one fake repository, so an answer queued on repo,
    // or given to one of its pending calls, reaches whichever of them asked.
    std::shared_ptr<pylo::hub::AuthBloc> bloc = std::make_shared<pylo::hub::AuthBloc>(
        pylo::hub::LoginUseCase(repo), pylo::hub::LogoutUseCase(repo), pylo::hub::CheckSessionUseCase(repo), repo);
    ViewHarness h;
    QQuickItem *view = nullptr;

    // This body runs before any member is destroyed. The holder is closed first and the pending
    // calls are answered afterwards, so a login that a test left hanging comes to its end while
    // the repository and the view still exist.
    ~Page() {
        bloc->close();
        if (!repo->answerUnanswered())
            qWarning("the sign-in page's repository calls did not end");
    }

    // Returns false when the view could not be loaded, so callers check it before touching any
    // item. The page receives the holder as a bare QObject pointer, and ownership stays with the
    // shared pointer above. Anything the page must see from its first moment, such as the theme,
    // has to be set on h before this call.
    bool open(QSize size = QSize(480, 800)) {
        view = h.load(QStringLiteral("LoginPage"),
                      {{QStringLiteral("authBloc"), QVariant::fromValue<QObject *>(bloc.get())},
                       {QStringLiteral("webBaseUrl"), QStringLiteral("https://web.test")}},
                      size);
        return view != nullptr;
    }
    // The item is looked up by name on each call and not kept, so the accessors below stay right
    // after a test replaces the page with another.
    QQuickItem *item(const char *name) const { return h.find(QString::fromLatin1(name)); }
    QQuickItem *userField() const { return item("loginUserNameField"); }
    QQuickItem *passwordField() const { return item("loginPasswordField"); }
    QQuickItem *button() const { return item("loginSubmitButton"); }
    QString buttonText() const { return button()->property("text").toString(); }
    QString state() const { return bloc->stateName(); }
    // Leaves both fields valid, so that the next click or Enter sends a login. The password comes
    // last, which also leaves the keyboard in its field, where Return submits.
    void fillIn() {
        h.typeInto(userField(), QStringLiteral("bob"));
        h.typeInto(passwordField(), QStringLiteral("secret"));
    }
};
// The page of the running row, shared by all the test functions. Those that need another window
// size or theme delete it and put their own in its place, and cleanup() then deletes that one.
Page *p = nullptr;

} // namespace

// A failed check in init() makes QtTest skip the test function, so the tests may use the page's
// items without checking again that it opened.
void TstLoginPage::init() {
    p = new Page;
    QVERIFY(p->open());
}

// QtTest calls this after a failed check as well, so a broken row cannot leave its page to the
// next one.
void TstLoginPage::cleanup() {
    delete p;
    p = nullptr;
}

// Two empty error columns mean that the login is expected to go out. Otherwise each column holds
// the exact message expected under its field.
void TstLoginPage::validationDecidesWhatIsSent_data() {
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userError");
    QTest::addColumn<QString>("passwordError");
    QTest::newRow("empty password") << QStringLiteral("bob") << QString() << QString() << QStringLiteral("Введите пароль");
    // Three blanks count as no name at all, though a name with blanks around it is accepted
    // further down.
    QTest::newRow("blank user name") << QStringLiteral("   ") << QStringLiteral("secret") << QStringLiteral("Введите логин")
                                     << QString();
    QTest::newRow("both empty") << QString() << QString() << QStringLiteral("Введите логин")
                                << QStringLiteral("Введите пароль");
    // Nothing is trimmed: "  bob " must reach the repository with its two leading blanks and the
    // trailing one, and the password keeps its inner blank too.
    QTest::newRow("blanks around the name are sent")
        << QStringLiteral("  bob ") << QStringLiteral(" pa ss ") << QString() << QString();
    QTest::newRow("Cyrillic") << QStringLiteral("иванов") << QStringLiteral("пароль") << QString() << QString();
}

void TstLoginPage::validationDecidesWhatIsSent() {
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, userError);
    QFETCH(QString, passwordError);
    // An empty value is not typed, so that field stays as the page opened it.
    if (!userName.isEmpty())
        p->h.typeInto(p->userField(), userName);
    if (!password.isEmpty())
        p->h.typeInto(p->passwordField(), password);
    p->h.click(p->button());
    QCOMPARE(p->userField()->property("errorText").toString(), userError);
    QCOMPARE(p->passwordField()->property("errorText").toString(), passwordError);
    // No answer was queued for these rows, so a login that goes out stays pending and the state
    // can be compared with AuthLoading at once, without a race against the reply.
    if (userError.isEmpty() && passwordError.isEmpty()) {
        QCOMPARE(p->repo->logins.size(), std::size_t(1));
        QCOMPARE(p->repo->logins[0].userName, userName);
        QCOMPARE(p->repo->logins[0].password, password);
        QCOMPARE(p->state(), QStringLiteral("AuthLoading"));
    } else {
        QVERIFY(p->repo->logins.empty());
        // A refused form never reaches the holder: the state is still the initial one, not an
        // error.
        QCOMPARE(p->state(), QStringLiteral("AuthInitial"));
        // The message goes once the field is corrected.
        QQuickItem *wrong = userError.isEmpty() ? p->passwordField() : p->userField();
        // When both fields are wrong, the name field is the one corrected. One typed letter is
        // enough to clear its message, with no second submit.
        p->h.typeInto(wrong, QStringLiteral("x"));
        QCOMPARE(wrong->property("errorText").toString(), QString());
    }
}

void TstLoginPage::enterInThePasswordFieldSignsIn() {
    // The answer is queued before anything is typed, because the login is sent from inside the
    // last key press.
    p->repo->presetLogins.emplace_back(pylo::core::Right(pylo::hub::AuthResult{QStringLiteral("a"), {}, student()}));
    p->h.typeInto(p->userField(), QStringLiteral("bob"));
    p->h.pressKey(Qt::Key_Return); // "next": on to the password
    // The keyboard belongs to the input inside the field, not to the field item itself, so the
    // focus is checked on that inner item.
    QVERIFY(p->passwordField()->property("input").value<QQuickItem *>()->hasActiveFocus());
    p->h.typeText(QStringLiteral("secret"));
    p->h.pressKey(Qt::Key_Return);
    QCOMPARE(p->repo->logins.size(), std::size_t(1));
    QCOMPARE(p->repo->logins[0].userName, QStringLiteral("bob"));
    QCOMPARE(p->repo->logins[0].password, QStringLiteral("secret"));
    // The answer comes back through the event loop, so the signed-in state has to be waited for,
    // while the call itself was recorded at once.
    QVERIFY(pylo::test::spinUntil([&] { return p->bloc->authenticated(); }));
}

// A login is kept pending by giving no answer, and each way of submitting is tried against it. The
// number of recorded logins shows whether one slipped through.
void TstLoginPage::whileSigningInClicksAndEnterStartNothing() {
    p->fillIn();
    p->h.click(p->button()); // the server has not answered yet
    QCOMPARE(p->state(), QStringLiteral("AuthLoading"));
    QCOMPARE(p->buttonText(), QStringLiteral("Вход..."));
    QVERIFY(p->button()->property("isLoading").toBool());
    QVERIFY(ViewHarness::isShown(p->item("buttonSpinner")));

    p->h.click(p->button());
    // Typing nothing only puts the keyboard in the field. "secret" stays there, which is why the
    // Return at the end of this test can send a second login without any new typing.
    p->h.typeInto(p->passwordField(), QString());
    p->h.pressKey(Qt::Key_Return);
    // Qt has separate codes for the main Return key and the keypad's Enter, so both are pressed.
    p->h.pressKey(Qt::Key_Enter);
    QCOMPARE(p->repo->logins.size(), std::size_t(1));

    p->repo->loginCalls.back()->answerWith(pylo::core::Left(pylo::core::ServerFailure(QStringLiteral("Сервер недоступен"))));
    QVERIFY(pylo::test::spinUntil([&] { return p->state() == QLatin1String("AuthError"); }));
    // The holder's state changes before the page is drawn again, so a frame is awaited before the
    // button's text is read.
    p->h.waitForFrame();
    QCOMPARE(p->buttonText(), QStringLiteral("Войти"));
    // Once the first sign-in is over, the next one goes out.
    p->repo->presetLogins.emplace_back(pylo::core::Right(pylo::hub::AuthResult{QStringLiteral("a"), {}, student()}));
    p->h.pressKey(Qt::Key_Return);
    // The count goes from one to two: the failed login does not block the next, and the earlier
    // presses were dropped, not saved up for later.
    QCOMPARE(p->repo->logins.size(), std::size_t(2));
}

void TstLoginPage::thePageItselfIgnoresEnterWhileSigningIn() {
    // The holder ignores a second sign-in too; what shows that the page stops first is that it
    // does not even check the fields while one runs.
    p->fillIn();
    p->h.click(p->button());
    QVERIFY(p->bloc->loading());
    p->h.click(p->passwordField());
    // Select all and Backspace really empty the field. The empty password is the probe here: any
    // check of the fields would now put a message under it.
    p->h.pressKey(Qt::Key_A, Qt::ControlModifier);
    p->h.pressKey(Qt::Key_Backspace);
    QCOMPARE(p->passwordField()->property("text").toString(), QString());
    p->h.pressKey(Qt::Key_Return);
    p->h.click(p->button());
    // Still no message after both Return and a click, so neither of them got as far as validation.
    QCOMPARE(p->passwordField()->property("errorText").toString(), QString());
    QCOMPARE(p->repo->logins.size(), std::size_t(1));
    // Once it is over, the same Enter checks the fields again.
    p->repo->loginCalls.back()->answerWith(pylo::core::Left(pylo::core::ServerFailure(QStringLiteral("Сервер недоступен"))));
    QTRY_VERIFY(p->bloc->hasError());
    p->h.pressKey(Qt::Key_Return);
    QCOMPARE(p->passwordField()->property("errorText").toString(), QStringLiteral("Введите пароль"));
    // Validation runs again and refuses the empty password, so the count stays at one even though
    // the holder is free to take a new login.
    QCOMPARE(p->repo->logins.size(), std::size_t(1));
}

void TstLoginPage::aFailureShowsTheServersMessage() {
    SnackBarHost *snacks = page_test::snackBars(p->h.engine());
    QVERIFY(snacks);
    // The zero at the start makes the later count of one mean this failure and nothing shown while
    // the page was opening.
    QCOMPARE(snacks->shownCount(), 0);
    // The failure carries status 401 along with its text, and the text must come through to the
    // user unchanged.
    p->repo->presetLogins.emplace_back(
        pylo::core::Left(pylo::core::ServerFailure(QStringLiteral("Неверный логин или пароль"), 401)));
    p->fillIn();
    p->h.click(p->button());
    QVERIFY(pylo::test::spinUntil([&] { return p->state() == QLatin1String("AuthError"); }));
    // The window's one snack bar shows it, on the error colour.
    QTRY_COMPARE(snacks->shownCount(), 1);
    // The count is waited for first because constLast() must not be called on an empty list. The
    // whole record is compared, so a right text shown as another kind of message would fail too.
    QCOMPARE(snacks->messages().constLast(),
             (SnackBarHost::Message{QStringLiteral("Неверный логин или пароль"), 4000, SnackBarHost::Error, {}}));
    QCOMPARE(p->buttonText(), QStringLiteral("Войти"));
    p->h.saveScreenshot(QStringLiteral("error_light"));
}

void TstLoginPage::signingInAsksForTheSchedule() {
    // The signal is named in its string form because p->view is a plain QQuickItem pointer, whose
    // C++ type has no such member. The spy is set before submitting, so an early request would be
    // caught by the zero check below.
    QSignalSpy navigation(p->view, SIGNAL(navigationRequested(QString)));
    p->fillIn();
    p->h.click(p->button());
    QCOMPARE(navigation.count(), 0);
    // The test answers by hand and not from the queue, which gives it a moment to see that nothing
    // navigates while the login is pending.
    p->repo->loginCalls.back()->answerWith(pylo::core::Right(pylo::hub::AuthResult{QStringLiteral("a"), {}, student()}));
    QVERIFY(pylo::test::spinUntil([&] { return navigation.count() == 1; }));
    QCOMPARE(navigation[0][0].toString(), QStringLiteral("/"));
    // The holder's name is "ivanov.ii" from the answer, not the typed "bob".
    QCOMPARE(p->bloc->userName(), QStringLiteral("ivanov.ii"));
}

void TstLoginPage::theEyeShowsThePasswordAndKeepsIt() {
    p->h.typeInto(p->passwordField(), QStringLiteral("secret"));
    // The echo mode belongs to the inner input, while the text is read from the field around it,
    // so the two are checked on different objects.
    auto *input = p->passwordField()->property("input").value<QQuickItem *>();
    QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
    QQuickItem *eye = p->item("loginPasswordToggle");
    QVERIFY(eye);
    p->h.click(eye);
    QCOMPARE(input->property("echoMode").toInt(), 0); // TextInput.Normal
    QCOMPARE(p->passwordField()->property("text").toString(), QStringLiteral("secret"));
    // The second click must hide the password again without losing it: a toggle that rebuilt the
    // input could pass the mode check and still drop the text.
    p->h.click(eye);
    QCOMPARE(input->property("echoMode").toInt(), 2);
    QCOMPARE(p->passwordField()->property("text").toString(), QStringLiteral("secret"));
}

// The expected addresses begin with the webBaseUrl that open() gives the page, so changing it
// there means changing both rows here.
void TstLoginPage::theLegalLinksOpenTheWebSite_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url");
    QTest::newRow("user agreement") << QStringLiteral("loginUserAgreementLink")
                                    << QStringLiteral("https://web.test/articles/?id=_user-agreement");
    QTest::newRow("privacy policy") << QStringLiteral("loginPrivacyLink") << QStringLiteral("https://web.test/privacy");
}

void TstLoginPage::theLegalLinksOpenTheWebSite() {
    QFETCH(QString, link);
    // The recorder is put into the engine before the click, because the link opens its address
    // during the click.
    auto browser = page_test::recordUrls(p->h.engine());
    p->h.click(p->h.find(link));
    QCOMPARE(browser->opened.size(), 1);
    // QTEST fetches the "url" column itself, which is why the column has no QFETCH above.
    QTEST(browser->opened[0].toString(), "url");
}

void TstLoginPage::aPressHeldLongOnTheButtonSignsIn() {
    // Longer than Qt's long-press threshold: a slow hand still signs in.
    p->fillIn();
    QQuickItem *button = p->button();
    // Window events need window coordinates, so the button's own centre is mapped to the scene.
    // Press and release share this point, so the gesture cannot be taken for a drag.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mousePress(p->h.window(), Qt::LeftButton, Qt::NoModifier, centre);
    // Held 1.2 s by the events' own clock, which is what the handlers judge a press by.
    QTest::mouseRelease(p->h.window(), Qt::LeftButton, Qt::NoModifier, centre, 1200);
    QCOMPARE(p->repo->logins.size(), std::size_t(1));
    QCOMPARE(p->state(), QStringLiteral("AuthLoading"));
}

void TstLoginPage::theKeyboardGoesThroughThePageInReadingOrder() {
    // The page opens in "Логин" (the router gives the keyboard to the item it names).
    auto *first = p->view->property("initialFocus").value<QQuickItem *>();
    // initialFocus must name the inner input, not the field around it. Nothing here plays the
    // router's part, so the test gives the focus itself.
    QCOMPARE(first, p->userField()->property("input").value<QQuickItem *>());
    first->forceActiveFocus();
    const QList<QQuickItem *> order{
        p->passwordField()->property("input").value<QQuickItem *>(),
        p->item("loginPasswordToggle"),
        p->button(),
        p->item("loginUserAgreementLink"),
        p->item("loginPrivacyLink"),
    };
    // Each Tab must land exactly on the next item, so an extra focusable item anywhere in between
    // fails the check as surely as a missing one.
    for (QQuickItem *next : order) {
        p->h.pressKey(Qt::Key_Tab);
        QVERIFY2(next->hasActiveFocus(), qPrintable(next->objectName()));
    }
    // After the Tabs the keyboard is on the last of five items, index 4, so the way back starts at
    // index 3 and ends on the password at index 0.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        p->h.pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(order[i]->hasActiveFocus(), qPrintable(order[i]->objectName()));
    }
    // Space on the eye shows the password, Return on the button signs in.
    p->h.typeInto(p->userField(), QStringLiteral("bob"));
    p->h.typeInto(p->passwordField(), QStringLiteral("secret"));
    // Typing left the keyboard in the password field, so one Tab reaches the eye and the next one
    // the button.
    p->h.pressKey(Qt::Key_Tab);
    p->h.pressKey(Qt::Key_Space);
    QCOMPARE(p->passwordField()->property("input").value<QQuickItem *>()->property("echoMode").toInt(), 0);
    p->h.pressKey(Qt::Key_Tab);
    QVERIFY(p->button()->hasActiveFocus());
    p->h.pressKey(Qt::Key_Return);
    QCOMPARE(p->repo->logins.size(), std::size_t(1));
}

void TstLoginPage::theLegalLineIsOneCentredLine_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("a window of 480") << 480;
    QTest::newRow("a window of 400") << 400;
    QTest::newRow("a narrow window") << 340;
}

void TstLoginPage::theLegalLineIsOneCentredLine() {
    // One sentence that wraps where the width ends, each of its rows centred: the links follow
    // the words on the row where they fit, not on a row of their own.
    QFETCH(int, width);
    // init() has already opened a page at the default size. It is replaced here, since the width
    // is given when the view is loaded.
    delete p;
    p = new Page;
    QVERIFY(p->open(QSize(width, 800)));
    QQuickItem *line = p->item("loginLegalLine");
    QVERIFY(line);
    QMap<int, QList<QQuickItem *>> rows;
    // Words are grouped into rows by their rounded y, so tiny differences in position do not split
    // a row. QMap keeps its keys sorted, so the rows come out top to bottom.
    for (QQuickItem *word : line->childItems())
        if (word->isVisible())
            rows[qRound(word->y())] << word;
    QVERIFY(!rows.isEmpty());
    for (const QList<QQuickItem *> &row : rows) {
        // The two ends start from the opposite sides, so the first word sets both and the others
        // only widen the span.
        qreal left = line->width(), right = 0;
        for (QQuickItem *word : row) {
            left = std::min(left, word->x());
            right = std::max(right, word->x() + word->width());
        }
        QVERIFY2(std::abs(left - (line->width() - right)) <= 1.0, qPrintable(QStringLiteral("row at %1").arg(row[0]->y())));
        QVERIFY(right <= line->width() + 0.5);
    }
    // Every row but the last is full: the next piece would not have fitted on it.
    const QList<int> ys = rows.keys();
    for (qsizetype i = 0; i + 1 < ys.size(); ++i) {
        const QList<QQuickItem *> &row = rows[ys[i]];
        const qreal used = row.last()->x() + row.last()->width() - row.first()->x();
        QVERIFY(used + line->property("spacing").toReal() + rows[ys[i + 1]].first()->width() > line->width());
    }
    p->h.saveScreenshot(QStringLiteral("legal_line_%1").arg(width));
}

// What a screen reader announces for each control: its visible text, or what its icon means.
void TstLoginPage::everyControlIsNamedForAssistiveTools_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // QtTest turns plain literals into QString for these columns. The names are those of a freshly
    // opened page: the eye offers to show the password because it is hidden.
    QTest::newRow("user name") << "loginUserNameField"
                               << "Логин" << int(QAccessible::EditableText);
    QTest::newRow("password") << "loginPasswordField"
                              << "Пароль" << int(QAccessible::EditableText);
    QTest::newRow("eye") << "loginPasswordToggle"
                         << "Показать пароль" << int(QAccessible::Button);
    QTest::newRow("submit") << "loginSubmitButton"
                            << "Войти" << int(QAccessible::Button);
}

void TstLoginPage::everyControlIsNamedForAssistiveTools() {
    QFETCH(QString, item);
    QFETCH(QString, name);
    QFETCH(int, role);
    QQuickItem *control = p->h.find(item);
    QVERIFY(control);
    // A field's input is the item inside it that takes the keyboard.
    if (auto *input = control->findChild<QQuickItem *>(QStringLiteral("fieldInput")))
        control = input;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(int(accessible->role()), role);
}

// Two presets in three forms give six rows. The amoled form is paired with dark only.
void TstLoginPage::pictures_data() {
    QTest::addColumn<ThemePreset>("preset");
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<bool>("amoled");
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
    delete p;
    p = new Page;
    // The theme is set before the page is opened, so the page is built in it and no change of
    // theme can be caught halfway in the picture.
    p->h.theme().setTheme(AppTheme::buildThemeData(brightness, preset, amoled));
    QVERIFY(p->open(QSize(480, 760)));
    p->h.typeInto(p->userField(), QStringLiteral("ivanov.ii"));
    p->h.typeInto(p->passwordField(), QStringLiteral("secret"));
    p->h.click(p->h.find(QStringLiteral("loginLogo"))); // away from the fields
    // Nothing overlaps: the column's parts follow each other top to bottom.
    QQuickItem *user = p->userField();
    QQuickItem *password = p->passwordField();
    QQuickItem *button = p->button();
    // Heights are compared in scene coordinates, because the items may sit in different parents:
    // the bottom edge of each must not lie below the top edge of the next.
    QVERIFY(user->mapToScene(QPointF(0, user->height())).y() <= password->mapToScene(QPointF()).y());
    QVERIFY(password->mapToScene(QPointF(0, password->height())).y() <= button->mapToScene(QPointF()).y());
    QVERIFY(button->mapToScene(QPointF(0, button->height())).y() <=
            p->item("loginUserAgreementLink")->mapToScene(QPointF()).y());
    // The row's tag names the picture, so tags must stay unique or one picture would replace
    // another.
    p->h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()));
}

PYLO_VIEW_TEST_MAIN(TstLoginPage)
#include "tst_login_page.moc"
