// The local storage facade: harmless before a database is open, forwarding and mapping while one
// is, the current-user holder across sign-in, switching users and sign-out, and a damaged file at
// the user's path.
#include <QtTest>

#include <QTemporaryDir>

#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/local_storage_impl.h"
#include "raw_sqlite.h"
#include "stream_recorder.h"
#include "test_await.h"

using namespace pylo::hub;
using namespace pylo::core;
using pylo::test::await;
using pylo::test::RawSqlite;
using pylo::test::StreamRecorder;

namespace {

// The two account names are derived from the id, "user7" and "m7" for id 7. Two calls with the
// same arguments give equal users, which is how the tests state what they expect to read back.
User user(qint64 id, QString name, std::optional<QString> avatar = std::nullopt) {
    User u;
    u.id = id;
    u.lastname = QStringLiteral("Петрова");
    u.name = std::move(name);
    u.username = QStringLiteral("user%1").arg(id);
    u.isDeveloper = true;
    u.moodleUsername = QStringLiteral("m%1").arg(id);
    u.avatar = std::move(avatar);
    return u;
}

// Creation time and status are filled in so that a test can see them missing after a round trip.
// An item published at 200 gets the creation time 190.
NewsItem item(QString id, QString author, QString slug, std::optional<QString> cover, qint64 published) {
    NewsItem n;
    n.id = std::move(id);
    n.title = QStringLiteral("Заголовок");
    n.authorName = std::move(author);
    n.previewText = QStringLiteral("Кратко");
    n.slug = std::move(slug);
    n.publishedAt = published;
    n.createdAt = published - 10;
    n.coverUrl = std::move(cover);
    n.status = QStringLiteral("published");
    return n;
}

} // namespace

// Each test gets a storage object with a home directory of its own and no open database; the test
// decides when initDatabase() is called and for whom. The facade outlives the databases opened
// through it, so one object can go through several sign-ins.
class TstLocalStorage : public QObject {
    Q_OBJECT

