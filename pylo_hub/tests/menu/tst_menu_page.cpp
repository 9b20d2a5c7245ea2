// The menu tab over the real authentication holder: the rows a user and an administrator see,
// the profile card, row taps recorded before they navigate (even when recording fails), and the
// sign-out question with both of its answers.
#include <QtTest>

#include <QTemporaryDir>

#include "frame_test_support.h"
#include "presentation/menu/view/menu_view_model.h"
#include "standin_server.h"
#include "test_await.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::hub::MenuViewModel;
using pylo::test::ViewHarness;

// Brightness travels through QVariant as a test data column in pictures_data, and the macro has to
// stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(pylo::core::Brightness)

namespace {

// The order matters as well as the content: rowsByRole compares this list element by element with
// what is on screen from top to bottom, so moving a row on the page means moving its id here.
const QStringList kUserRows{QStringLiteral("workmode"),   QStringLiteral("devices"), QStringLiteral("notifications"),
                            QStringLiteral("appearance"), QStringLiteral("report"),  QStringLiteral("timetravel"),
                            QStringLiteral("about"),      QStringLiteral("logout")};

// One signed-in menu page per test: call signIn, then open, then drive it through h. Members are
// destroyed in reverse order, so h goes before the model, and the model before the bloc, analytics
// and navigation it was built from.
struct Menu {
    std::shared_ptr<auth_test::FakeAuthRepository> repo = std::make_shared<auth_test::FakeAuthRepository>();
    std::shared_ptr<pylo::hub::AuthBloc> auth = frame_test::authBlocOver(repo);
    std::shared_ptr<frame_test::ConsentAnalytics> analytics = std::make_shared<frame_test::ConsentAnalytics>();
    std::shared_ptr<frame_test::RecordingNavigation> navigation = std::make_shared<frame_test::RecordingNavigation>();
    std::unique_ptr<MenuViewModel> model;
    ViewHarness h;
    QQuickItem *view = nullptr;

    // The view goes first, while the model it was given as its viewModel property is still alive;
    // the body of a destructor runs before any member is destroyed. A test that never opened the
    // page deletes a null pointer, which does nothing.
    ~Menu() {
        delete view;
        auth->close();
    }
    // The answer is queued in the repository before the session check starts, so the check finds
    // it waiting. The result is then polled for, so a test goes on to open the page with the user
    // already in place.
    void signIn(const pylo::hub::User &user) {
        repo->presetChecks.emplace_back(pylo::core::Right(user));
        auth->checkSession();
        QVERIFY(pylo::test::spinUntil([&] { return auth->authenticated(); }));
    }
    // The model is kept in a member because the view receives only a raw pointer to it. Returns
    // false when the harness could not load the page, which callers check before touching any row.
    bool open(QSize size = QSize(480, 900)) {
        model = std::make_unique<MenuViewModel>(auth, analytics, navigation, QUrl(QStringLiteral("https://web.test")));
        view = h.load(QStringLiteral("MenuPage"),
                      {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model.get())}}, size);
        return view != nullptr;
    }
    QQuickItem *row(const QString &id) const { return h.find(QStringLiteral("menuRow_") + id); }
    // Gives the ids in the order they appear on screen, whatever order they were looked up in. The
    // administration row is looked for every time, so one wrongly shown to an ordinary user turns
    // up in the result and fails the comparison. A row whose id is not among these nine would go
    // unnoticed.
    QStringList shownRows() const {
        QList<QQuickItem *> rows;
        for (const QString &id : kUserRows + QStringList{QStringLiteral("admin")})
            if (QQuickItem *r = row(id); r && ViewHarness::isShown(r))
                rows << r;
        // Scene coordinates make rows comparable even when they have different parent items.
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QStringList ids;
        // The prefix "menuRow_" is 8 characters long, so "menuRow_about" becomes "about".
        for (QQuickItem *r : rows)
            ids << r->objectName().mid(8);
        return ids;
    }
};

