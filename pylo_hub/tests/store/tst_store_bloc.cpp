// The store's holder over the real store repository, which talks HTTPS to the stand-in: the
// open road, failures of either list, install and uninstall with the kept query, the optimistic
// switch and its revert, the failure message carried once, answers of superseded searches
// dropped, and late failures that touch only their own add-on. A thin wrapper around the real
// repository lets a test hold chosen calls back until it lets them through.
#include <QtTest>

#include <deque>

#include "auth_test_support.h"
#include "di/service_locator.h"
#include "presentation/store/bloc/store_bloc.h"
#include "store_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using auth_test::PendingCall;
using auth_test::RecordingAnalytics;
using pylo::test::spinUntil;

namespace {

// Decodes the Cyrillic literals as UTF-8, so they compare equal to the text the bloc takes from
// the server's JSON.
QString T(const char *s) { return QString::fromUtf8(s); }

// The real repository; while `hold` names an operation, each of its calls waits for the test.
class GatedStore final : public StoreRepository {
public:
    explicit GatedStore(std::shared_ptr<StoreRepository> real) : m_real(std::move(real)) {}
    // Looked up when a call is made, so clearing it lets later calls pass but does not free those
    // already in `held`.
    QSet<QString> hold;
    // Oldest first. Releasing one shifts the indices behind it: after release(0) the former index
    // 1 is index 0.
    std::deque<std::shared_ptr<PendingCall<Unit>>> held;
    // Written on entry, before any gate, so a call that is still held is already listed here.
    QStringList calls;
    // Calls made, and calls whose real answer has come back (never reset).
    int made = 0;
    // Shared with the running coroutines, which count on it without touching the GatedStore
    // itself.
    std::shared_ptr<int> answers = std::make_shared<int>(0);

    // A plain function rather than a coroutine: the call is counted and logged at once, and only
    // the returned task may wait.
    QCoro::Task<Result<QList<Addon>>> getStoreAddons(std::optional<QString> search) override {
        ++made;
        // No search is logged as "catalogue:-", which keeps it apart from an empty search text,
        // logged as "catalogue:".
        calls << QStringLiteral("catalogue:") + search.value_or(QStringLiteral("-"));
        return afterList(gate(QStringLiteral("catalogue")), m_real, search, false, answers);
    }
    QCoro::Task<Result<QList<Addon>>> getInstalledAddons() override {
        ++made;
        calls << QStringLiteral("installed");
        // The search argument goes unused here, as `installed` picks the other list.
        return afterList(gate(QStringLiteral("installed")), m_real, std::nullopt, true, answers);
    }
    QCoro::Task<Result<Unit>> installAddon(QString id) override {
        ++made;
        calls << QStringLiteral("install:") + id;
        // The number selects the action in afterAction: 0 installs, 1 uninstalls, anything else
        // toggles. `active` matters just for the toggle.
        return afterAction(gate(QStringLiteral("install")), m_real, id, 0, false, answers);
    }
    QCoro::Task<Result<Unit>> uninstallAddon(QString id) override {
        ++made;
        calls << QStringLiteral("uninstall:") + id;
        return afterAction(gate(QStringLiteral("uninstall")), m_real, id, 1, false, answers);
    }
    QCoro::Task<Result<Unit>> toggleAddon(QString id, bool active) override {
        ++made;
        calls << QStringLiteral("toggle:") + id;
        return afterAction(gate(QStringLiteral("toggle")), m_real, id, 2, active, answers);
    }

