// The authentication state holder over a fake repository whose answers the test releases: the
// states each event goes through, overlapping events, the profile-update rules, the
// session-expired stream, and what the views read.
#include <QSignalSpy>
#include <QtTest>

#include "auth_test_support.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "test_await.h"

using namespace pylo::hub;
using namespace pylo::core;
using auth_test::FakeAuthRepository;

// Each test sends events to a new AuthBloc and decides when, and with what, the fake repository
// answers. A preset answer is queued before the event that uses it, while a test that needs
// overlap takes the pending call and answers it by hand. The stateChanged signal appends each new
// state's text to m_states, and settle() runs the event loop so that answers and stream values
// arrive before anything is compared. The streams for profiles and expired sessions are fed
// directly through the repository.
class TstAuthBloc : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAuthRepository> m_repo;
    std::shared_ptr<AuthBloc> m_bloc;
    QStringList m_states; // every state the views were told about, as text

    // Connects only after the holder is built, so the initial state is not in m_states and an
    // empty list means that nothing changed. The lambda reads m_bloc when the signal fires, so it
    // follows the member and not a captured copy.
    void makeBloc() {
        m_repo = std::make_shared<FakeAuthRepository>();
        m_bloc =
            std::make_shared<AuthBloc>(LoginUseCase(m_repo), LogoutUseCase(m_repo), CheckSessionUseCase(m_repo), m_repo);
        m_states.clear();
        connect(m_bloc.get(), &StateHolderBase::stateChanged, this, [this] { m_states << m_bloc->stateText(); });
    }
    void settle() { pylo::test::drainEvents(10); }
    // Signs in and lets the answer arrive; the recorded states start afresh.
    void signIn(const User &u, bool viaLogin) {
        // The two routes differ in the result: a login gives isNewLogin true, a session check
        // gives false.
        if (viaLogin) {
            m_repo->presetLogins.emplace_back(Right(AuthResult{QStringLiteral("a"), QStringLiteral("r"), u}));
            m_bloc->add(LoginRequested{u.username, QStringLiteral("pw")});
        } else {
            m_repo->presetChecks.emplace_back(Right(u));
            m_bloc->add(CheckSessionRequested{});
        }
        settle();
        // A failed QVERIFY returns from this helper only, so the calling test would carry on after
        // the failure is recorded.
        QVERIFY(m_bloc->authenticated());
        m_states.clear();
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // state of another.
    void init() { makeBloc(); }
    void cleanup() {
        // The holder is closed first, so calls a test left pending are answered when it is already
        // shut. The repository stays alive until those answers have been drained.
        if (m_bloc)
            m_bloc->close();
        if (m_repo)
            QVERIFY(m_repo->answerUnanswered());
        settle();
        m_bloc.reset();
        m_repo.reset();
    }

    void eachEventGoesThroughLoading_data();
    void eachEventGoesThroughLoading();
    void sessionExpiryEndsAnyState_data();
    void sessionExpiryEndsAnyState();
    void profileUpdatesOnlyReplaceASignedInUser();
    void overlappingEventsEndWithTheLastAnswer_data();
    void overlappingEventsEndWithTheLastAnswer();
    void aSecondSignInIsIgnoredWhileOneRuns();
    void closingEndsBothSubscriptions();
    void viewsReadTheStateThroughProperties_data();
    void viewsReadTheStateThroughProperties();
    void thePasswordNeverLeavesTheEvent();
};

namespace {

// The id is also in the username, so user(5) is student5. The name field is the same fixed text
// whatever first and last are, so a test that needs another full name must set it afterwards.
User user(qint64 id, QString first = QStringLiteral("Иван"), QString last = QStringLiteral("Петров")) {
    User u;
    u.id = id;
    u.firstname = std::move(first);
    u.lastname = std::move(last);
    u.name = QStringLiteral("Петров Иван Сергеевич");
    u.username = QStringLiteral("student%1").arg(id);
    return u;
}

const QString kTimeout =
    QStringLiteral("Произошла ошибка при выполнении операции: отсутствует подключение к интернету или сервер недоступен");
const QString kNoToken = QStringLiteral("Нет сохраненного токена сессии");

} // namespace