// The short name differs from the first and last name put together, so the card's text tells which
// of the two it was taken from.
pylo::hub::User withoutLastName() {
    pylo::hub::User u = frame_test::person();
    u.lastname.reset();
    u.name = QStringLiteral("Иван П.");
    return u;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row that its
// namesake ending in _data has added.
class TstMenuPage : public QObject {
    Q_OBJECT

private slots:
    void rowsByRole_data();
    void rowsByRole();
    void profileCard_data();
    void profileCard();
    void aRowTapIsRecordedThenOpensItsPage_data();
    void aRowTapIsRecordedThenOpensItsPage();
    void signingOutAsksFirst();
    void signOutQuestionFollowsTheTextScale();
    void avatarCoversItsCircle();
    void pictures_data();
    void pictures();
};

void TstMenuPage::rowsByRole_data() {
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QStringList>("rows");
    QStringList adminRows = kUserRows;
    // Indices 0 to 4 are workmode to report, so inserting at 5 puts the administration row there
    // and moves timetravel to 6.
    adminRows.insert(5, QStringLiteral("admin"));
    QTest::newRow("student") << false << kUserRows;
    QTest::newRow("administrator") << true << adminRows;
}

void TstMenuPage::rowsByRole() {
    QFETCH(bool, admin);
    QFETCH(QStringList, rows);
    Menu m;
    m.signIn(frame_test::person(admin));
    QVERIFY(m.open());
    QCOMPARE(m.shownRows(), rows);
    // The model's own row list for the same user supplies the expected titles, so this checks that
    // the page passes them on unchanged, to the eye and to a screen reader alike.
    for (const auto &row : MenuViewModel::rowsFor(frame_test::person(admin))) {
        QQuickItem *item = m.row(row.itemId);
        QCOMPARE(item->property("title").toString(), row.title);
        QCOMPARE(item->property("isDestructive").toBool(), row.itemId == QLatin1String("logout"));
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(item);
        QVERIFY(a11y);
        QCOMPARE(a11y->text(QAccessible::Name), row.title);
        QCOMPARE(a11y->role(), QAccessible::Button);
    }
    // The administration row sits between the report and the time travel rows.
    if (admin)
        QCOMPARE(m.row(QStringLiteral("admin"))->property("title").toString(), QStringLiteral("Админ панель"));
}

void TstMenuPage::profileCard_data() {
    QTest::addColumn<pylo::hub::User>("user");
    QTest::addColumn<QString>("name");
    QTest::newRow("first and last name") << frame_test::person() << QStringLiteral("Иван Петров");
    QTest::newRow("no last name: the name") << withoutLastName() << QStringLiteral("Иван П.");
}

void TstMenuPage::profileCard() {
    QFETCH(pylo::hub::User, user);
    QFETCH(QString, name);
    Menu m;
    m.signIn(user);
    QVERIFY(m.open());
    QVERIFY(ViewHarness::isShown(m.h.find(QStringLiteral("profileCard"))));
    QCOMPARE(m.h.find(QStringLiteral("profileName"))->property("text").toString(), name);
    QCOMPARE(m.h.find(QStringLiteral("profileHandle"))->property("text").toString(), QStringLiteral("@ivanov.ii"));
    // No picture: the fallback, and nothing asked of the network.
    QCOMPARE(m.model->avatarUrl(), QUrl());
    QVERIFY(ViewHarness::isShown(m.h.find(QStringLiteral("avatarFallback"))));
    // A relative picture comes from the web site; other schemes are not shown.
    user.avatar = QStringLiteral("/media/a.png");
    // The function is static and takes the user directly, so these address cases need neither
    // another sign-in nor a reloaded page.
    QCOMPARE(MenuViewModel::avatarUrlFor(user, QUrl(QStringLiteral("https://web.test"))),
             QUrl(QStringLiteral("https://web.test/media/a.png")));
    user.avatar = QStringLiteral("file:///etc/passwd");
    QCOMPARE(MenuViewModel::avatarUrlFor(user, QUrl(QStringLiteral("https://web.test"))), QUrl());
}

void TstMenuPage::aRowTapIsRecordedThenOpensItsPage_data() {
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("failing");
    QTest::newRow("work mode") << QStringLiteral("workmode") << QStringLiteral("/workmode") << false;
    QTest::newRow("notifications") << QStringLiteral("notifications") << QStringLiteral("/notifications_settings") << false;
    QTest::newRow("report") << QStringLiteral("report") << QStringLiteral("/report") << false;
    QTest::newRow("admin") << QStringLiteral("admin") << QStringLiteral("/admin") << false;
    QTest::newRow("about, recording broken") << QStringLiteral("about") << QStringLiteral("/about") << true;
}

void TstMenuPage::aRowTapIsRecordedThenOpensItsPage() {
    QFETCH(QString, itemId);
    QFETCH(QString, location);
    QFETCH(bool, failing);
    Menu m;
    m.analytics->failing = failing;
    // Every case signs in as an administrator, since the admin row would not be there to tap
    // otherwise.
    m.signIn(frame_test::person(true));
    QVERIFY(m.open());
    // A recording that fails is logged once, and the page opens all the same.
    if (failing)
        m.h.expectWarning(QRegularExpression(QStringLiteral("^menu_item_tap not recorded: ")));
    m.h.click(m.row(itemId));
    // Navigation is compared straight after the click, without waiting, while the recorded event
    // below is polled for. The page therefore has to open without depending on how the recording
    // ends.
    QCOMPARE(m.navigation->pushed, QStringList{location});
    const QStringList expected = failing ? QStringList{} : QStringList{QStringLiteral(R"({"item_id":"%1"})").arg(itemId)};
    QTRY_COMPARE(m.analytics->named(QStringLiteral("menu_item_tap")), expected);
}

void TstMenuPage::signingOutAsksFirst() {
    Menu m;
    m.signIn(frame_test::person());
    QVERIFY(m.open());
    // The dialog is looked up as a plain QObject because a Qt Quick popup is not an item. Its text
    // and buttons are searched for in the whole window, as an open popup's content is shown in the
    // window's overlay and not inside the page.
    QObject *dialog = m.view->findChild<QObject *>(QStringLiteral("logoutDialog"));
    QVERIFY(dialog);
    m.h.click(m.row(QStringLiteral("logout")));
    // A popup reports opened only once its enter transition has finished, hence the wait before
    // its buttons are clicked.
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(m.h.findInWindow(QStringLiteral("logoutDialogText"))->property("text").toString(),
             QStringLiteral("Вы уверены, что хотите выйти из аккаунта на этом устройстве?"));
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Выход из аккаунта"));
    m.h.saveScreenshot(QStringLiteral("logout_question"));
    m.h.click(m.h.findInWindow(QStringLiteral("logoutDialogCancel")));
    // Waiting until the dialog is really gone also clears the way for the second tap on the same
    // row further down.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(m.auth->authenticated());
    QVERIFY(m.repo->logoutCalls.empty());
    // Recorded even though the user stayed.
    QTRY_COMPARE(m.analytics->named(QStringLiteral("menu_item_tap")),
                 QStringList{QStringLiteral(R"({"item_id":"logout"})")});

    m.h.click(m.row(QStringLiteral("logout")));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *confirm = m.h.findInWindow(QStringLiteral("logoutDialogConfirm"));
    QCOMPARE(confirm->property("text").toString(), QStringLiteral("Выйти"));
    m.h.click(confirm);
    // Exactly one call after both rounds shows that cancelling sent nothing. The fake keeps the
    // call unanswered, so the loading state can be seen and the dialog must close before any
    // answer arrives.
    QCOMPARE(m.repo->logoutCalls.size(), std::size_t(1));
    QVERIFY(m.auth->loading());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(m.navigation->pushed.isEmpty());
    m.repo->logoutCalls.back()->answerWith(pylo::core::Right(pylo::core::Unit{}));
    QTRY_VERIFY(!m.auth->loading());
    // Signed out: no card, the rows stay.
    m.h.waitForFrame();
    QVERIFY(!ViewHarness::isShown(m.h.find(QStringLiteral("profileCard"))));
    QVERIFY(ViewHarness::isShown(m.row(QStringLiteral("about"))));
}

// The question grows with the user's text scale: its title, its text and both of its actions.
void TstMenuPage::signOutQuestionFollowsTheTextScale() {
    const QStringList parts{QStringLiteral("logoutDialogTitle"), QStringLiteral("logoutDialogText"),
                            QStringLiteral("logoutDialogCancel"), QStringLiteral("logoutDialogConfirm")};
    // Opens a fresh menu for each scale and returns the pixel sizes in the order of parts. QVERIFY
    // cannot be used in a lambda that returns a value, so every failure returns an empty list,
    // which the size comparisons below catch before anything is indexed.
    const auto sizes = [&](double scale) {
        Menu m;
        m.h.theme().setFontScale(scale);
        m.signIn(frame_test::person());
        if (!m.open())
            return QList<int>{};
        m.h.click(m.row(QStringLiteral("logout")));
        QObject *dialog = m.view->findChild<QObject *>(QStringLiteral("logoutDialog"));
        if (!dialog || !QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }))
            return QList<int>{};
        if (scale > 1)
            m.h.saveScreenshot(QStringLiteral("logout_question_scaled"));
        QList<int> out;
        for (const QString &name : parts) {
            QQuickItem *item = m.h.findInWindow(name);
            if (!item)
                return QList<int>{};
            // A button's words are its content item's.
            if (QQuickItem *content = item->property("contentItem").value<QQuickItem *>())
                item = content;
            out << item->property("font").value<QFont>().pixelSize();
        }
        return out;
    };
    const QList<int> plain = sizes(1.0);
    const QList<int> scaled = sizes(1.5);
    QCOMPARE(plain.size(), parts.size());
    QCOMPARE(scaled.size(), parts.size());
    // Pixel sizes are whole numbers, so one pixel of rounding is allowed: a plain 15 scales to
    // 22.5, and both 22 and 23 pass.
    for (qsizetype i = 0; i < parts.size(); ++i)
        QVERIFY2(qAbs(scaled[i] - plain[i] * 1.5) <= 1, qPrintable(parts[i]));
}

