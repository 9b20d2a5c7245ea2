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

class TstAuthBloc : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAuthRepository> repo;
    std::shared_ptr<AuthBloc> bloc;
    QStringList states; // every state the views were told about, as text

    void makeBloc() {
        repo = std::make_shared<FakeAuthRepository>();
        bloc = std::make_shared<AuthBloc>(LoginUseCase(repo), LogoutUseCase(repo), CheckSessionUseCase(repo), repo);
        states.clear();
        connect(bloc.get(), &StateHolderBase::stateChanged, this, [this] { states << bloc->stateText(); });
    }
    void settle() { pylo::test::drainEvents(10); }
    // Signs in and lets the answer arrive; the recorded states start afresh.
    void signIn(const User &u, bool viaLogin) {
        if (viaLogin) {
            repo->presetLogins.push_back(Right(AuthResult{QStringLiteral("a"), QStringLiteral("r"), u}));
            bloc->add(LoginRequested{u.username, QStringLiteral("pw")});
        } else {
            repo->presetChecks.push_back(Right(u));
            bloc->add(CheckSessionRequested{});
        }
        settle();
        QVERIFY(bloc->authenticated());
        states.clear();
    }

private slots:
    void init() { makeBloc(); }
    void cleanup() {
        if (bloc)
            bloc->close();
        if (repo)
            QVERIFY(repo->answerUnanswered());
        settle();
        bloc.reset();
        repo.reset();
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
        bloc->add(LoginRequested{QStringLiteral("student5"), QStringLiteral("секрет")});
        QCOMPARE(repo->logins.size(), std::size_t(1));
        QCOMPARE(repo->logins[0].password, QStringLiteral("секрет"));
        QVERIFY(bloc->loading());
        auto &call = *repo->loginCalls.back();
        if (answer == "ok")
            call.answerWith(Right(AuthResult{QStringLiteral("a"), std::nullopt, u}));
        else if (answer == "fail")
            call.answerWith(Left(TimeoutFailure(kTimeout)));
        else
            call.breakDown();
    } else if (event == "logout") {
        bloc->add(LogoutRequested{});
        auto &call = *repo->logoutCalls.back();
        if (answer == "ok")
            call.answerWith(Right(unit));
        else if (answer == "fail")
            call.answerWith(Left(ServerFailure(QStringLiteral("Ошибка сервера"))));
        else
            call.breakDown();
    } else {
        bloc->add(CheckSessionRequested{});
        auto &call = *repo->checkCalls.back();
        if (answer == "ok")
            call.answerWith(Right(u));
        else if (answer == "fail")
            call.answerWith(Left(AuthFailure(kNoToken)));
        else
            call.breakDown();
    }
    settle();
    QCOMPARE(states, expected);
    QCOMPARE(bloc->errorMessage(), message);
    QVERIFY(!bloc->loading());
}

void TstAuthBloc::sessionExpiryEndsAnyState_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("initial") << "initial";
    QTest::newRow("new login") << "login";
    QTest::newRow("restored session") << "check";
    QTest::newRow("failed login") << "error";
}

void TstAuthBloc::sessionExpiryEndsAnyState() {
    QFETCH(QString, from);
    if (from == "login" || from == "check") {
        signIn(user(3), from == "login");
    } else if (from == "error") {
        repo->presetLogins.push_back(Left(ServerFailure(QStringLiteral("Неверный логин или пароль"), 401)));
        bloc->add(LoginRequested{QStringLiteral("x"), QStringLiteral("y")});
        settle();
        QCOMPARE(bloc->errorMessage(), QStringLiteral("Неверный логин или пароль"));
        states.clear();
    }
    repo->expiries.add(unit);
    settle();
    QCOMPARE(states, QStringList{"Unauthenticated()"});
    // A second expiry changes nothing: the state is already the same.
    repo->expiries.add(unit);
    settle();
    QCOMPARE(states.size(), 1);
}

void TstAuthBloc::profileUpdatesOnlyReplaceASignedInUser() {
    // Before anyone signed in, and while a check runs, a profile is not a reason to sign in.
    repo->users.add(user(9));
    settle();
    QVERIFY(states.isEmpty());
    bloc->add(CheckSessionRequested{});
    repo->users.add(user(9, QStringLiteral("Пётр")));
    settle();
    QCOMPARE(states, QStringList{"AuthLoading()"});
    repo->checkCalls.back()->answerWith(Right(user(9)));
    settle();
    QCOMPARE(bloc->user(), user(9));

    // Signed in after a login: a new profile replaces the user and keeps isNewLogin.
    signIn(user(9), true);
    const User renamed = user(9, QStringLiteral("Пётр"), QStringLiteral("Сидоров"));
    repo->users.add(renamed);
    settle();
    QCOMPARE(bloc->user(), renamed);
    QVERIFY(std::get<Authenticated>(bloc->state()).isNewLogin);
    QCOMPARE(states.size(), 1);

    // The same profile again, or none, emits nothing.
    repo->users.add(renamed);
    repo->users.add(std::nullopt);
    settle();
    QCOMPARE(states.size(), 1);
    QCOMPARE(bloc->user(), renamed);

    // After sign-out the profile stream no longer moves the state.
    repo->presetLogouts.push_back(Right(unit));
    bloc->add(LogoutRequested{});
    settle();
    repo->users.add(user(9, QStringLiteral("Анна")));
    settle();
    QCOMPARE(bloc->stateName(), QStringLiteral("Unauthenticated"));
}