// Only a login may end in AuthError. A logout or a check that fails or breaks ends in
// Unauthenticated with an empty message, so the repository's error text is dropped there.
void TstAuthBloc::eachEventGoesThroughLoading_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("answer"); // "ok", "fail" or "break"
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");

    const QString loading = QStringLiteral("AuthLoading()");
    QTest::newRow("login ok") << "login"
                              << "ok" << QStringList{loading, "Authenticated(userId: 5, isNewLogin: true)"} << "";
    QTest::newRow("login refused connection")
        << "login"
        << "fail" << QStringList{loading, "AuthError(message: " + kTimeout + ")"} << kTimeout;
    // A broken call brings no Failure and so no text of its own, which is why the holder's
    // constant is expected here and the repository's message in the row above.
    QTest::newRow("login broke") << "login"
                                 << "break"
                                 << QStringList{loading, "AuthError(message: " + AuthBloc::kUnexpectedFailure + ")"}
                                 << AuthBloc::kUnexpectedFailure;
    QTest::newRow("logout ok") << "logout"
                               << "ok" << QStringList{loading, "Unauthenticated()"} << "";
    QTest::newRow("logout request failed") << "logout"
                                           << "fail" << QStringList{loading, "Unauthenticated()"} << "";
    QTest::newRow("logout broke") << "logout"
                                  << "break" << QStringList{loading, "Unauthenticated()"} << "";
    QTest::newRow("check ok") << "check"
                              << "ok" << QStringList{loading, "Authenticated(userId: 5, isNewLogin: false)"} << "";
    QTest::newRow("check without token") << "check"
                                         << "fail" << QStringList{loading, "Unauthenticated()"} << "";
    QTest::newRow("check broke") << "check"
                                 << "break" << QStringList{loading, "Unauthenticated()"} << "";
}

void TstAuthBloc::eachEventGoesThroughLoading() {
    QFETCH(QString, event);
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    const User u = user(5);

    if (event == "login") {
        m_bloc->add(LoginRequested{QStringLiteral("student5"), QStringLiteral("секрет")});
        // Checked without settle(): add() must reach the repository before it returns, and the
        // loginCalls.back() below depends on that.
        QCOMPARE(m_repo->logins.size(), std::size_t(1));
        QCOMPARE(m_repo->logins[0].password, QStringLiteral("секрет"));
        QVERIFY(m_bloc->loading());
        auto &call = *m_repo->loginCalls.back();
        // The second field of AuthResult is empty here while signIn() fills it, and both must lead
        // to Authenticated.
        if (answer == "ok")
            call.answerWith(Right(AuthResult{QStringLiteral("a"), std::nullopt, u}));
        else if (answer == "fail")
            call.answerWith(Left(TimeoutFailure(kTimeout)));
        else
            call.breakDown();
    } else if (event == "logout") {
        m_bloc->add(LogoutRequested{});
        // back() needs a call to be there already, so the logout too must have started inside
        // add().
        auto &call = *m_repo->logoutCalls.back();
        if (answer == "ok")
            call.answerWith(Right(unit));
        else if (answer == "fail")
            call.answerWith(Left(ServerFailure(QStringLiteral("Ошибка сервера"))));
        else
            call.breakDown();
    } else {
        m_bloc->add(CheckSessionRequested{});
        auto &call = *m_repo->checkCalls.back();
        if (answer == "ok")
            call.answerWith(Right(u));
        else if (answer == "fail")
            call.answerWith(Left(AuthFailure(kNoToken)));
        else
            call.breakDown();
    }
    settle();
    // The whole list is compared, so a repeated or extra state fails the row as surely as a wrong
    // one.
    QCOMPARE(m_states, expected);
    QCOMPARE(m_bloc->errorMessage(), message);
    QVERIFY(!m_bloc->loading());
}