// A wide picture fills the avatar's circle cut from its middle, as a cover does, and comes through
// the application's one picture loader (and so its disk cache), not a loader of its own.
void TstMenuPage::avatarCoversItsCircle() {
    // Columns 0 to 49 are red, 50 to 149 green and 150 to 199 blue. Covering a square takes the
    // middle 100 columns, which are exactly the green ones.
    QImage wide(200, 100, QImage::Format_ARGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            wide.setPixelColor(x, y, x < 50 ? Qt::red : x < 150 ? Qt::green : Qt::blue);
    const QByteArray bytes = pylo::test::pngBytes(wide);
    QVERIFY(!bytes.isEmpty());
    pylo::standin::StandinServer::Options options;
    options.tls = false;
    options.fixturesDir.clear();
    pylo::standin::StandinServer server(options);
    QVERIFY(server.listen());
    server.script("GET", QStringLiteral("/avatar.png"), pylo::standin::ScriptedAnswer::text(200, bytes, "image/png"), -1);
    const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/avatar.png")));
    ViewHarness h;
    QQuickItem *avatar = h.load(QStringLiteral("ProfileAvatar"), {{QStringLiteral("source"), url}}, QSize(56, 56));
    QVERIFY(avatar);
    QTRY_VERIFY(avatar->property("loaded").toBool());
    // Finding the picture in the harness's image cache under its own address shows that the avatar
    // went through the shared loader.
    QVERIFY(!h.images().cached(url).isNull());
    QVERIFY(h.waitForFrame());
    const QImage shot = h.window()->grabWindow();
    const QPointF centre = avatar->mapToScene(QPointF(28, 28));
    // Offsets of -20, 0 and 20 from the centre at 28 sample x = 8, 28 and 48. Squeezed to 56
    // pixels, the picture would have its colour borders at 14 and 42, so the outer two samples
    // would hit red and blue.
    const auto at = [&](qreal dx) { return shot.pixelColor((centre + QPointF(dx, 0)).toPoint()); };
    // Stretched, the circle's sides would show the picture's red and blue ends.
    for (qreal dx : {-20.0, 0.0, 20.0}) {
        const QColor c = at(dx);
        QVERIFY2(c.green() > 200 && c.red() < 60 && c.blue() < 60, qPrintable(c.name()));
    }
    // The point (1, 1) lies about 38 from the centre, outside the radius of 28, so green there
    // would mean that the picture was not cut to a circle.
    QVERIFY(shot.pixelColor(avatar->mapToScene(QPointF(1, 1)).toPoint()) != QColor(Qt::green));
}

void TstMenuPage::pictures_data() {
    QTest::addColumn<Brightness>("brightness");
    // The row names double as screenshot names in pictures, so renaming one renames its picture.
    QTest::newRow("admin_light") << Brightness::light;
    QTest::newRow("admin_dark") << Brightness::dark;
}

// Nothing is compared here: the test produces one screenshot per brightness and fails by its own
// checks only if the page does not open. The theme is set before loading, so the page is built
// with it from the start.
void TstMenuPage::pictures() {
    QFETCH(Brightness, brightness);
    Menu m;
    m.h.theme().setTheme(AppTheme::buildThemeData(brightness, pylo::core::ThemePreset::classicBlue, false));
    m.signIn(frame_test::person(true));
    QVERIFY(m.open(QSize(480, 1000)));
    m.h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()));
}

// The test class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included at
// the end, after the class is complete.
PYLO_VIEW_TEST_MAIN(TstMenuPage)
#include "tst_menu_page.moc"