    // Lets the held call at `index` (0: the oldest still held) through.
    void release(std::size_t index = 0) {
        // An index past the end would be undefined behaviour in the deque, so the run aborts with
        // a message instead.
        if (index >= held.size())
            qFatal("no held call %zu", index);
        // The local copy keeps the call alive past the erase, and the entry is gone before the
        // answer, so code that resumes on it finds `held` up to date.
        auto call = held[index];
        held.erase(held.begin() + std::ptrdiff_t(index));
        // The value merely opens the gate. Whether the action succeeds is still decided by the
        // real repository, which is asked afterwards.
        call->answerWith(Right(unit));
    }
    void releaseAll() {
        // Checks the deque anew on each round, so a call that joins while another is being
        // released is let through as well.
        while (!held.empty())
            release();
    }

private:
    std::shared_ptr<PendingCall<Unit>> gate(const QString &operation) {
        // A null gate means the call does not wait.
        if (!hold.contains(operation))
            return nullptr;
        // Owned by both the deque and the waiting coroutine, so it outlives its removal from
        // `held`.
        auto call = std::make_shared<PendingCall<Unit>>();
        held.push_back(call);
        return call;
    }
    // Static, with its parameters taken by value: they are copied into the coroutine frame and
    // stay valid while it is suspended. A reference or a use of `this` could dangle there.
    static QCoro::Task<Result<QList<Addon>>> afterList(std::shared_ptr<PendingCall<Unit>> gate,
                                                       std::shared_ptr<StoreRepository> real, std::optional<QString> search,
                                                       bool installed, std::shared_ptr<int> answers) {
        // The wait comes before the real call, so a held request has not reached the server yet.
        // Tests rely on this to script the server's answer while the call is held.
        if (gate)
            co_await auth_test::waitFor(gate);
        // No co_await on a conditional expression: GCC 12 miscompiles its temporaries.
        Result<QList<Addon>> answer = Left(NetworkFailure(QString()));
        // Either branch overwrites the placeholder failure, so it never reaches the caller.
        if (installed)
            answer = co_await real->getInstalledAddons();
        else
            answer = co_await real->getStoreAddons(search);
        // Failures count as well as successes. `*answers == made` therefore means that no call is
        // outstanding.
        ++*answers;
        co_return answer;
    }
    static QCoro::Task<Result<Unit>> afterAction(std::shared_ptr<PendingCall<Unit>> gate,
                                                 std::shared_ptr<StoreRepository> real, QString id, int which, bool active,
                                                 std::shared_ptr<int> answers) {
        if (gate)
            co_await auth_test::waitFor(gate);
        // The initial success is replaced by the real answer in each of the three branches below.
        Result<Unit> answer = Right(unit);
        if (which == 0)
            answer = co_await real->installAddon(id);
        else if (which == 1)
            answer = co_await real->uninstallAddon(id);
        else
            answer = co_await real->toggleAddon(id, active);
        ++*answers;
        co_return answer;
    }
    std::shared_ptr<StoreRepository> m_real;
};

} // namespace