void TstAuthBloc::sessionExpiryEndsAnyState_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("initial") << "initial";
    QTest::newRow("new login") << "login";
    QTest::newRow("restored session") << "check";
    QTest::newRow("failed login") << "error";
}

// The "initial" row takes neither branch, so the expiry meets a holder that has handled no event.
void TstAuthBloc::sessionExpiryEndsAnyState() {
    QFETCH(QString, from);
    if (from == "login" || from == "check") {
        signIn(user(3), from == "login");
    } else if (from == "error") {
        // A 401 in answer to a login is an ordinary failed login: its text reaches errorMessage.
        m_repo->presetLogins.emplace_back(Left(ServerFailure(QStringLiteral("Неверный логин или пароль"), 401)));
        m_bloc->add(LoginRequested{QStringLiteral("x"), QStringLiteral("y")});
        settle();
        QCOMPARE(m_bloc->errorMessage(), QStringLiteral("Неверный логин или пароль"));
        // Drops the states of the failed login, so the comparison below sees only what the expiry
        // caused.
        m_states.clear();
    }
    m_repo->expiries.add(unit);
    settle();
    QCOMPARE(m_states, QStringList{"Unauthenticated()"});
    // A second expiry changes nothing: the state is already the same.
    m_repo->expiries.add(unit);
    settle();
    QCOMPARE(m_states.size(), 1);
}

// One holder goes through initial, loading, signed in and signed out, so the order of the blocks
// matters.
void TstAuthBloc::profileUpdatesOnlyReplaceASignedInUser() {
    // Before anyone signed in, and while a check runs, a profile is not a reason to sign in.
    m_repo->users.add(user(9));
    settle();
    QVERIFY(m_states.isEmpty());
    m_bloc->add(CheckSessionRequested{});
    // Sent while the check is still unanswered. The first name differs from the one in the later
    // answer, so the comparison with user(9) proves that the user came from the check and not from
    // this profile.
    m_repo->users.add(user(9, QStringLiteral("Пётр")));
    settle();
    QCOMPARE(m_states, QStringList{"AuthLoading()"});
    m_repo->checkCalls.back()->answerWith(Right(user(9)));
    settle();
    QCOMPARE(m_bloc->user(), user(9));

    // Signed in after a login: a new profile replaces the user and keeps isNewLogin.
    signIn(user(9), true);
    const User renamed = user(9, QStringLiteral("Пётр"), QStringLiteral("Сидоров"));
    m_repo->users.add(renamed);
    settle();
    QCOMPARE(m_bloc->user(), renamed);
    // std::get throws if the state is not Authenticated. The flag must still be true, because a
    // profile update is not a new sign-in or a restored session.
    QVERIFY(std::get<Authenticated>(m_bloc->state()).isNewLogin);
    // signIn() emptied the list, so the one entry is the replacement of the user.
    QCOMPARE(m_states.size(), 1);

    // The same profile again, or none, emits nothing.
    m_repo->users.add(renamed);
    m_repo->users.add(std::nullopt);
    settle();
    QCOMPARE(m_states.size(), 1);
    // An empty profile does not sign the user out: the renamed user stays.
    QCOMPARE(m_bloc->user(), renamed);

    // After sign-out the profile stream no longer moves the state.
    m_repo->presetLogouts.emplace_back(Right(unit));
    m_bloc->add(LogoutRequested{});
    settle();
    m_repo->users.add(user(9, QStringLiteral("Анна")));
    settle();
    QCOMPARE(m_bloc->stateName(), QStringLiteral("Unauthenticated"));
}

void TstAuthBloc::overlappingEventsEndWithTheLastAnswer_data() {
    QTest::addColumn<bool>("loginAnswersLast");
    QTest::newRow("login answers last") << true;
    QTest::newRow("check answers last") << false;
}

