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

    pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir dir;
    int n = 0;
    std::unique_ptr<StandinServer> server;
    std::shared_ptr<SettingsPreferencesStore> prefs;
    std::shared_ptr<SubgroupRegistryService> service;
    std::vector<QString> seen;
};

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
constexpr qint64 kNow = 1'800'000'000'000;
} // namespace

void TstSubgroupRegistryCubit::serve(std::chrono::milliseconds delay) {
    server->clearScripts();
    server->script("GET", "/api/schedule/faculties",
                   ScriptedAnswer::json(200, {{"faculties", Json::array({Json{{"id", 1}, {"name", "ФИТ"}}})}}).after(delay),
                   -1);
    server->script("GET", "/api/schedule/groups",
                   ScriptedAnswer::json(200, {{"groups", Json::array({Json{{"id", 1}, {"name", "ИС-21_1"}},
                                                                      Json{{"id", 2}, {"name", "ИС-21_2"}}})}}),
                   -1);
}

std::shared_ptr<SubgroupRegistryCubit> TstSubgroupRegistryCubit::makeCubit() {
    auto cubit = std::make_shared<SubgroupRegistryCubit>(service);
    seen.clear();
    seen.push_back(cubit->stateName());
    connect(cubit.get(), &StateHolderBase::stateChanged, this,
            [this, raw = cubit.get()] { seen.push_back(raw->stateName()); });
    return cubit;
}

QStringList TstSubgroupRegistryCubit::stateNames() const { return QStringList(seen.begin(), seen.end()); }

void TstSubgroupRegistryCubit::initTestCase() {
    QVERIFY(certs.isValid());
    QVERIFY(dir.isValid());
}

void TstSubgroupRegistryCubit::init() {
    server = pylo::test::startStandin(certs);
    prefs = std::make_shared<SettingsPreferencesStore>(dir.filePath(QStringLiteral("prefs%1.json").arg(++n)));
    auto storage = std::make_shared<repo_test::CountingStorage>(dir.filePath(QStringLiteral("db%1").arg(n)));
    auto repo = std::make_shared<ScheduleRepositoryImpl>(
        std::make_shared<ScheduleApiServiceImpl>(repo_test::makeClient(certs, server->baseUrl())), storage);
    service = std::make_shared<SubgroupRegistryService>(repo, prefs, [] { return kNow; });
}

void TstSubgroupRegistryCubit::cleanup() {
    service.reset();
    prefs.reset();
    server.reset();
}

void TstSubgroupRegistryCubit::loadsOnceAndKeepsItsSnapshot() {
    serve();
    auto cubit = makeCubit();
    await(cubit->load());
    QCOMPARE(stateNames(), (QStringList{"SubgroupRegistryInitial", "SubgroupRegistryLoading", "SubgroupRegistryLoaded"}));
    QVERIFY(cubit->property("loaded").toBool());
    QCOMPARE(cubit->baseNameOf(T("ИС-21_2")), T("ИС-21"));
    QCOMPARE(cubit->baseNameOf(T("ИС-22")), QString());

    // Signing out and in again asks nobody and keeps the snapshot.
    server->clearReceived();
    await(cubit->load());
    QCOMPARE(server->received().size(), 0);
    QCOMPARE(seen.size(), std::size_t(3));
}

void TstSubgroupRegistryCubit::aSecondLoadWhileLoadingDoesNothing() {
    serve(300ms);
    auto cubit = makeCubit();
    auto first = cubit->load();
    cubit->requestLoad();
    QCOMPARE(cubit->stateName(), QStringLiteral("SubgroupRegistryLoading"));
    await(std::move(first));
    QCOMPARE(stateNames(), (QStringList{"SubgroupRegistryInitial", "SubgroupRegistryLoading", "SubgroupRegistryLoaded"}));
    QCOMPARE(server->count("GET", "/api/schedule/faculties"), 1);
}

void TstSubgroupRegistryCubit::afterAnErrorTheNextLoadTriesAgain() {
    server->script("GET", "/api/schedule/faculties", ScriptedAnswer::json(500, {{"error", "Сбой"}}), -1);
    auto cubit = makeCubit();
    await(cubit->load());
    QCOMPARE(cubit->stateName(), QStringLiteral("SubgroupRegistryError"));

    serve();
    await(cubit->load());
    QCOMPARE(stateNames(), (QStringList{"SubgroupRegistryInitial", "SubgroupRegistryLoading", "SubgroupRegistryError",
                                        "SubgroupRegistryLoading", "SubgroupRegistryLoaded"}));
}

void TstSubgroupRegistryCubit::closedWhileWaitingEmitsNothing() {
    serve(200ms);
    auto cubit = makeCubit();
    QPointer<SubgroupRegistryCubit> watch(cubit.get());
    auto pending = cubit->load();
    cubit->close();
    cubit.reset(); // the running load keeps it alive
    QVERIFY(watch);
    await(std::move(pending));
    QCOMPARE(stateNames(), (QStringList{"SubgroupRegistryInitial", "SubgroupRegistryLoading"}));
    QVERIFY(service->isLoaded()); // the service finished its own work all the same
    QVERIFY(!watch);
}

QTEST_GUILESS_MAIN(TstSubgroupRegistryCubit)
#include "tst_subgroup_registry_cubit.moc"
