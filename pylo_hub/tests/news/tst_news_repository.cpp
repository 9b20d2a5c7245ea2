// The news repository and its use cases against the stand-in over HTTPS and a real per-user
// database: the feed and the articles reach the views only through the cache watches, a sync
// writes only what it could read whole, records sent again keep what they leave out, and with no
// user signed in nothing is written and the watches end.
#include <QtTest>

#include <QTemporaryDir>

#include "data/datasources/remote/news_api_service.h"
#include "data/repositories/news_repository_impl.h"
#include "domain/usecases/news_use_cases.h"
#include "repo_test_support.h"
#include "stream_recorder.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::spinUntil;
using pylo::test::StreamRecorder;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
const QString kFeedPath = T("/api/collections/site_news/records");

Json record(const char *id, const char *title, std::optional<const char *> created = std::nullopt,
            std::optional<const char *> cover = std::nullopt) {
    Json r{{"id", id}, {"collectionId", "pbc_news"}, {"title", title}, {"content", "<p>Текст</p>"}, {"slug", id}};
    if (created)
        r["created"] = *created;
    if (cover)
        r["cover_url"] = *cover;
    return r;
}
Json feed(std::vector<Json> records) { return Json{{"items", Json(std::move(records))}}; }

QStringList idsOf(const QList<NewsItem> &items) {
    QStringList out;
    for (const auto &i : items)
        out << i.id;
    return out;
}

// The message of a failure, or of a success, for a comparison that shows both.
QString failureText(const Result<Unit> &r) { return r.isLeft() ? r.leftValue().message() : T("(success)"); }
} // namespace