class TstStoreBloc : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // Created anew for each test, as are the repository and the bloc, so scripted answers and
    // routes do not leak into the next one.
    std::unique_ptr<store_test::Backend> m_b;
    std::shared_ptr<GatedStore> m_repo;
    std::shared_ptr<StoreBloc> m_bloc;
    // One object for the whole class, since it is registered once as a singleton. init() clears
    // its events between tests.
    std::shared_ptr<RecordingAnalytics> m_analytics = std::make_shared<RecordingAnalytics>();
    // A copy of the state at each stateChanged, in order. The initial state is missing, because
    // nothing is emitted for it after the connection is made.
    std::vector<StoreState> m_states;

    // Null in any other state. The pointer leads into the bloc's current state, so tests ask again
    // after each change instead of keeping it.
    const StoreLoaded *loaded() const { return std::get_if<StoreLoaded>(&m_bloc->state()); }
    static QStringList ids(const QList<Addon> &addons) {
        QStringList out;
        for (const Addon &a : addons)
            out << a.id;
        return out;
    }
    // Turns the recorded states into their type names, so that a test can compare a whole sequence
    // at once, such as StoreLoading, StoreLoaded.
    QStringList kinds() const {
        QStringList out;
        for (const StoreState &s : m_states)
            out << std::visit([](const auto &v) { return QString::fromLatin1(v.typeName.data(), v.typeName.size()); }, s);
        return out;
    }
    // load() returns before the lists have arrived, so this spins until they are there. The
    // default null query ends up as no search at all: the call is logged as "catalogue:-".
    bool openStore(const QString &query = QString()) {
        m_bloc->load(query);
        return spinUntil([this] { return loaded() != nullptr; });
    }
    // Counts by event name over the current test, since init() empties the list.
    int recorded(const char *name) const {
        return int(std::count_if(m_analytics->events.begin(), m_analytics->events.end(),
                                 [name](const auto &e) { return e.name == QLatin1String(name); }));
    }
    // The installed list of the stand-in, for this test only.
    void installedAre(const Json &addons) {
        // The handler runs when the request arrives, after this method has returned, so it
        // captures the list by value. Call it before openStore().
        m_b->server->route("GET", QStringLiteral("/api/addons/my"), [addons](const ReceivedRequest &) {
            return ScriptedAnswer::json(200, Json{{"addons", addons}});
        });
    }
    // Three outcomes: on, off, or nullopt when the lists are not loaded or the add-on is not
    // installed. Comparing with optional(false) thus tells "switched off" from "not there".
    std::optional<bool> activeOf(const QString &id) const {
        if (const StoreLoaded *s = loaded())
            for (const Addon &a : s->installedAddons)
                if (a.id == id)
                    return a.isActive;
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        // A failure here makes Qt Test skip all the test functions.
        QVERIFY(m_certs.isValid());
        getIt().registerSingleton<AnalyticsRepository>(m_analytics);
    }
    void cleanupTestCase() { getIt().reset(); }
    // Runs before each data row too, not just before each test function.
    void init() {
        m_analytics->events.clear();
        // Set back because the analytics object outlives the test that makes it fail.
        m_analytics->failing = false;
        m_b = std::make_unique<store_test::Backend>(m_certs);
        // Wraps the backend's store, so the backend has to exist first.
        m_repo = std::make_shared<GatedStore>(m_b->store);
        m_bloc = std::make_shared<StoreBloc>(m_repo);
        m_states.clear();
        connect(m_bloc.get(), &StateHolderBase::stateChanged, this, [this] { m_states.push_back(m_bloc->state()); });
    }
    void cleanup() {
        // Every call the test held comes back before the fakes go.
        m_repo->releaseAll();
        // Released calls still need the event loop to finish their real requests. `made` is read
        // afresh on each check, so reloads started by a released action are waited for too.
        QVERIFY(spinUntil([this] { return *m_repo->answers == m_repo->made; }));
        // Closed first and then taken down in the reverse order of init(), so nothing is destroyed
        // while something built on it is still in use.
        m_bloc->close();
        m_bloc.reset();
        m_repo.reset();
        m_b.reset();
    }

    void opensOnBothLists() {
        QCOMPARE(m_bloc->stateName(), QStringLiteral("StoreInitial"));
        QVERIFY(openStore());
        QCOMPARE(kinds(), (QStringList{"StoreLoading", "StoreLoaded"}));
        QCOMPARE(m_repo->calls, (QStringList{"catalogue:-", "installed"}));
        QCOMPARE(ids(loaded()->storeAddons), (QStringList{"5", "7", "9"}));
        QCOMPARE(ids(loaded()->installedAddons), (QStringList{"5"}));
        QCOMPARE(loaded()->query, std::nullopt);
        QCOMPARE(recorded("store_opened"), 1);
        // 3 is the size of the catalogue (5, 7 and 9); the installed add-on is not added on top.
        QCOMPARE(m_analytics->events.back().props, (Json{{"addon_count_available", 3}}));
        // The catalogue card of an installed add-on says so instead of offering the install.
        const QVariantList cards = m_bloc->storeCards();
        // The cards follow the catalogue's order, so cards[0] is add-on 5, which is installed, and
        // cards[1] is add-on 7, which is not.
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0].toMap()[QStringLiteral("installed")].toBool(), true);
        QCOMPARE(cards[1].toMap()[QStringLiteral("installed")].toBool(), false);
        QCOMPARE(cards[1].toMap()[QStringLiteral("downloadsText")].toString(), T("128 загрузок"));
        QCOMPARE(cards[1].toMap()[QStringLiteral("versionText")].toString(), T("v2.3"));
        QCOMPARE(m_bloc->viewKind(), StoreBloc::ViewKind::Loaded);
    }

    // The load must reach StoreLoaded with the same lists even though the analytics repository
    // reports failures.
    void aRecordingThatFailsChangesNothing() {
        m_analytics->failing = true;
        QVERIFY(openStore());
        QCOMPARE(ids(loaded()->storeAddons), (QStringList{"5", "7", "9"}));
    }

    // The third row settles which message wins when both lists fail.
    void aFailedListIsTheErrorView_data() {
        QTest::addColumn<bool>("catalogueFails");
        QTest::addColumn<bool>("installedFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("catalogue") << true << false << T("Каталог недоступен");
        QTest::newRow("installed") << false << true << T("Список недоступен");
        QTest::newRow("both: the catalogue's") << true << true << T("Каталог недоступен");
    }
    void aFailedListIsTheErrorView() {
        QFETCH(bool, catalogueFails);
        QFETCH(bool, installedFails);
        QFETCH(QString, message);
        if (catalogueFails)
            m_b->server->script("GET", "/api/addons", ScriptedAnswer::json(503, Json{{"error", "Каталог недоступен"}}));
        if (installedFails)
            m_b->server->script("GET", "/api/addons/my", ScriptedAnswer::json(503, Json{{"error", "Список недоступен"}}));
        m_bloc->load(QString());
        QVERIFY(spinUntil([this] { return m_bloc->viewKind() == StoreBloc::ViewKind::Error; }));
        QCOMPARE(m_bloc->errorMessage(), message);
        // Both lists are always asked for.
        QCOMPARE(m_repo->calls, (QStringList{"catalogue:-", "installed"}));
        // The event belongs to a successful load, so a failed one must leave no record.
        QCOMPARE(recorded("store_opened"), 0);
    }

    void offlineTheErrorViewNamesTheCatalogue() {
        m_b->net->online = false;
        m_bloc->load(QString());
        QVERIFY(spinUntil([this] { return m_bloc->viewKind() == StoreBloc::ViewKind::Error; }));
        QCOMPARE(m_bloc->errorMessage(), T("Нет подключения к интернету для загрузки магазина"));
        // The failure arises before any request is sent: the server has seen nothing.
        QCOMPARE(m_b->server->received().size(), 0);
    }

    // In StoreInitial the three actions do nothing: no repository call, no state change.
    void actionsWaitForLoadedLists() {
        m_bloc->install(QStringLiteral("7"));
        m_bloc->uninstall(QStringLiteral("5"));
        m_bloc->toggle(QStringLiteral("5"), false);
        QCOMPARE(m_bloc->stateName(), QStringLiteral("StoreInitial"));
        QVERIFY(m_repo->calls.isEmpty());
        QVERIFY(m_states.empty());
    }

    // Add-on 7 starts out not installed and 5 installed, so each action is applied to an add-on it
    // makes sense for.
    void installAndUninstallReloadWithTheKeptQuery_data() {
        QTest::addColumn<bool>("install");
        QTest::addColumn<QString>("id");
        QTest::newRow("install") << true << "7";
        QTest::newRow("uninstall") << false << "5";
    }
    void installAndUninstallReloadWithTheKeptQuery() {
        QFETCH(bool, install);
        QFETCH(QString, id);
        QVERIFY(openStore(T("пар")));
        // Drops the records of the opening load, so the checks below see just the action and its
        // reload.
        m_states.clear();
        m_repo->calls.clear();
        m_repo->hold = {install ? QStringLiteral("install") : QStringLiteral("uninstall")};
        install ? m_bloc->install(id) : m_bloc->uninstall(id);
        QVERIFY(spinUntil([this] { return m_repo->held.size() == 1; }));
        // Only this add-on's card shows the progress.
        QCOMPARE(loaded()->actionProgressAddonId, std::optional<QString>(id));
        for (const QVariant &card : m_bloc->storeCards())
            QCOMPARE(card.toMap()[QStringLiteral("inProgress")].toBool(), card.toMap()[QStringLiteral("id")] == id);
        m_b->server->clearReceived();
        m_repo->release();
        // The progress id goes away together with the reloaded lists, so its absence marks the end
        // of the whole chain.
        QVERIFY(spinUntil([this] { return loaded() && !loaded()->actionProgressAddonId; }));
        // The first StoreLoaded is the old lists with the progress id set, the second the reloaded
        // lists without it.
        QCOMPARE(kinds(), (QStringList{"StoreLoaded", "StoreLoaded"})); // no full-screen loading in between
        QCOMPARE(loaded()->query, std::optional<QString>(T("пар")));
        QCOMPARE(loaded()->errorMessage, std::nullopt);
        // The order is part of the check: the action comes first, then the catalogue with the kept
        // search, then the installed list.
        QCOMPARE(m_repo->calls, (QStringList{(install ? "install:" : "uninstall:") + id, T("catalogue:пар"), "installed"}));
        QCOMPARE(recorded(install ? "addon_install" : "addon_uninstall"), 1);
        // The reload records its own store_opened after the action's event, so that one is last.
        QCOMPARE(m_analytics->events.back().name, QStringLiteral("store_opened"));
    }

    void aFailedActionShowsItsMessageOnce() {
        QVERIFY(openStore());
        QSignalSpy failed(m_bloc.get(), &StoreBloc::actionFailed);
        m_b->server->script("POST", "/api/addons/install", ScriptedAnswer::json(403, Json{{"error", "Недостаточно прав"}}));
        m_bloc->install(QStringLiteral("7"));
        QVERIFY(spinUntil([this] { return loaded() && loaded()->errorMessage; }));
        QCOMPARE(*loaded()->errorMessage, T("Недостаточно прав"));
        QCOMPARE(loaded()->actionProgressAddonId, std::nullopt);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), T("Недостаточно прав"));
        QCOMPARE(recorded("addon_install"), 0);
        // The next change carries no message, so nothing is shown again.
        m_bloc->toggle(QStringLiteral("5"), false);
        // Waits for the accepted switch, so the checks below look at the state after the message
        // was replaced.
        QVERIFY(spinUntil([this] { return recorded("addon_toggle") == 1; }));
        QCOMPARE(loaded()->errorMessage, std::nullopt);
        QCOMPARE(failed.count(), 1);
    }

    void theSwitchShowsAtOnceAndComesBackOnFailure_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void theSwitchShowsAtOnceAndComesBackOnFailure() {
        QFETCH(bool, fails);
        QVERIFY(openStore());
        m_repo->calls.clear();
        QSignalSpy failed(m_bloc.get(), &StoreBloc::actionFailed);
        m_repo->hold = {QStringLiteral("toggle")};
        m_bloc->toggle(QStringLiteral("5"), false);
        // Checked straight after toggle() with no spinning: the new position must show before any
        // answer can arrive.
        QCOMPARE(activeOf(QStringLiteral("5")), std::optional<bool>(false));
        QCOMPARE(m_bloc->installedCards()[0].toMap()[QStringLiteral("isActive")].toBool(), false);
        // Still in time, because the held toggle sends its request only after release().
        if (fails)
            m_b->server->script("POST", "/api/addons/toggle", ScriptedAnswer::json(500, Json{{"error", "Не удалось"}}));
        QVERIFY(spinUntil([this] { return m_repo->held.size() == 1; }));
        m_repo->release();
        if (fails) {
            QVERIFY(spinUntil([this] { return loaded()->errorMessage.has_value(); }));
            // Add-on 5 was active at the start, so the revert brings back true.
            QCOMPARE(activeOf(QStringLiteral("5")), std::optional<bool>(true));
            QCOMPARE(failed.count(), 1);
            QCOMPARE(recorded("addon_toggle"), 0);
        } else {
            QVERIFY(spinUntil([this] { return recorded("addon_toggle") == 1; }));
            QCOMPARE(m_analytics->events.back().props, (Json{{"addon_id", "5"}, {"enabled", false}}));
            QCOMPARE(activeOf(QStringLiteral("5")), std::optional<bool>(false));
            QCOMPARE(failed.count(), 0);
        }
        // Nothing is reloaded after a switch.
        QCOMPARE(m_repo->calls, (QStringList{"toggle:5"}));
    }

    // Typing starts a load per letter; whichever order they answer in, the lists shown are
    // those of the text typed last.
    void answersOfSupersededSearchesAreDropped_data() {
        QTest::addColumn<bool>("newestAnswersFirst");
        QTest::newRow("newest first") << true;
        QTest::newRow("oldest first") << false;
    }
    void answersOfSupersededSearchesAreDropped() {
        QFETCH(bool, newestAnswersFirst);
        QVERIFY(openStore());
        m_states.clear();
        m_repo->hold = {QStringLiteral("catalogue")};
        m_bloc->load(T("т"));
        m_bloc->load(T("та"));
        // The held calls are in typing order: index 0 is the search "т", index 1 is "та".
        QVERIFY(spinUntil([this] { return m_repo->held.size() == 2; }));
        // Lists were already on show before these loads, so the view is Reloading although the
        // state's name is StoreLoading.
        QCOMPARE(m_bloc->viewKind(), StoreBloc::ViewKind::Reloading);
        m_repo->hold.clear();
        // The opening load has already been counted, so progress is measured from here.
        const int answered = *m_repo->answers;
        m_repo->release(newestAnswersFirst ? 1 : 0);
        // At least one, not exactly one: when "та" goes first, the bloc goes on to ask for the
        // installed list, and that answer may be counted before this check runs.
        QVERIFY(spinUntil([this, answered] { return *m_repo->answers >= answered + 1; }));
        if (!newestAnswersFirst) {
            // The older search's answer is dropped: nothing shown, not even its installed list asked for.
            QCOMPARE(kinds(), (QStringList{"StoreLoading"}));
            // The single "installed" comes from openStore(), as the call log is not cleared in
            // this test.
            QCOMPARE(m_repo->calls.count(QStringLiteral("installed")), 1);
        }
        // Whichever was released first, the one left over is now at index 0.
        m_repo->release(0);
        // With "та" answered first, loaded() can be true before the old answer arrives. Waiting
        // for all answers makes sure that the late one really had its chance to overwrite the
        // lists.
        QVERIFY(spinUntil([this] { return loaded() && *m_repo->answers == m_repo->made; }));
        QCOMPARE(loaded()->query, std::optional<QString>(T("та")));
        // Looks at each recorded state, not just the last, so a brief showing of the lists for "т"
        // would fail too.
        for (const StoreState &s : m_states)
            if (const auto *l = std::get_if<StoreLoaded>(&s))
                QCOMPARE(l->query, std::optional<QString>(T("та")));
        QCOMPARE(kinds(), (QStringList{"StoreLoading", "StoreLoaded"}));
    }

    // Two switches overlap; the first is refused after the second was accepted. Putting back
    // the state from before the first would show the second switch off again although the
    // server turned it on: only the refused add-on goes back.
    void aLateFailureTouchesOnlyItsOwnAddon() {
        // Both add-ons have to be installed for two switches to overlap; the default list holds
        // just add-on 5.
        installedAre(Json::array({Json{{"id", 5}, {"name", "Таймер"}, {"is_active", true}},
                                  Json{{"id", 7}, {"name", "Заметки к парам"}, {"is_active", false}}}));
        QVERIFY(openStore());
        m_repo->hold = {QStringLiteral("toggle")};
        m_bloc->toggle(QStringLiteral("5"), false);
        m_bloc->toggle(QStringLiteral("7"), true);
        QVERIFY(spinUntil([this] { return m_repo->held.size() == 2; }));
        QCOMPARE(activeOf(QStringLiteral("5")), std::optional<bool>(false));
        QCOMPARE(activeOf(QStringLiteral("7")), std::optional<bool>(true));
        // Index 1 is the later switch, of add-on 7, which the server accepts.
        m_repo->release(1);
        QVERIFY(spinUntil([this] { return recorded("addon_toggle") == 1; }));
        // Scripted after add-on 7 has been accepted, so the refusal meets the request for add-on
        // 5, which is still held.
        m_b->server->script("POST", "/api/addons/toggle", ScriptedAnswer::json(500, Json{{"error", "Не удалось"}}));
        m_repo->release(0);
        QVERIFY(spinUntil([this] { return loaded()->errorMessage.has_value(); }));
        QCOMPARE(activeOf(QStringLiteral("5")), std::optional<bool>(true));
        QCOMPARE(activeOf(QStringLiteral("7")), std::optional<bool>(true));
    }

    void answersAfterCloseAreNotApplied() {
        QVERIFY(openStore());
        m_repo->hold = {QStringLiteral("install")};
        m_bloc->install(QStringLiteral("7"));
        QVERIFY(spinUntil([this] { return m_repo->held.size() == 1; }));
        // Taken once the call is held, so the state that shows the install's progress is already
        // included.
        const std::size_t before = m_states.size();
        m_bloc->close();
        const int answered = *m_repo->answers;
        m_repo->release();
        // Exactly one more answer: a closed bloc must not start the reload that normally follows
        // an install.
        QVERIFY(spinUntil([this, answered] { return *m_repo->answers == answered + 1; }));
        QCOMPARE(m_states.size(), before);
        QCOMPARE(recorded("addon_install"), 0);
    }
};

// Provides an event loop for the network and the spinning without needing a display. The moc
// include below must follow the class, because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TstStoreBloc)
#include "tst_store_bloc.moc"