// The order of the answers decides, not the order of the events. If the check answers last, its
// missing token turns Authenticated into Unauthenticated; if the login answers last, the user ends
// up signed in.
void TstAuthBloc::overlappingEventsEndWithTheLastAnswer() {
    QFETCH(bool, loginAnswersLast);
    m_bloc->add(CheckSessionRequested{});
    m_bloc->add(LoginRequested{QStringLiteral("student7"), QStringLiteral("pw")});
    // Both run at once: the login did not wait for the check.
    QCOMPARE(m_repo->checkCalls.size(), std::size_t(1));
    QCOMPARE(m_repo->loginCalls.size(), std::size_t(1));

    // The lambdas look up the pending call when they run, so they can be defined once and called
    // in either order.
    auto answerCheck = [&] { m_repo->checkCalls.back()->answerWith(Left(AuthFailure(kNoToken))); };
    auto answerLogin = [&] { m_repo->loginCalls.back()->answerWith(Right(AuthResult{QStringLiteral("a"), {}, user(7)})); };
    if (loginAnswersLast) {
        answerCheck();
        // Lets the first answer take full effect before the second is given, otherwise the order
        // would not be certain.
        settle();
        answerLogin();
    } else {
        answerLogin();
        settle();
        answerCheck();
    }
    settle();
    QCOMPARE(m_bloc->stateName(), loginAnswersLast ? QStringLiteral("Authenticated") : QStringLiteral("Unauthenticated"));
}

// The guard belongs to login(), not to the event: the overlap test adds LoginRequested during a
// check and it does go out, whereas login() does nothing while the state is loading.
void TstAuthBloc::aSecondSignInIsIgnoredWhileOneRuns() {
    m_bloc->login(QStringLiteral("student1"), QStringLiteral("pw"));
    m_bloc->login(QStringLiteral("student1"), QStringLiteral("pw")); // Enter pressed again
    // checkSession() is not held back by the running login, and its call is answered below.
    m_bloc->checkSession();
    m_bloc->login(QStringLiteral("student1"), QStringLiteral("pw")); // still loading: the check runs
    QCOMPARE(m_repo->logins.size(), std::size_t(1));

    m_repo->loginCalls.back()->answerWith(Left(ServerFailure(QStringLiteral("Неверный логин или пароль"), 401)));
    m_repo->checkCalls.back()->answerWith(Left(AuthFailure(kNoToken)));
    settle();
    QVERIFY(!m_bloc->loading());
    // Once nothing runs, the next attempt goes out.
    m_bloc->login(QStringLiteral("student1"), QStringLiteral("pw2"));
    // The ignored attempts were dropped, not queued: the second login to arrive is the one with
    // "pw2". It stays unanswered here and is released in cleanup().
    QCOMPARE(m_repo->logins.size(), std::size_t(2));
    QCOMPARE(m_repo->logins[1].password, QStringLiteral("pw2"));
}

void TstAuthBloc::closingEndsBothSubscriptions() {
    signIn(user(4), true);
    settle();
    // Shows that both subscriptions exist first, so that their absence after close() means
    // something.
    QVERIFY(m_repo->users.hasListeners());
    QVERIFY(m_repo->expiries.hasListeners());
    m_bloc->close();
    // No settle() after close(): the subscriptions must be gone by the time it returns.
    QVERIFY(!m_repo->users.hasListeners());
    QVERIFY(!m_repo->expiries.hasListeners());
    m_repo->expiries.add(unit);
    m_repo->users.add(user(4, QStringLiteral("Пётр")));
    settle();
    // Closing keeps the last state, so the user can still be read and is the one from before the
    // close.
    QCOMPARE(m_bloc->user(), user(4));
    QVERIFY(m_states.isEmpty());
}