class TstNewsRepository : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir m_dir;
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<LocalStorageImpl> m_storage;
    std::shared_ptr<NewsRepositoryImpl> m_repo;

    ServerAddresses addresses() const {
        const QString base = m_server->baseUrl().toString();
        return ServerAddresses{base, base, base};
    }
    std::shared_ptr<NewsRepositoryImpl> repoAt(const QUrl &base, std::shared_ptr<LocalStorageContract> into,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        auto client = repo_test::makeClient(m_certs, base, timeout);
        return std::make_shared<NewsRepositoryImpl>(std::make_shared<NewsApiServiceImpl>(client, base.toString()),
                                                    std::move(into), addresses());
    }
    // The feed as the cache holds it now, read through a watch of its own.
    QList<NewsItem> cachedFeed() {
        StreamRecorder<Result<QList<NewsItem>>> watch(m_repo->watchNewsList(20, 0));
        if (!spinUntil([&] { return watch.count() >= 1; }))
            qFatal("the feed watch gave nothing");
        return watch.last().rightValue();
    }
    QList<NewsItem> syncAndRead(const Json &answer) {
        m_server->script("GET", kFeedPath, ScriptedAnswer::json(200, answer));
        const Result<Unit> synced = await(m_repo->syncNewsList(20, 0));
        if (!synced.isRight())
            qFatal("sync failed: %s", qPrintable(synced.leftValue().message()));
        return cachedFeed();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_storage = std::make_shared<LocalStorageImpl>(m_dir.filePath(QString::number(++m_n)));
        m_storage->initDatabase(QStringLiteral("7"));
        m_repo = repoAt(m_server->baseUrl(), m_storage);
    }
    void cleanup() {
        m_repo.reset();
        await(m_storage->closeDatabase());
        m_storage.reset();
        m_server.reset();
    }

    // The road of a first run: the watch shows the empty cache at once, the sync fills it and
    // the same watch shows the fixture's records newest first, each once; the first articles
    // sync alongside and their watches turn from "not cached" to the article.
    void theFeedArrivesThroughTheWatch() {
        GetNewsListUseCase list(m_repo);
        GetNewsDetailUseCase detail(m_repo);
        StreamRecorder<Result<QList<NewsItem>>> feed(list.watch());
        QVERIFY(spinUntil([&] { return feed.count() >= 1; }));
        QCOMPARE(feed.last().rightValue(), QList<NewsItem>{});

        StreamRecorder<Result<NewsDetail>> article(detail.watch(T("n1")));
        QVERIFY(spinUntil([&] { return article.count() >= 1; }));
        QCOMPARE(article.last(), (Result<NewsDetail>(Left(CacheFailure(T("Новость не найдена в кэше"))))));

        // Not serialised: the feed and five articles at once.
        std::vector<QCoro::Task<Result<Unit>>> syncs;
        syncs.push_back(list.sync());
        for (const char *id : {"n1", "n2", "n3", "n4", "n5"})
            syncs.push_back(detail.sync(T(id)));
        for (auto &s : syncs) {
            const Result<Unit> r = await(std::move(s));
            QVERIFY2(r.isRight(), qPrintable(failureText(r)));
        }

        const ReceivedRequest request = m_server->received().first();
        QCOMPARE(request.queryValue(T("perPage")), T("20"));
        QCOMPARE(request.queryValue(T("page")), T("1"));
        QCOMPARE(request.queryValue(T("sort")), T("-created"));
        QVERIFY(!request.header("authorization").has_value());

        QVERIFY(spinUntil([&] { return feed.last().isRight() && feed.last().rightValue().size() == 7; }));
        const QList<NewsItem> items = feed.last().rightValue();
        QCOMPARE(idsOf(items), (QStringList{"n1", "n2", "n3", "n4", "n5", "n6", "n7"}));
        QCOMPARE(items[0].title, T("Начало учебного года"));
        QCOMPARE(items[0].previewText, T("Занятия начинаются 2 сентября."));
        QCOMPARE(items[0].coverUrl, m_server->baseUrl().toString() + T("/api/files/pbc_news/n1/cover.png?thumb=512x0"));
        QCOMPARE(items[0].publishedAt, std::optional<qint64>(1725181200));
        QCOMPARE(items[5].publishedAt, std::optional<qint64>(1722470400)); // from "published_at"
        // Two records without a slug both stay: the views must not fold them into one card.
        QCOMPARE(items[2].slug, QString());
        QCOMPARE(items[3].slug, QString());
        // Without a preview text the preview is made from the article.
        QCOMPARE(items[3].previewText, T("Заявки принимаются до 1 октября &amp; призовой фонд — 100&nbsp;000 "
                                         "₽."));
        QVERIFY2(feed.errors.isEmpty(), qPrintable(feed.errors.join(u'\n')));

        QVERIFY(spinUntil([&] { return article.last().isRight(); }));
        const NewsDetail got = article.last().rightValue();
        QCOMPARE(got.id, T("n1"));
        QVERIFY(got.content.contains(T("<span data-n=\"star\">★</span>")));
        QCOMPARE(got.coverUrl, m_server->baseUrl().toString() + T("/api/files/pbc_news/n1/cover.png"));
        QCOMPARE(got.authorName, T("Пресс-служба"));
    }

    // Where the feed answer keeps its records: one way of reading, whatever the key.
    void theFeedAnswerIsReadUnderEitherKey_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("cached");
        QTest::newRow("items") << T(R"({"items":[{"id":"a","title":"А"}]})") << QStringList{"a"};
        QTest::newRow("news") << T(R"({"news":[{"id":"b","title":"Б"}]})") << QStringList{"b"};
        QTest::newRow("items null, then news") << T(R"({"items":null,"news":[{"id":"c","title":"В"}]})") << QStringList{"c"};
        QTest::newRow("items wins over news") << T(R"({"items":[{"id":"a"}],"news":[{"id":"b"}]})") << QStringList{"a"};
        QTest::newRow("neither") << T(R"({"page":1,"totalItems":0})") << QStringList{};
        QTest::newRow("an empty list") << T(R"({"items":[]})") << QStringList{};
    }
    void theFeedAnswerIsReadUnderEitherKey() {
        QFETCH(QString, answer);
        QFETCH(QStringList, cached);
        QCOMPARE(idsOf(syncAndRead(Json::parse(answer.toStdString()))), cached);
    }

    // Nothing of a feed answer that cannot be read whole is written, whatever went wrong, and
    // the caller is told through a failure, never an exception.
    void aFailedFeedSyncKeepsTheCache_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("prefix"); // the failure's message begins with it; empty: any message
        const QString d = T("Ошибка загрузки новостей");
        QTest::newRow("a number as a title") << T(R"({"items":[{"id":"x","title":"Новое"},{"id":"y","title":5}]})") << d;
        QTest::newRow("items not a list") << T(R"({"items":{"id":"x"}})") << d;
        QTest::newRow("an element not an object") << T(R"({"items":[{"id":"x","title":"Т"},"y"]})") << d;
        QTest::newRow("an id that is a list") << T(R"({"items":[{"id":["x"],"title":"Т"}]})") << d;
        QTest::newRow("nested past any sane depth") << T("deep") << QString();
        QTest::newRow("not JSON") << T("garbage") << QString();
        QTest::newRow("server error") << T("500") << QString();
        // The transport layer has already said what happened; its words reach the user.
        QTest::newRow("time-out") << T("timeout") << T("Время ожидания запроса истекло");
        QTest::newRow("offline") << T("offline") << T("Нет сетевого подключения или сервер недоступен");
    }
    void aFailedFeedSyncKeepsTheCache() {
        QFETCH(QString, fault);
        QFETCH(QString, prefix);
        const QList<NewsItem> before = syncAndRead(feed({record("old", "Старое", "2024-01-01 10:00:00.000Z")}));
        QCOMPARE(idsOf(before), QStringList{"old"});

        StreamRecorder<Result<QList<NewsItem>>> watch(m_repo->watchNewsList(20, 0));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        if (fault == QLatin1String("500")) {
            m_server->script("GET", kFeedPath, ScriptedAnswer::json(500, {{"error", "Сбой сайта"}}), -1);
        } else if (fault == QLatin1String("timeout")) {
            m_server->script("GET", kFeedPath, ScriptedAnswer::neverAnswer(), -1);
            m_repo = repoAt(m_server->baseUrl(), m_storage, std::chrono::milliseconds(200));
        } else if (fault == QLatin1String("offline")) {
            m_repo = repoAt(repo_test::deadAddress(), m_storage);
        } else if (fault == QLatin1String("deep")) {
            const QByteArray nested = QByteArray(100000, '[') + QByteArray(100000, ']');
            m_server->script("GET", kFeedPath,
                             ScriptedAnswer::text(200, R"({"items":[{"id":"x","title":"Т","extra":)" + nested + "}]}",
                                                  "application/json"));
        } else if (fault == QLatin1String("garbage")) {
            m_server->script("GET", kFeedPath, ScriptedAnswer::text(200, R"({"items":[{"id":"x")", "application/json"));
        } else {
            m_server->script("GET", kFeedPath, ScriptedAnswer::json(200, Json::parse(fault.toStdString())));
        }
        const Result<Unit> synced = await(m_repo->syncNewsList(20, 0));
        QVERIFY(synced.isLeft());
        QVERIFY2(synced.leftValue().message().startsWith(prefix), qPrintable(synced.leftValue().message()));
        if (fault == QLatin1String("timeout") || fault == QLatin1String("offline"))
            QCOMPARE(int(synced.leftValue().kind()), int(Failure::Kind::Timeout));
        QCOMPARE(cachedFeed(), before);
        pylo::test::drainEvents();
        QCOMPARE(watch.count(), 1); // nothing was written, so the watch stayed quiet
        QVERIFY(watch.errors.isEmpty());
    }

    // Answers that overlap: every record cached once, records the server dropped stay, and a
    // record sent again without a date or a cover keeps the ones cached before.
    void overlappingSyncsMergeByRecord() {
        const QString base = m_server->baseUrl().toString();
        syncAndRead(feed(
            {record("a", "А", "2024-03-01 10:00:00.000Z", "a.png"), record("b", "Б", "2024-02-01 10:00:00.000Z", "b.png")}));
        const QList<NewsItem> after = syncAndRead(
            feed({record("b", "Б новое"), record("c", "В", "2024-04-01 10:00:00.000Z"), record("d", "Без даты")}));
        QCOMPARE(idsOf(after), (QStringList{"c", "a", "b", "d"})); // no date: after every dated record
        QCOMPARE(after[2].title, T("Б новое"));
        QCOMPARE(after[2].publishedAt, std::optional<qint64>(1706781600));
        QCOMPARE(after[2].coverUrl, base + T("/api/files/pbc_news/b/b.png?thumb=512x0"));
        QCOMPARE(after[3].publishedAt, std::nullopt);

        // The same id twice in one answer: the later element is applied last.
        const QList<NewsItem> twice = syncAndRead(feed({record("a", "Первое"), record("a", "Второе")}));
        QCOMPARE(idsOf(twice), (QStringList{"c", "a", "b", "d"}));
        QCOMPARE(twice[1].title, T("Второе"));
    }

    // A long article travels whole: the feed's preview is made from it off the UI thread, and
    // the article keeps every byte.
    void aHugeArticleIsCachedWhole() {
        QString body;
        for (int i = 0; i < 20000; ++i)
            body += T("<p>Абзац <b>номер</b> ") + QString::number(i) + T("</p>");
        Json big = record("big", "Большая", "2024-06-01 10:00:00.000Z");
        big["content"] = body.toStdString();
        const QList<NewsItem> shown = syncAndRead(feed({big}));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].previewText.startsWith(T("Абзац номер 0 Абзац номер 1 ")));
        QVERIFY(!shown[0].previewText.contains(u'<'));

        m_server->script("GET", kFeedPath + T("/big"), ScriptedAnswer::json(200, big));
        QVERIFY(await(m_repo->syncNewsDetails(T("big"))).isRight());
        StreamRecorder<Result<NewsDetail>> watch(m_repo->watchNewsDetails(T("big")));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        QCOMPARE(watch.last().rightValue().content, body);
    }

    // The feed shows the twenty newest; older records stay cached but fall out of it.
    void theFeedIsTheTwentyNewest() {
        std::vector<Json> records;
        for (int i = 1; i <= 22; ++i) {
            const QByteArray created = QStringLiteral("2024-05-%1 10:00:00.000Z").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
            records.push_back(record((QByteArray("r") + QByteArray::number(i)).constData(), "Т", created.constData()));
        }
        const QList<NewsItem> shown = syncAndRead(feed(records));
        QCOMPARE(shown.size(), 20);
        QCOMPARE(shown.first().id, T("r22"));
        QCOMPARE(shown.last().id, T("r3"));
    }

    // An article: read from its "news" object when it has one, cached under the id it carries,
    // and shown by the watch that waited for it.
    void anArticleIsCachedUnderItsOwnId_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("cachedAs");
        QTest::newRow("the record itself") << T(R"({"id":"x","title":"Икс","content":"<p>a</p>"})") << T("x");
        QTest::newRow("inside news") << T(R"({"news":{"id":"other","title":"Другая","content":"<p>b</p>"}})") << T("other");
        QTest::newRow("news null") << T(R"({"id":"x","title":"Икс","news":null})") << T("x");
    }
    void anArticleIsCachedUnderItsOwnId() {
        QFETCH(QString, answer);
        QFETCH(QString, cachedAs);
        StreamRecorder<Result<NewsDetail>> watch(m_repo->watchNewsDetails(cachedAs));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        QCOMPARE(watch.last(), (Result<NewsDetail>(Left(CacheFailure(T("Новость не найдена в кэше"))))));

        m_server->script("GET", kFeedPath + T("/x"), ScriptedAnswer::json(200, Json::parse(answer.toStdString())));
        const Result<Unit> synced = await(m_repo->syncNewsDetails(T("x")));
        QVERIFY2(synced.isRight(), qPrintable(failureText(synced)));
        QVERIFY(spinUntil([&] { return watch.last().isRight(); }));
        QCOMPARE(watch.last().rightValue().id, cachedAs);
    }

    // The fixture's second article comes inside "news", as the site may send it.
    void theFixtureArticleInsideNewsIsRead() {
        QVERIFY(await(m_repo->syncNewsDetails(T("n2"))).isRight());
        StreamRecorder<Result<NewsDetail>> watch(m_repo->watchNewsDetails(T("n2")));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        QCOMPARE(watch.last().rightValue().title, T("Открыта запись в спортивные секции"));
    }

    void aFailedArticleSyncKeepsTheCachedArticle_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("not found") << T("404");
        QTest::newRow("a number as a title") << T(R"({"id":"n1","title":1})");
        QTest::newRow("news not an object") << T(R"({"news":"n1"})");
        QTest::newRow("offline") << T("offline");
    }
    void aFailedArticleSyncKeepsTheCachedArticle() {
        QFETCH(QString, fault);
        QVERIFY(await(m_repo->syncNewsDetails(T("n1"))).isRight());
        StreamRecorder<Result<NewsDetail>> watch(m_repo->watchNewsDetails(T("n1")));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        const Result<NewsDetail> before = watch.last();
        QVERIFY(before.isRight());

        const QString path = kFeedPath + T("/n1");
        if (fault == QLatin1String("404"))
            m_server->script("GET", path, ScriptedAnswer::json(404, {{"code", 404}, {"message", "Not found."}}), -1);
        else if (fault == QLatin1String("offline"))
            m_repo = repoAt(repo_test::deadAddress(), m_storage);
        else
            m_server->script("GET", path, ScriptedAnswer::json(200, Json::parse(fault.toStdString())));
        const Result<Unit> synced = await(m_repo->syncNewsDetails(T("n1")));
        QVERIFY(synced.isLeft());
        pylo::test::drainEvents();
        QCOMPARE(watch.count(), 1);
        QCOMPARE(watch.last(), before);
    }

    // The repository keeps nothing of the user it served: after a change of user the syncs write
    // into the new user's cache, and the watch of the old one ends with its database.
    void everyCallServesTheUserSignedInNow() {
        StreamRecorder<Result<QList<NewsItem>>> first(m_repo->watchNewsList(20, 0));
        syncAndRead(feed({record("a", "Первому", "2024-03-01 10:00:00.000Z")}));
        // The watch's first delivery may already hold the synced item on a slow machine.
        QVERIFY(
            spinUntil([&] { return first.count() >= 1 && first.last().isRight() && !first.last().rightValue().isEmpty(); }));

        await(m_storage->closeDatabase());
        QVERIFY(spinUntil([&] { return first.done || !first.errors.isEmpty(); }));
        m_storage->initDatabase(QStringLiteral("8"));
        QCOMPARE(cachedFeed(), QList<NewsItem>{});
        QCOMPARE(idsOf(syncAndRead(feed({record("b", "Второму", "2024-04-01 10:00:00.000Z")}))), QStringList{"b"});

        await(m_storage->closeDatabase());
        m_storage->initDatabase(QStringLiteral("7"));
        QCOMPARE(idsOf(cachedFeed()), QStringList{"a"});
    }

    // Signed out: both syncs still fetch and read, write nothing and succeed; both watches end
    // without a value.
    void withoutADatabaseNothingIsWrittenAndTheWatchesEnd() {
        auto bare = std::make_shared<LocalStorageImpl>(m_dir.filePath(QStringLiteral("none")));
        auto unsigned_ = repoAt(m_server->baseUrl(), bare);
        QVERIFY(await(unsigned_->syncNewsList(20, 0)).isRight());
        QVERIFY(await(unsigned_->syncNewsDetails(T("n1"))).isRight());
        QCOMPARE(m_server->count("GET", kFeedPath), 1);
        QCOMPARE(m_server->count("GET", kFeedPath + T("/n1")), 1);

        StreamRecorder<Result<QList<NewsItem>>> feed(unsigned_->watchNewsList(20, 0));
        StreamRecorder<Result<NewsDetail>> article(unsigned_->watchNewsDetails(T("n1")));
        QVERIFY(spinUntil([&] { return feed.done && article.done; }));
        QCOMPARE(feed.count(), 0);
        QCOMPARE(article.count(), 0);
        QVERIFY(feed.errors.isEmpty() && article.errors.isEmpty());

        // A failure is still a failure without a database.
        m_server->script("GET", kFeedPath, ScriptedAnswer::json(200, Json{{"items", Json::array({Json{{"title", 5}}})}}));
        QVERIFY(await(unsigned_->syncNewsList(20, 0)).isLeft());
    }
};

QTEST_GUILESS_MAIN(TstNewsRepository)
#include "tst_news_repository.moc"