    void settle() {
        // The answer is ignored. The read is issued after the test's earlier statements, so when
        // it completes they have run; with no database open it completes at once.
        if (m_storage)
            await(m_storage->getSetting(QStringLiteral("warmup_db_connection")));
        pylo::test::drainEvents(10);
    }
    // Takes the name from the same function the database uses, so a test looks at the file the
    // storage really opens.
    QString fileOf(const QString &userId) const { return QDir(m_home).filePath(AppDatabase::fileName(userId)); }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // Only names the directory and does not create it. The first test checks that it still
        // does not exist at the end, and the test that plants a damaged file has to create it
        // first.
        m_home = m_dir.filePath(QString::number(++m_n));
        m_storage = std::make_unique<LocalStorageImpl>(m_home);
    }
    void cleanup() {
        // Completes even when no database was opened, so no test has to open one for the sake of
        // the cleanup.
        if (m_storage)
            await(m_storage->closeDatabase());
        m_storage.reset();
    }

    // Goes through the calls in the state before sign-in. Reads answer with the absent value,
    // writes complete without storing, and most watches end without an event; db() is the one that
    // throws.
    void everythingIsHarmlessBeforeADatabaseIsOpen() {
        LocalStorageImpl &s = *m_storage;
        try {
            // There is no object to hand out, so the call throws instead of returning something
            // the caller would have to check.
            s.db();
            QFAIL("db() answered without a database");
        } catch (const StateError &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("AppDatabase has not been initialized. Call initDatabase first."));
        }
        QCOMPARE(await(s.getSetting(QStringLiteral("work_mode"))), std::nullopt);
        QCOMPARE(await(s.getCachedSchedule(QStringLiteral("week"))), std::nullopt);
        QCOMPARE(await(s.getCachedUserProfile()), std::nullopt);
        await(s.setSetting(QStringLiteral("work_mode"), QStringLiteral("student")));
        await(s.deleteSetting(QStringLiteral("work_mode")));
        await(s.cacheSchedule(QStringLiteral("week"), QStringLiteral("{}"), 3600));
        await(s.invalidateScheduleCache());
        await(s.insertNewsList({item(QStringLiteral("1"), QString(), QString(), std::nullopt, 1)}));
        await(s.insertNewsDetail(NewsDetail{}));
        await(s.insertUserProfile(user(1, QStringLiteral("Аня"))));

        // Watches end at once without an event, for any number of listeners.
        StreamRecorder<QMap<QString, QString>> a(s.watchSettings({QStringLiteral("work_mode")}));
        StreamRecorder<QMap<QString, QString>> a2(s.watchSettings({QStringLiteral("work_mode")}));
        StreamRecorder<std::optional<QString>> b(s.watchSchedule(QStringLiteral("week")));
        StreamRecorder<QList<NewsItem>> c(s.watchNewsList(20, 0));
        StreamRecorder<std::optional<NewsDetail>> d(s.watchNewsDetail(QStringLiteral("1")));
        // This watch is not tied to a database. It reports the current user straight away, absent
        // here, and stays open so that a later sign-in reaches the same listener.
        StreamRecorder<std::optional<User>> current(s.watchUserProfile());
        QVERIFY(pylo::test::spinUntil([&] { return a.done && a2.done && b.done && c.done && d.done; }));
        QCOMPARE(a.count() + a2.count() + b.count() + c.count() + d.count(), 0);
        QCOMPARE(current.values, std::vector<std::optional<User>>{std::nullopt}); // no user, at once
        QVERIFY(!current.done);
        QVERIFY(!QFileInfo::exists(m_home)); // nothing was written anywhere
    }

    // One listener subscribes before the database is opened and one after the profile is stored.
    // The first sees the change from no user to the profile, the second starts with the profile.
    void signInCachesTheProfileForEveryLaterListener() {
        LocalStorageImpl &s = *m_storage;
        StreamRecorder<std::optional<User>> early(s.watchUserProfile());
        s.initDatabase(QStringLiteral("7"));
        s.initDatabase(QStringLiteral("7")); // the same user again changes nothing
        const auto db = s.db();
        QCOMPARE(db->userId(), QStringLiteral("7"));
        await(s.insertUserProfile(user(7, QStringLiteral("Аня"), QStringLiteral("https://a/7.png"))));
        settle();
        QCOMPARE(s.db(), db);
        // One profile watch, not two: the profile arrives once. (The empty table's answer may be
        // dropped as overtaken by the write, so what comes before it is not counted.)
        const User ann = user(7, QStringLiteral("Аня"), QStringLiteral("https://a/7.png"));
        QCOMPARE(std::count(early.values.begin(), early.values.end(), std::optional<User>(ann)), 1);
        QCOMPARE(early.last(), ann);
        // The value from the moment of subscribing, before any database was open.
        QCOMPARE(early.values.front(), std::nullopt);
        // A late listener gets the latest value only, without the earlier absent one in front, so
        // it never sees a signed-in user as missing first.
        StreamRecorder<std::optional<User>> late(s.watchUserProfile());
        pylo::test::drainEvents();
        QCOMPARE(late.values,
                 (std::vector<std::optional<User>>{user(7, QStringLiteral("Аня"), QStringLiteral("https://a/7.png"))}));

        // A profile without an avatar keeps the cached one.
        await(s.insertUserProfile(user(7, QStringLiteral("Анна"))));
        settle();
        QCOMPARE(await(s.getCachedUserProfile()), user(7, QStringLiteral("Анна"), QStringLiteral("https://a/7.png")));
        QCOMPARE(early.last(), user(7, QStringLiteral("Анна"), QStringLiteral("https://a/7.png")));
    }

    // Prepares a file for user 8, works as user 7 and then switches without closing first. The old
    // database's streams must end, while the current-user stream carries on into the new database.
    void switchingUsersEndsTheOldStreamsAndKeepsTheOldProfileUntilTheNewArrives() {
        LocalStorageImpl &s = *m_storage;
        {
            // User 8 signed in on this machine before.
            AppDatabase earlier(QStringLiteral("8"), m_home);
            // Writes the row through the table description instead of the storage object, which
            // must not have had a database open yet. The inner block limits this database object
            // to the preparation.
            auto t = earlier.sql().execute(AppDatabase::userProfileCache().upsert(
                UserProfileCacheData{8, std::nullopt, QStringLiteral("Борис"), std::nullopt, QStringLiteral("b"), false,
                                     false, std::nullopt, false, std::nullopt}
                    .toValues()));
            await(std::move(t));
            // The file is closed here before the storage opens it again further down.
            await(earlier.close());
        }
        s.initDatabase(QStringLiteral("7"));
        await(s.insertUserProfile(user(7, QStringLiteral("Аня"))));
        await(s.setSetting(QStringLiteral("group_name"), QStringLiteral("A-7")));
        StreamRecorder<QMap<QString, QString>> settings7(s.watchSettings({QStringLiteral("group_name")}));
        StreamRecorder<std::optional<QString>> schedule7(s.watchSchedule(QStringLiteral("week")));
        settle();
        QCOMPARE(settings7.last().value(QStringLiteral("group_name")), QStringLiteral("A-7"));

        s.initDatabase(QStringLiteral("8"));
        // Subscribed directly after the switch, before the event loop has run. That is why the
        // first recorded value can still be user 7, with user 8 following once the new file has
        // been read.
        StreamRecorder<std::optional<User>> current(s.watchUserProfile());
        QVERIFY(pylo::test::spinUntil([&] { return settings7.done && schedule7.done; }));
        QVERIFY(pylo::test::spinUntil([&] { return current.count() >= 2; }));
        QCOMPARE(current.values.front()->id, 7); // kept until user 8's database answers
        QCOMPARE(current.last()->name, QStringLiteral("Борис"));
        // The group was stored as user 7. User 8 has a separate file, so nothing carries over.
        QCOMPARE(await(s.getSetting(QStringLiteral("group_name"))), std::nullopt);
        QCOMPARE(s.db()->userId(), QStringLiteral("8"));
    }

    // Stores a profile and a schedule, closes the database and opens it again for the same user.
    // Closing hides the data, and reopening brings it back from the file.
    void signOutAndBackInFindsEverythingAgain() {
        LocalStorageImpl &s = *m_storage;
        await(s.closeDatabase()); // nothing open: the holder gets no user and the call completes
        s.initDatabase(QStringLiteral("7"));
        await(s.insertUserProfile(user(7, QStringLiteral("Аня"))));
        await(s.cacheSchedule(QStringLiteral("week_0"), QStringLiteral("{\"w\":0}"), 3600));
        const auto first = s.db();
        StreamRecorder<std::optional<User>> current(s.watchUserProfile());
        StreamRecorder<std::optional<QString>> week(s.watchSchedule(QStringLiteral("week_0")));
        settle();
        QCOMPARE(current.last()->id, 7);

        await(s.closeDatabase());
        QVERIFY_THROWS_EXCEPTION(StateError, s.db());
        QVERIFY(pylo::test::spinUntil([&] { return week.done; }));
        // The absent user is delivered through the event loop, so the events are processed before
        // the last value is checked.
        pylo::test::drainEvents();
        QCOMPARE(current.last(), std::nullopt);
        QVERIFY(!current.done); // the holder's stream never ends
        // The row is still in the file, as the read after the next initDatabase() shows. A closed
        // storage simply answers as if it were empty.
        QCOMPARE(await(s.getCachedSchedule(QStringLiteral("week_0"))), std::nullopt);

        s.initDatabase(QStringLiteral("7"));
        QVERIFY(s.db() != first); // a new database object over the same file
        QCOMPARE(await(s.getCachedSchedule(QStringLiteral("week_0"))), QStringLiteral("{\"w\":0}"));
        // Opening does not wait for the profile. It is read afterwards, so the test waits until
        // the still open stream delivers a user.
        QVERIFY(pylo::test::spinUntil([&] { return current.last().has_value(); }));
        QCOMPARE(current.last()->name, QStringLiteral("Аня"));
    }

    void newsMapsBothWaysWithTheDefaultsOfAnEmptyRow() {
        LocalStorageImpl &s = *m_storage;
        s.initDatabase(QStringLiteral("7"));
        StreamRecorder<QList<NewsItem>> feed(s.watchNewsList(20, 0));
        // The second item has no author, slug or cover, to see what is filled in when it is read
        // back.
        await(s.insertNewsList({item(QStringLiteral("a"), QStringLiteral("Редакция"), QStringLiteral("news-a"),
                                     QStringLiteral("https://c/a.png"), 200),
                                item(QStringLiteral("b"), QString(), QString(), std::nullopt, 100)}));
        // Written again without author, slug and cover: the stored ones stay.
        await(s.insertNewsList({item(QStringLiteral("a"), QString(), QString(), std::nullopt, 300)}));
        settle();
        QCOMPARE(feed.last().size(), 2);
        // Item "a" comes first because its second write moved it to 300, ahead of "b" at 100.
        NewsItem a = feed.last()[0];
        QCOMPARE(a.id, QStringLiteral("a"));
        // The second write passed an empty author, and the stored one survived. Empty text is
        // therefore handled like a missing value when an item is turned into a row.
        QCOMPARE(a.authorName, QStringLiteral("Редакция"));
        QCOMPARE(a.slug, QStringLiteral("news-a"));
        QCOMPARE(a.coverUrl, QStringLiteral("https://c/a.png"));
        QCOMPARE(a.publishedAt, 300);
        QCOMPARE(a.createdAt, std::nullopt); // not stored
        QCOMPARE(a.status, std::nullopt);
        const NewsItem b = feed.last()[1];
        // The default author is supplied when the row is read, not when it is written. Had it been
        // written, the second write of "a" above would have replaced its stored author with it.
        QCOMPARE(b.authorName, QStringLiteral("Пило"));
        QCOMPARE(b.slug, QString());
        QCOMPARE(b.coverUrl, std::nullopt);

        StreamRecorder<std::optional<NewsDetail>> article(s.watchNewsDetail(QStringLiteral("a")));
        NewsDetail d;
        d.id = QStringLiteral("a");
        d.title = QStringLiteral("Статья");
        d.content = QStringLiteral("<p>Текст</p>");
        d.createdAt = 1;
        d.publishedAt = 300;
        d.status = QStringLiteral("published");
        await(s.insertNewsDetail(d));
        settle();
        // The expected article differs from the one written in three places: the author gets the
        // default, and creation time and status are lost because they are not stored.
        NewsDetail expected = d;
        expected.authorName = QStringLiteral("Пило");
        expected.createdAt.reset();
        expected.status.reset();
        QCOMPARE(article.last(), expected);
        // Looks at the column itself, because the mapped article cannot show how a missing gallery
        // is stored. ifnull() turns SQL NULL into a text, which tells it apart from an empty
        // string.
        RawSqlite raw(fileOf(QStringLiteral("7")));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT ifnull(gallery_urls, 'NULL') FROM news_detail_cache")),
                 QStringLiteral("NULL"));
    }

    void settingsAndScheduleAreForwarded() {
        LocalStorageImpl &s = *m_storage;
        s.initDatabase(QStringLiteral("7"));
        // Of the three watched keys only two are ever written, so the map must not contain
        // "group_name". The write of "cache_faculties" must not show up in it either.
        StreamRecorder<QMap<QString, QString>> rec(
            s.watchSettings({QStringLiteral("work_mode"), QStringLiteral("group_name"), QStringLiteral("teacher_name")}));
        await(s.setSetting(QStringLiteral("work_mode"), QStringLiteral("teacher")));
        await(s.setSetting(QStringLiteral("teacher_name"), QStringLiteral("Иванов И. И.")));
        await(s.setSetting(QStringLiteral("cache_faculties"), QStringLiteral("[]")));
        settle();
        QCOMPARE(rec.last(), (QMap<QString, QString>{{QStringLiteral("work_mode"), QStringLiteral("teacher")},
                                                     {QStringLiteral("teacher_name"), QStringLiteral("Иванов И. И.")}}));
        await(s.cacheSchedule(QStringLiteral("teacher_X_0"), QStringLiteral("{}"), 3600));
        QCOMPARE(await(s.getCachedSchedule(QStringLiteral("teacher_X_0"))), QStringLiteral("{}"));
        await(s.invalidateScheduleCache());
        QCOMPARE(await(s.getCachedSchedule(QStringLiteral("teacher_X_0"))), std::nullopt);
        // Custom themes are reached through the open database.
        QCOMPARE(await(s.db()->customThemesDao().insertTheme({std::nullopt, QStringLiteral("{}"), true})), 1);
        // Failures pass through unchanged.
        RawSqlite(fileOf(QStringLiteral("7")))
            .exec(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Once a database is open, a refused write is reported to the caller. The silent
        // completion seen without a database applies only to that state.
        QVERIFY_THROWS_EXCEPTION(sql::SqlError, await(s.setSetting(QStringLiteral("new_key"), QStringLiteral("v"))));
    }

    void aDamagedFileAtTheUsersPathIsKeptAsideAndAFreshOneUsed() {
        LocalStorageImpl &s = *m_storage;
        // No database has been opened here yet, so the directory for the planted file has to be
        // created by hand.
        QDir().mkpath(m_home);
        QFile garbage(fileOf(QStringLiteral("13")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // A block without the header that SQLite expects at the start of a file. Its size is
        // checked later to recognise the same file under its new name.
        garbage.write(QByteArray(4096, '\x07'));
        garbage.close();
        StreamRecorder<std::optional<User>> current(s.watchUserProfile());
        s.initDatabase(QStringLiteral("13")); // the profile watch meets the damaged file first
        // initDatabase() returns before the damage has been dealt with, so the test waits for the
        // renamed file to appear. The pattern leaves open what follows "damaged-".
        QVERIFY(pylo::test::spinUntil(
            [&] { return !QDir(m_home).entryList({QStringLiteral("pylo_hub_13.db.damaged-*")}, QDir::Files).isEmpty(); }));
        // The full size shows that the damaged file was set aside with its content instead of
        // being cut short or overwritten.
        QCOMPARE(QFileInfo(QDir(m_home).filePath(
                               QDir(m_home).entryList({QStringLiteral("pylo_hub_13.db.damaged-*")}, QDir::Files).front()))
                     .size(),
                 4096);
        // The storage is usable again without another initDatabase() call.
        await(s.setSetting(QStringLiteral("work_mode"), QStringLiteral("student")));
        QCOMPARE(await(s.getSetting(QStringLiteral("work_mode"))), QStringLiteral("student"));
        // The profile watch runs again once the fresh file is written to.
        await(s.insertUserProfile(user(13, QStringLiteral("Вера"))));
        QVERIFY(pylo::test::spinUntil([&] { return current.last().has_value(); }));
        QCOMPARE(current.last()->id, 13);
    }

private:
    QTemporaryDir m_dir;
    // Set by init() before the storage object is made; fileOf() depends on it.
    QString m_home;
    // Destroyed before the directory, since it is declared after it.
    std::unique_ptr<LocalStorageImpl> m_storage;
    int m_n = 0;
};

QTEST_GUILESS_MAIN(TstLocalStorage)
#include "tst_local_storage.moc"
