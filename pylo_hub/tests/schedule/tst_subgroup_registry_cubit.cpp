// The state holder over the subgroup registry, with the real service, the real schedule
// repository over HTTPS and a real preferences file.
#include <QtTest>

#include <QTemporaryDir>

#include "data/datasources/remote/schedule_api_service.h"
#include "data/repositories/schedule_repository_impl.h"
#include "presentation/schedule/bloc/subgroup_registry_cubit.h"
#include "repo_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using namespace std::chrono_literals;
using pylo::test::await;
using pylo::test::spinUntil;

class TstSubgroupRegistryCubit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadsOnceAndKeepsItsSnapshot();
    void aSecondLoadWhileLoadingDoesNothing();
    void afterAnErrorTheNextLoadTriesAgain();
    void closedWhileWaitingEmitsNothing();

private:
    void serve(std::chrono::milliseconds delay = 0ms);
    std::shared_ptr<SubgroupRegistryCubit> makeCubit();
    QStringList stateNames() const;

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir m_dir;
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<SettingsPreferencesStore> m_prefs;
    // Shared with the cubit, so a test can still ask the service for its result after the cubit is
    // gone.
    std::shared_ptr<SubgroupRegistryService> m_service;
    std::vector<QString> m_seen;
};

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
constexpr qint64 kNow = 1'800'000'000'000;
} // namespace

// The delay is put on the faculties answer alone, which is enough to hold a load in its Loading
// state. Clearing the scripts also removes an error answer set earlier by the test.
void TstSubgroupRegistryCubit::serve(std::chrono::milliseconds delay) {
    m_server->clearScripts();
    m_server->script(
        "GET", "/api/schedule/faculties",
        ScriptedAnswer::json(200, {{"faculties", Json::array({Json{{"id", 1}, {"name", "ФИТ"}}})}}).after(delay), -1);
    // Two members of ИС-21 are needed, since a base with one member would not enter the registry.
    m_server->script("GET", "/api/schedule/groups",
                     ScriptedAnswer::json(200, {{"groups", Json::array({Json{{"id", 1}, {"name", "ИС-21_1"}},
                                                                        Json{{"id", 2}, {"name", "ИС-21_2"}}})}}),
                     -1);
}

std::shared_ptr<SubgroupRegistryCubit> TstSubgroupRegistryCubit::makeCubit() {
    auto cubit = std::make_shared<SubgroupRegistryCubit>(m_service);
    m_seen.clear();
    // The initial state is recorded by hand because it was set before the connection below
    // existed.
    m_seen.push_back(cubit->stateName());
    // The lambda captures a raw pointer on purpose. A shared pointer held by the cubit's own
    // connection would keep the cubit alive, and closedWhileWaitingEmitsNothing could not see it
    // destroyed.
    connect(cubit.get(), &StateHolderBase::stateChanged, this,
            [this, raw = cubit.get()] { m_seen.push_back(raw->stateName()); });
    return cubit;
}

QStringList TstSubgroupRegistryCubit::stateNames() const { return QStringList(m_seen.begin(), m_seen.end()); }

void TstSubgroupRegistryCubit::initTestCase() {
    QVERIFY(m_certs.isValid());
    QVERIFY(m_dir.isValid());
}

void TstSubgroupRegistryCubit::init() {
    m_server = pylo::test::startStandin(m_certs);
    m_prefs = std::make_shared<SettingsPreferencesStore>(m_dir.filePath(QStringLiteral("prefs%1.json").arg(++m_n)));
    auto storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QStringLiteral("db%1").arg(m_n)));
    auto repo = std::make_shared<ScheduleRepositoryImpl>(
        std::make_shared<ScheduleApiServiceImpl>(repo_test::makeClient(m_certs, m_server->baseUrl())), storage);
    m_service = std::make_shared<SubgroupRegistryService>(repo, m_prefs, [] { return kNow; });
}

void TstSubgroupRegistryCubit::cleanup() {
    m_service.reset();
    m_prefs.reset();
    m_server.reset();
}

void TstSubgroupRegistryCubit::loadsOnceAndKeepsItsSnapshot() {
    serve();
    auto cubit = makeCubit();
    await(cubit->load());
    QCOMPARE(stateNames(), (QStringList{"SubgroupRegistryInitial", "SubgroupRegistryLoading", "SubgroupRegistryLoaded"}));
    QVERIFY(cubit->property("loaded").toBool());
    QCOMPARE(cubit->baseNameOf(T("ИС-21_2")), T("ИС-21"));
    // A name outside the registry gives an empty string; QCOMPARE treats null and empty QString
    // values as equal, so either passes.
    QCOMPARE(cubit->baseNameOf(T("ИС-22")), QString());

    // Signing out and in again asks nobody and keeps the snapshot.
    m_server->clearReceived();
    await(cubit->load());
    QCOMPARE(m_server->received().size(), 0);
    // Still the three states from the first load: a repeated load must not pass through Loading
    // again.
    QCOMPARE(m_seen.size(), std::size_t(3));
}

void TstSubgroupRegistryCubit::aSecondLoadWhileLoadingDoesNothing() {
    serve(300ms);
    auto cubit = makeCubit();
    auto first = cubit->load();
    // Sent while the first answer is held back for 300 ms, so it meets a load in progress. It must
    // add neither a state nor a second faculties request, which the count at the end confirms.
    cubit->requestLoad();
    QCOMPARE(cubit->stateName(), QStringLiteral("SubgroupRegistryLoading"));
    await(std::move(first));
    QCOMPARE(stateNames(), (QStringList{"SubgroupRegistryInitial", "SubgroupRegistryLoading", "SubgroupRegistryLoaded"}));
    QCOMPARE(m_server->count("GET", "/api/schedule/faculties"), 1);
}

void TstSubgroupRegistryCubit::afterAnErrorTheNextLoadTriesAgain() {
    // With the faculties request failing there is nothing to build from, so the load ends in the
    // error state.
    m_server->script("GET", "/api/schedule/faculties", ScriptedAnswer::json(500, {{"error", "Сбой"}}), -1);
    auto cubit = makeCubit();
    await(cubit->load());
    QCOMPARE(cubit->stateName(), QStringLiteral("SubgroupRegistryError"));

    // Replaces the failing answer; the same cubit and service must then recover without being
    // rebuilt.
    serve();
    await(cubit->load());
    QCOMPARE(stateNames(), (QStringList{"SubgroupRegistryInitial", "SubgroupRegistryLoading", "SubgroupRegistryError",
                                        "SubgroupRegistryLoading", "SubgroupRegistryLoaded"}));
}

void TstSubgroupRegistryCubit::closedWhileWaitingEmitsNothing() {
    serve(200ms);
    auto cubit = makeCubit();
    // A QPointer does not own the cubit and turns null when it is destroyed, so it shows the
    // lifetime without extending it.
    QPointer<SubgroupRegistryCubit> watch(cubit.get());
    auto pending = cubit->load();
    // Closed before the 200 ms answer arrives, so the Loaded state that would follow must be
    // missing from m_seen.
    cubit->close();
    cubit.reset(); // the running load keeps it alive
    QVERIFY(watch);
    await(std::move(pending));
    QCOMPARE(stateNames(), (QStringList{"SubgroupRegistryInitial", "SubgroupRegistryLoading"}));
    QVERIFY(m_service->isLoaded()); // the service finished its own work all the same
    // Once the load has ended, its hold on the cubit must be gone too; a reference left behind
    // would show here as a leak.
    QVERIFY(!watch);
}

QTEST_GUILESS_MAIN(TstSubgroupRegistryCubit)
#include "tst_subgroup_registry_cubit.moc"