// The display name is first plus last name only when both have visible text. Otherwise it is the
// name field, and if that is empty too, the username: with three empty strings, user 2 is shown as
// "student2".
void TstAuthBloc::viewsReadTheStateThroughProperties_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("displayName");
    QTest::newRow("both names") << "Иван"
                                << "Петров"
                                << "Петров И. С."
                                << "Иван Петров";
    QTest::newRow("first name only") << "Иван"
                                     << ""
                                     << "Петров И. С."
                                     << "Петров И. С.";
    QTest::newRow("blank names") << " "
                                 << " "
                                 << "Петров И. С."
                                 << "Петров И. С.";
    QTest::newRow("no name at all") << ""
                                    << ""
                                    << ""
                                    << "student2";
}

void TstAuthBloc::viewsReadTheStateThroughProperties() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, name);
    QFETCH(QString, displayName);
    QCOMPARE(m_bloc->stateName(), QStringLiteral("AuthInitial"));
    // QObject::property() gives an invalid value for an unknown name, which also reads as empty or
    // false. The same names are therefore read again after the sign-in, when they must hold real
    // values.
    QCOMPARE(m_bloc->property("userName").toString(), QString());
    QCOMPARE(m_bloc->property("authenticated").toBool(), false);

    User u = user(2, first, last);
    u.name = name;
    QSignalSpy changed(m_bloc.get(), &StateHolderBase::stateChanged);
    m_bloc->login(u.username, QStringLiteral("pw"));
    QCOMPARE(m_bloc->property("loading").toBool(), true);
    QCOMPARE(m_bloc->property("stateName").toString(), QStringLiteral("AuthLoading"));
    m_repo->loginCalls.back()->answerWith(Right(AuthResult{QStringLiteral("a"), {}, u}));
    settle();
    // Two signals, one for AuthLoading and one for Authenticated.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(m_bloc->property("loading").toBool(), false);
    QCOMPARE(m_bloc->property("authenticated").toBool(), true);
    QCOMPARE(m_bloc->property("errorMessage").toString(), QString());
    QCOMPARE(m_bloc->property("userName").toString(), QStringLiteral("student2"));
    QCOMPARE(m_bloc->property("userDisplayName").toString(), displayName);
}

// An observer collects the text forms that events and transitions expose, and the password must be
// in none of them.
void TstAuthBloc::thePasswordNeverLeavesTheEvent() {
    struct Texts : StateHolderObserver {
        QStringList seen;
        void onEvent(const StateHolderBase &, const EventRecord &e) override { seen << e.typeName + ' ' + e.textForm; }
        void onTransition(const StateHolderBase &, const TransitionRecord &t) override {
            // Both state texts are kept along with the event's, so a password copied into a state
            // would be found too.
            seen << t.currentText + ' ' + t.event.textForm + ' ' + t.nextText;
        }
    };
    // Must be installed before makeBloc(), which replaces the holder that init() built without it.
    auto observer = std::make_shared<Texts>();
    StateHolderBase::installObserver(observer);
    makeBloc(); // holders keep the observer they were built with
    // Removed before the first check, so a failure below cannot leave the observer in place for
    // later tests.
    StateHolderBase::installObserver(nullptr);

    const QString password = QStringLiteral("Пароль-7f3a91");
    m_repo->presetLogins.emplace_back(Left(ServerFailure(QStringLiteral("Неверный логин или пароль"), 401)));
    m_bloc->login(QStringLiteral("student1"), password);
    settle();
    QVERIFY(!observer->seen.isEmpty());
    // The event is recorded before any transition, and its text shows the user name alone.
    QCOMPARE(observer->seen.first(), QStringLiteral("LoginRequested LoginRequested(userName: student1)"));
    QVERIFY(!observer->seen.join('\n').contains(password));
}

// Runs on a QCoreApplication without a GUI, which still provides the event loop that settle()
// needs.
QTEST_GUILESS_MAIN(TstAuthBloc)
#include "tst_auth_bloc.moc"
