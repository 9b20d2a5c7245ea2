// What a hostile server's bodies do to the data layer: answers of tens of megabytes, JSON nested
// ten thousand levels deep, an article of twenty megabytes. Each one is refused at its limit with
// the failure the views already show for a bad answer; nothing of it reaches the cache, and the
// client goes on answering the next call. Real repositories over the real API client and the
// stand-in's hostile fixture set (tools/standin_server/fixtures/sets/hostile/).
#include <QtTest>

#include <QTemporaryDir>

#include "addon_store.h"
#include "calendar_weeks.h"
#include "data/datasources/remote/news_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/store_api_service.h"
#include "data/repositories/news_repository_impl.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/store_repository_impl.h"
#include "hostile_bodies.h"
#include "network/http_client.h"
#include "repo_test_support.h"
#include "utils/input_limits.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
const QString F = T("Факультет информационных технологий");
const QString G = T("ИС-21_1");
const QString kTooLarge = T("Ошибка сети при выполнении запроса: ") + kAnswerTooLarge;
const QString kNotAnObject = T("Ожидался JSON объект, получен: текст");

Json padded(qint64 bytes) { return Json{{"kind", "padded_json"}, {"bytes", bytes}}; }
Json nested(qint64 depth) { return Json{{"kind", "nested_json"}, {"depth", depth}}; }
Json article(qint64 htmlBytes) { return Json{{"kind", "article"}, {"html_bytes", htmlBytes}}; }
} // namespace