void TstAuthBloc::overlappingEventsEndWithTheLastAnswer_data() {
    QTest::addColumn<bool>("loginAnswersLast");
    QTest::newRow("login answers last") << true;
    QTest::newRow("check answers last") << false;
}

void TstAuthBloc::overlappingEventsEndWithTheLastAnswer() {
    QFETCH(bool, loginAnswersLast);
    bloc->add(CheckSessionRequested{});
    bloc->add(LoginRequested{QStringLiteral("student7"), QStringLiteral("pw")});
    // Both run at once: the login did not wait for the check.
    QCOMPARE(repo->checkCalls.size(), std::size_t(1));
    QCOMPARE(repo->loginCalls.size(), std::size_t(1));

    auto answerCheck = [&] { repo->checkCalls.back()->answerWith(Left(AuthFailure(kNoToken))); };
    auto answerLogin = [&] { repo->loginCalls.back()->answerWith(Right(AuthResult{QStringLiteral("a"), {}, user(7)})); };
    if (loginAnswersLast) {
        answerCheck();
        settle();
        answerLogin();
    } else {
        answerLogin();
        settle();
        answerCheck();
    }
    settle();
    QCOMPARE(bloc->stateName(), loginAnswersLast ? QStringLiteral("Authenticated") : QStringLiteral("Unauthenticated"));
}

void TstAuthBloc::aSecondSignInIsIgnoredWhileOneRuns() {
    bloc->login(QStringLiteral("student1"), QStringLiteral("pw"));
    bloc->login(QStringLiteral("student1"), QStringLiteral("pw")); // Enter pressed again
    bloc->checkSession();
    bloc->login(QStringLiteral("student1"), QStringLiteral("pw")); // still loading: the check runs
    QCOMPARE(repo->logins.size(), std::size_t(1));

    repo->loginCalls.back()->answerWith(Left(ServerFailure(QStringLiteral("Неверный логин или пароль"), 401)));
    repo->checkCalls.back()->answerWith(Left(AuthFailure(kNoToken)));
    settle();
    QVERIFY(!bloc->loading());
    // Once nothing runs, the next attempt goes out.
    bloc->login(QStringLiteral("student1"), QStringLiteral("pw2"));
    QCOMPARE(repo->logins.size(), std::size_t(2));
    QCOMPARE(repo->logins[1].password, QStringLiteral("pw2"));
}

void TstAuthBloc::closingEndsBothSubscriptions() {
    signIn(user(4), true);
    settle();
    QVERIFY(repo->users.hasListeners());
    QVERIFY(repo->expiries.hasListeners());
    bloc->close();
    QVERIFY(!repo->users.hasListeners());
    QVERIFY(!repo->expiries.hasListeners());
    repo->expiries.add(unit);
    repo->users.add(user(4, QStringLiteral("Пётр")));
    settle();
    QCOMPARE(bloc->user(), user(4));
    QVERIFY(states.isEmpty());
}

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
    QCOMPARE(bloc->stateName(), QStringLiteral("AuthInitial"));
    QCOMPARE(bloc->property("userName").toString(), QString());
    QCOMPARE(bloc->property("authenticated").toBool(), false);

    User u = user(2, first, last);
    u.name = name;
    QSignalSpy changed(bloc.get(), &StateHolderBase::stateChanged);
    bloc->login(u.username, QStringLiteral("pw"));
    QCOMPARE(bloc->property("loading").toBool(), true);
    QCOMPARE(bloc->property("stateName").toString(), QStringLiteral("AuthLoading"));
    repo->loginCalls.back()->answerWith(Right(AuthResult{QStringLiteral("a"), {}, u}));
    settle();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(bloc->property("loading").toBool(), false);
    QCOMPARE(bloc->property("authenticated").toBool(), true);
    QCOMPARE(bloc->property("errorMessage").toString(), QString());
    QCOMPARE(bloc->property("userName").toString(), QStringLiteral("student2"));
    QCOMPARE(bloc->property("userDisplayName").toString(), displayName);
}

void TstAuthBloc::thePasswordNeverLeavesTheEvent() {
    struct Texts : StateHolderObserver {
        QStringList seen;
        void onEvent(const StateHolderBase &, const EventRecord &e) override { seen << e.typeName + ' ' + e.textForm; }
        void onTransition(const StateHolderBase &, const TransitionRecord &t) override {
            seen << t.currentText + ' ' + t.event.textForm + ' ' + t.nextText;
        }
    };
    auto observer = std::make_shared<Texts>();
    StateHolderBase::installObserver(observer);
    makeBloc(); // holders keep the observer they were built with
    StateHolderBase::installObserver(nullptr);

    const QString password = QStringLiteral("Пароль-7f3a91");
    repo->presetLogins.push_back(Left(ServerFailure(QStringLiteral("Неверный логин или пароль"), 401)));
    bloc->login(QStringLiteral("student1"), password);
    settle();
    QVERIFY(!observer->seen.isEmpty());
    QCOMPARE(observer->seen.first(), QStringLiteral("LoginRequested LoginRequested(userName: student1)"));
    QVERIFY(!observer->seen.join('\n').contains(password));
}

QTEST_GUILESS_MAIN(TstAuthBloc)
#include "tst_auth_bloc.moc"
