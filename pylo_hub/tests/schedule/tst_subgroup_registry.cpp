// The subgroup registry: base names of subgroup names, the index of bases with two or more
// members, and the registry kept in the preferences store and built from the server's group
// lists (the real schedule repository over HTTPS) when missing, unreadable or older than a week.
#include <QtTest>

#include <QTemporaryDir>

#include "data/datasources/remote/schedule_api_service.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/services/subgroup_registry_service.h"
#include "repo_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::spinUntil;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
// Milliseconds, like kDay, so an age in days can be subtracted directly to get a stored time.
constexpr qint64 kNow = 1'800'000'000'000;
constexpr qint64 kDay = 86'400'000;
const QString kStoredRegistry =
    T(R"({"bases":{"ИС-21":["ИС-21_1","ИС-21_2"]},"groups":{"ИС-21_1":"ИС-21","ИС-21_2":"ИС-21"}})");
} // namespace

class TstSubgroupRegistry : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir m_dir;
    // Numbers the preferences file and the database path. init raises it before use, so stored
    // keys from one data row cannot reach the next.
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<SettingsPreferencesStore> m_prefs;
    std::unique_ptr<SubgroupRegistryService> m_service;
    // The group list of each faculty the stand-in offers; a faculty missing here answers 500.
    QMap<QString, QStringList> m_groupsOf;

    // Offers the named faculties and answers group requests from m_groupsOf. The map is read when
    // a request arrives, not here, so it must still hold the wanted lists while the service is
    // loading. Clearing the scripts first lets a test call this again with another faculty list.
    void serve(const QStringList &faculties) {
        Json list = Json::array();
        for (int i = 0; i < faculties.size(); ++i)
            list.push_back(Json{{"id", i + 1}, {"name", faculties[i].toStdString()}});
        m_server->clearScripts();
        m_server->script("GET", "/api/schedule/faculties", ScriptedAnswer::json(200, {{"faculties", list}}), -1);
        m_server->route("GET", "/api/schedule/groups", [this](const ReceivedRequest &r) {
            const QString faculty = r.queryValue(QStringLiteral("faculty")).value_or(QString());
            // Checked before the subscript below, because operator[] on a non-const QMap would
            // insert an empty list and turn an unknown faculty into a known one.
            if (!m_groupsOf.contains(faculty))
                return ScriptedAnswer::json(500, {{"error", "Сбой"}});
            Json groups = Json::array();
            for (const QString &g : m_groupsOf[faculty])
                groups.push_back(Json{{"id", 1}, {"name", g.toStdString()}});
            return ScriptedAnswer::json(200, {{"groups", groups}});
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_groupsOf.clear();
        m_prefs = std::make_shared<SettingsPreferencesStore>(m_dir.filePath(QStringLiteral("prefs%1.json").arg(++m_n)));
        // No user database is open: the repository asks the server on every call.
        auto storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QStringLiteral("db%1").arg(m_n)));
        auto repo = std::make_shared<ScheduleRepositoryImpl>(
            std::make_shared<ScheduleApiServiceImpl>(repo_test::makeClient(m_certs, m_server->baseUrl())), storage);
        m_service = std::make_unique<SubgroupRegistryService>(repo, m_prefs, [] { return kNow; });
    }
    void cleanup() {
        // The service holds the preferences store and a repository whose client points at the
        // server, so it is released before either of them.
        m_service.reset();
        m_prefs.reset();
        m_server.reset();
    }

    void baseNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base"); // "-" for none
        QTest::newRow("numeric") << T("ИС-21_1") << T("ИС-21");
        QTest::newRow("numeric and letter") << T("Группа_3_а") << T("Группа_3");
        QTest::newRow("glued letter") << T("Группа_3б") << T("Группа_3");
        QTest::newRow("capital Yo") << T("Группа_12Ё") << T("Группа_12");
        // The last character is a Latin "a", which looks like the Cyrillic one but is no subgroup
        // letter, so the name has no base.
        QTest::newRow("Latin letter") << T("Группа_3a") << T("-");
        QTest::newRow("no suffix") << T("Группа") << T("-");
        // Just the last numeric part is cut: ИВТ_21_1 gives ИВТ_21, not ИВТ.
        QTest::newRow("two numeric parts") << T("ИВТ_21_1") << T("ИВТ_21");
        // U+0661 is a digit in Unicode but not in ASCII. A pattern that took any Unicode digit
        // would fail this row.
        QTest::newRow("Arabic-Indic digit") << T("ИС_\u0661") << T("-");
        QTest::newRow("nothing before") << T("_1") << T("-");
        QTest::newRow("letter only") << T("ИС-21_а") << T("-");
    }
    void baseNames() {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QCOMPARE(SubgroupRegistryService::parseBase(name),
                 base == QLatin1String("-") ? std::nullopt : std::optional<QString>(base));
    }

    void baseIndexKeepsBasesWithTwoMembers() {
        // ИС-21_1 comes twice but is listed once under its base. ИС-22 has a single member and is
        // dropped, and Группа has no suffix at all. Группа_3_а and Группа_3б write the letter
        // differently yet meet under Группа_3.
        const BaseIndex index = SubgroupRegistryService::buildBaseIndex(
            {T("ИС-21_1"), T("Группа"), T("ИС-22_1"), T("ИС-21_2"), T("ИС-21_1"), T("Группа_3_а"), T("Группа_3б")});
        QCOMPARE(index, (BaseIndex{{T("ИС-21"), {T("ИС-21_1"), T("ИС-21_2")}},
                                   {T("Группа_3"), {T("Группа_3_а"), T("Группа_3б")}}}));
    }

    void builtFromTheServerAndStored() {
        // The empty group name must leave no trace in the result, and ИС-21_1, which the second
        // faculty lists too, must appear once.
        m_groupsOf[T("Факультет А")] = {T("ИС-21_1"), T("ИС-21_2"), T("ИС-22_1"), QString()};
        m_groupsOf[T("Факультет Б")] = {T("ИС-21_1"), T("Группа_3_а"), T("Группа_3_б")};
        serve({T("Факультет А"), T("Сломанный"), T("Факультет Б")}); // one faculty fails; the others count
        await(m_service->ensureLoaded());
        QVERIFY(m_service->isLoaded());
        const SubgroupRegistry registry = m_service->registrySnapshot();
        QCOMPARE(registry.keys(), (QStringList{T("ИС-21_1"), T("ИС-21_2"), T("Группа_3_а"), T("Группа_3_б")}));
        QCOMPARE(*registry.value(T("ИС-21_2")), (SubgroupInfo{T("ИС-21"), {T("ИС-21_1"), T("ИС-21_2")}}));
        QVERIFY(!registry.contains(T("ИС-22_1")));
        // Compared as exact text, so key order and the compact form without spaces are part of
        // what is checked; a change in the encoder's layout fails here even if the data is equal.
        QCOMPARE(m_prefs->getString(SubgroupRegistryService::kCacheKey),
                 T(R"({"bases":{"ИС-21":["ИС-21_1","ИС-21_2"],"Группа_3":["Группа_3_а","Группа_3_б"]},)"
                   R"("groups":{"ИС-21_1":"ИС-21","ИС-21_2":"ИС-21","Группа_3_а":"Группа_3","Группа_3_б":"Группа_3"}})"));
        QCOMPARE(m_prefs->getInt(SubgroupRegistryService::kCacheTimeKey), kNow);
        // Loaded once per run: a later call asks nobody.
        m_server->clearReceived();
        await(m_service->ensureLoaded());
        QCOMPARE(m_server->received().size(), 0);
    }

    void staleness_data() {
        QTest::addColumn<qint64>("age"); // -1: no time stored
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("eight days") << 8 * kDay << true;
        // The limit is strict: an age of 604,800,001 ms is refreshed, while 604,800,000 ms in the
        // next row is not.
        QTest::newRow("seven days and a moment") << 7 * kDay + 1 << true;
        QTest::newRow("exactly seven days") << 7 * kDay << false;
        QTest::newRow("six days") << 6 * kDay << false;
        // The cast is needed because QtTest requires the value's type to match the column's, and a
        // plain -1 is an int.
        QTest::newRow("no time") << qint64(-1) << true;
    }
    void staleness() {
        QFETCH(qint64, age);
        QFETCH(bool, refreshed);
        m_prefs->setString(SubgroupRegistryService::kCacheKey, kStoredRegistry);
        // A negative age leaves the time key unset. For eight days the stored time is
        // 1,800,000,000,000 - 691,200,000 = 1,799,308,800,000.
        if (age >= 0)
            m_prefs->setInt(SubgroupRegistryService::kCacheTimeKey, kNow - age);
        // These names differ from the stored ones, so the snapshot's content tells which source it
        // came from.
        m_groupsOf[T("Ф")] = {T("Б_1"), T("Б_2")};
        serve({T("Ф")});
        await(m_service->ensureLoaded());
        // The stored registry is used at once either way.
        QVERIFY(m_service->isLoaded());
        // The server's list lacks ИС-21_1, so this lookup holds only while the stored registry is
        // in place: ensureLoaded must return without waiting for the refresh.
        QCOMPARE(m_service->registrySnapshot().value(T("ИС-21_1"))->subgroups, (QStringList{T("ИС-21_1"), T("ИС-21_2")}));
        if (refreshed) {
            QVERIFY(spinUntil([&] { return m_service->registrySnapshot().contains(T("Б_1")); }));
            QCOMPARE(m_prefs->getInt(SubgroupRegistryService::kCacheTimeKey), kNow);
        } else {
            // Lets the event loop run first, so that a refresh wrongly started in the background
            // could reach the server before the count.
            pylo::test::drainEvents(20);
            QCOMPARE(m_server->received().size(), 0);
        }
    }

    void unreadableStoredRegistry_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << T("{oops");
        // From this row on the text parses as JSON but has the wrong shape, so the decoder has to
        // reject it rather than the parser.
        QTest::newRow("members not a list") << T(R"({"bases":{"A":"A_1"},"groups":{}})");
        QTest::newRow("member not a text") << T(R"({"bases":{"A":[1]},"groups":{}})");
        QTest::newRow("base not a text") << T(R"({"bases":{},"groups":{"A_1":["A"]}})");
        QTest::newRow("groups not an object") << T(R"({"bases":{},"groups":[]})");
    }
    void unreadableStoredRegistry() {
        QFETCH(QString, stored);
        m_prefs->setString(SubgroupRegistryService::kCacheKey, stored);
        // A fresh time rules out age as the reason for the rebuild; the content alone must cause
        // it.
        m_prefs->setInt(SubgroupRegistryService::kCacheTimeKey, kNow);
        // The server offers nothing: the registry stays empty and not loaded, and the bad text is gone.
        serve({});
        await(m_service->ensureLoaded());
        // An empty faculty list does not count as a load. If it did, the later ensureLoaded call
        // would return early and the registry would stay empty.
        QVERIFY(!m_service->isLoaded());
        QVERIFY(m_service->registrySnapshot().isEmpty());
        QVERIFY(!m_prefs->contains(SubgroupRegistryService::kCacheKey));
        // With group lists on the server, the next call builds it.
        m_groupsOf[T("Ф")] = {T("Б_1"), T("Б_2")};
        serve({T("Ф")});
        await(m_service->ensureLoaded());
        QVERIFY(m_service->isLoaded());
        QCOMPARE(m_service->registrySnapshot().keys(), (QStringList{T("Б_1"), T("Б_2")}));
    }

    void aGroupWhoseBaseIsMissingHasNoMembers() {
        const SubgroupRegistry r = SubgroupRegistryService::decodeRegistry(
            Json::parse(R"({"bases":{"A":["A_1","A_2"]},"groups":{"A_1":"A","C_1":"C"}})"));
        // The group keeps its base name even though "bases" has no entry for it; its member list
        // is just empty.
        QCOMPARE(*r.value(T("C_1")), (SubgroupInfo{T("C"), {}}));
        QCOMPARE(*r.value(T("A_1")), (SubgroupInfo{T("A"), {T("A_1"), T("A_2")}}));
        QCOMPARE(SubgroupRegistryService::decodeRegistry(Json::object()).size(), 0);
        // Encoding does not give back the input text: C now has an empty list under "bases". A_2
        // stays a member of A but gains no entry under "groups", as it had none.
        QCOMPARE(repo_test::dump(SubgroupRegistryService::encodeRegistry(r)),
                 T(R"({"bases":{"A":["A_1","A_2"],"C":[]},"groups":{"A_1":"A","C_1":"C"}})"));
    }

    void groupsWithoutSubgroupsGiveAnEmptyLoadedRegistry() {
        m_groupsOf[T("Ф")] = {T("ИС-21_1"), T("ИС-22_1"), T("Группа")};
        serve({T("Ф")});
        await(m_service->ensureLoaded());
        QVERIFY(m_service->isLoaded());
        QVERIFY(m_service->registrySnapshot().isEmpty());
        // Unlike an empty faculty list, groups that form no pair are a valid result, so the empty
        // registry is stored with its time.
        QCOMPARE(m_prefs->getString(SubgroupRegistryService::kCacheKey), T(R"({"bases":{},"groups":{}})"));
        QCOMPARE(m_prefs->getInt(SubgroupRegistryService::kCacheTimeKey), kNow);
    }

    void offlineAtTheFirstStartStaysUnloaded() {
        auto storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QStringLiteral("dead")));
        auto repo = std::make_shared<ScheduleRepositoryImpl>(
            std::make_shared<ScheduleApiServiceImpl>(repo_test::makeClient(m_certs, repo_test::deadAddress())), storage);
        SubgroupRegistryService offline(repo, m_prefs, [] { return kNow; });
        await(offline.ensureLoaded());
        QVERIFY(!offline.isLoaded());
        // A failed fetch must write neither key; a stored empty registry with a current time would
        // pass for a fresh one.
        QVERIFY(!m_prefs->contains(SubgroupRegistryService::kCacheKey));
        QVERIFY(!m_prefs->contains(SubgroupRegistryService::kCacheTimeKey));
    }
};

QTEST_GUILESS_MAIN(TstSubgroupRegistry)
#include "tst_subgroup_registry.moc"