class TstHostileBodies : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir m_dir;
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<repo_test::CountingStorage> m_storage;
    std::shared_ptr<ScheduleRepositoryImpl> m_schedule;
    std::shared_ptr<NewsRepositoryImpl> m_news;
    std::shared_ptr<StoreRepositoryImpl> m_store;

    // The repositories over a client of `m_server` that signs its calls with `accessToken`.
    void connectRepositories(const QString &accessToken = QStringLiteral("test-access-token")) {
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl(), std::chrono::seconds(20), accessToken);
        const QString base = m_server->baseUrl().toString();
        m_schedule = std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(client), m_storage);
        m_news = std::make_shared<NewsRepositoryImpl>(std::make_shared<NewsApiServiceImpl>(client, base), m_storage,
                                                      ServerAddresses{base, base, base});
        m_store = std::make_shared<StoreRepositoryImpl>(std::make_shared<StoreApiServiceImpl>(client),
                                                        std::make_shared<repo_test::SwitchableNetworkInfo>());
    }

    // One call of the data layer, by name; empty when it succeeded, else the failure's message.
    QString call(const QString &which) {
        Result<Unit> done = Right(unit);
        if (which.startsWith(QLatin1String("week"))) {
            // "week" is this week; "week -1" the one before, and so on.
            const qint64 offset = which.section(QLatin1Char(' '), 1, 1).toLongLong();
            done = await(m_schedule->syncWeeklySchedule(F, G, offset, true));
        } else if (which == QLatin1String("feed")) {
            done = await(m_news->syncNewsList(20, 0));
        } else if (which == QLatin1String("article")) {
            done = await(m_news->syncNewsDetails(QStringLiteral("n1")));
        } else if (which == QLatin1String("long article")) {
            done = await(m_news->syncNewsDetails(QStringLiteral("h8")));
        } else {
            const Result<QList<Addon>> addons = await(m_store->getStoreAddons(std::nullopt));
            return addons.isLeft() ? addons.leftValue().message() : QString();
        }
        return done.isLeft() ? done.leftValue().message() : QString();
    }
    QString pathOf(const QString &which) const {
        if (which == QLatin1String("week"))
            return QStringLiteral("/api/schedule/week");
        if (which == QLatin1String("feed"))
            return QStringLiteral("/api/collections/site_news/records");
        if (which == QLatin1String("article"))
            return QStringLiteral("/api/collections/site_news/records/:id");
        return QStringLiteral("/api/addons");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QString::number(++m_n)));
        m_storage->initDatabase(QStringLiteral("7"));
        connectRepositories();
    }
    void cleanup() {
        m_store.reset();
        m_news.reset();
        m_schedule.reset();
        await(m_storage->closeDatabase());
        m_storage.reset();
        m_server.reset();
    }

    // Each body on each kind of call: past a limit the call fails with the text a bad answer has,
    // at the limit it is read as usual.
    void eachBodyIsRefusedAtItsLimit_data() {
        QTest::addColumn<QString>("which");    // week, feed, article, store
        QTest::addColumn<Json>("description"); // of the generated body
        QTest::addColumn<QString>("message");  // empty: the call succeeds
        const qint64 mb = qint64{1024} * 1024;
        QTest::newRow("a week of 50 MB") << "week" << padded(50 * mb) << kTooLarge;
        QTest::newRow("a week nested 10,000 deep") << "week" << nested(10000) << kNotAnObject;
        QTest::newRow("a feed of 50 MB") << "feed" << padded(50 * mb) << kTooLarge;
        QTest::newRow("a feed nested 10,000 deep") << "feed" << nested(10000) << kNotAnObject;
        QTest::newRow("a feed nested as deep as allowed") << "feed" << nested(qint64(limits::kJsonDepth) - 1) << QString();
        QTest::newRow("a feed of exactly the limit") << "feed" << padded(limits::kJsonAnswerBytes) << QString();
        QTest::newRow("a feed one byte past the limit") << "feed" << padded(limits::kJsonAnswerBytes + 1) << kTooLarge;
        QTest::newRow("a store of 50 MB") << "store" << padded(50 * mb) << kTooLarge;
        QTest::newRow("an article of 20 MB") << "article" << article(20 * mb) << kTooLarge;
        // Within the answer's limit, but longer than an article may be.
        QTest::newRow("an article past its own limit")
            << "article" << article(limits::kArticleHtmlBytes + 1) << kAnswerTooLarge;
        QTest::newRow("a long article within its limit")
            << "article" << article(limits::kArticleHtmlBytes - 4096) << QString();
    }
    void eachBodyIsRefusedAtItsLimit() {
        QFETCH(QString, which);
        QFETCH(Json, description);
        QFETCH(QString, message);
        QString error;
        std::optional<ScriptedAnswer> answer = generatedAnswer(200, description, &error);
        QVERIFY2(answer, qPrintable(error));
        m_server->script("GET", pathOf(which), std::move(*answer));
        QCOMPARE(call(which), message);
        if (!message.isEmpty()) {
            QCOMPARE(m_storage->scheduleWrites, 0);
            QCOMPARE(m_server->count("GET", pathOf(which) == QLatin1String("/api/collections/site_news/records/:id")
                                                ? QStringLiteral("/api/collections/site_news/records/n1")
                                                : pathOf(which)),
                     1); // refused, not retried
        }
        // The client is none the worse: the next call gets the fixture's answer.
        QCOMPARE(call(which), QString());
    }

    // The hostile fixture set as the stand-in's program serves it (`--set hostile`), over the
    // handlers that serve the weeks and the store from state: the administrator gets the week
    // nested 10,000 deep and a store list of 50 MB, everyone the article of 20 MB, and every other
    // call still comes (with the set's hostile pictures and addresses in it).
    void theHostileFixtureSet_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("message");
        const QString admin = QStringLiteral("standin-access-admin");
        const QString student = QStringLiteral("standin-access-1");
        QTest::newRow("administrator's week") << admin << "week" << kNotAnObject;
        QTest::newRow("administrator's store") << admin << "store" << kTooLarge;
        QTest::newRow("administrator's long article") << admin << "long article" << kTooLarge;
        QTest::newRow("administrator's feed") << admin << "feed" << QString();
        QTest::newRow("student's week") << student << "week" << QString();
        // Weeks that do not read as weeks, next to the one the timetable opens on; the one of
        // 10 MB reads (an empty week with a long unknown member) and is stored.
        const QString unreadable = T("Ошибка загрузки расписания: …");
        QTest::newRow("student's next week, schedule an object") << student << "week 1" << unreadable;
        QTest::newRow("student's week before, an empty lesson") << student << "week -1" << unreadable;
        QTest::newRow("student's week after next, cut off") << student << "week 2" << kNotAnObject;
        QTest::newRow("student's week of 10 MB") << student << "week -2" << QString();
        QTest::newRow("student's store") << student << "store" << QString();
        QTest::newRow("student's long article") << student << "long article" << kTooLarge;
        QTest::newRow("student's article") << student << "article" << QString();
        QTest::newRow("student's feed") << student << "feed" << QString();
    }
    void theHostileFixtureSet() {
        QFETCH(QString, token);
        QFETCH(QString, which);
        QFETCH(QString, message);
        const QString fixtures = QStringLiteral(PYLO_STANDIN_FIXTURES_DIR);
        StandinServer::Options o;
        o.certificateFile = m_certs.serverCert();
        o.keyFile = m_certs.serverKey();
        o.fixtureSets = {QStringLiteral("hostile")};
        m_server = std::make_unique<StandinServer>(o);
        serveCalendarWeeks(*m_server, fixtures + QStringLiteral("/schedule/week.json"),
                           fixtures + QStringLiteral("/schedule/teacher_week.json"));
        serveAddonStore(*m_server, fixtures + QStringLiteral("/sets/hostile/store"));
        QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
        connectRepositories(token);
        const QString answered = call(which);
        if (message.endsWith(T("…")))
            QVERIFY2(answered.startsWith(message.chopped(1)), qPrintable(answered));
        else
            QCOMPARE(answered, message);
        QCOMPARE(m_storage->scheduleWrites, message.isEmpty() && which.startsWith(QLatin1String("week")) ? 1 : 0);
    }

    void descriptionsThatAreNotOne_data() {
        QTest::addColumn<Json>("description");
        QTest::newRow("no kind") << Json{{"bytes", 10}};
        QTest::newRow("an unknown kind") << Json{{"kind", "zip_bomb"}, {"bytes", 10}};
        QTest::newRow("no size") << Json{{"kind", "padded_json"}};
        QTest::newRow("a negative size") << nested(-1);
        QTest::newRow("a size past 1 GiB") << padded(qint64(2) << 30);
    }
    void descriptionsThatAreNotOne() {
        QFETCH(Json, description);
        QString error;
        QVERIFY(!generatedAnswer(200, description, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstHostileBodies)
#include "tst_hostile_bodies.moc"
