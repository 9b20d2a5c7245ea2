// The data access objects over a real per-user database file: what each statement stores and
// answers, and when their watches deliver.
#include <QtTest>

#include <QTemporaryDir>

#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/news_dao.h"
#include "data/datasources/local/schedule_cache_dao.h"
#include "data/datasources/local/settings_dao.h"
#include "data/datasources/local/user_profile_dao.h"
#include "raw_sqlite.h"
#include "stream_recorder.h"
#include "test_await.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::core::sql;
using pylo::test::await;
using pylo::test::RawSqlite;
using pylo::test::StreamRecorder;

namespace {

// Builds a list row whose title follows from the id: id "1" gives "title 1". The row's fields take
// cover before author, the reverse of the parameter order, and the sixth field stays null. Author
// and cover default to null, so a test can write the same id again without them.
NewsCacheData news(QString id, std::optional<qint64> date, std::optional<QString> author = std::nullopt,
                   std::optional<QString> cover = std::nullopt) {
    return {id, QStringLiteral("title ") + id, QStringLiteral("preview"), date, cover, std::nullopt, author};
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as which rows
// came back.
QStringList idsOf(const QList<NewsCacheData> &rows) {
    QStringList out;
    for (const auto &r : rows)
        out << r.id;
    return out;
}

// Makes comparisons independent of the order in which rows are read. Two rows with the same key
// would collapse into the later one, so row counts are checked separately on the file.
QMap<QString, QString> asMap(const QList<AppSetting> &rows) {
    QMap<QString, QString> out;
    for (const auto &r : rows)
        out.insert(r.key, r.value);
    return out;
}

// The id is left absent so that the database assigns it. An absent active flag is not the same as
// a given false: an insert without it reads back as inactive, and an update without it leaves the
// stored flag alone.
CustomThemesCompanion theme(QString payload, std::optional<bool> active = std::nullopt) {
    return {std::nullopt, std::move(payload), active};
}

} // namespace

// Each test works on its own database file, opened in init() and closed in cleanup(). Tests act
// through a DAO, call settle() before they look at a StreamRecorder, and use raw() where they need
// to see or prepare the file without the DAO.
class TstLocalDaos : public QObject {
    Q_OBJECT

    // Everything issued before has run and its deliveries have arrived.
    void settle() {
        // The query has no use for its answer. It is issued after the test's own statements, so
        // once it has completed those have run too; draining the event loop then lets the watch
        // deliveries reach their recorders. Checks such as "count is still 1" would prove nothing
        // without this wait.
        await(m_db->sql().query(Statement(QStringLiteral("SELECT 1"))));
        pylo::test::drainEvents(10);
    }
    // Opens the file by its path instead of going through m_db, so what it counts is what the file
    // really holds. It also lets a test add triggers, which the DAOs have no call for.
    RawSqlite raw() { return RawSqlite(m_db->filePath()); }

private slots:
    // The growing number serves as the user id and thereby gives each test a new, empty file,
    // although the tests share one directory.
    void init() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<AppDatabase>(QString::number(++m_n), m_dir.path());
        // Waits until the database answers, so its tables exist before the test body runs. The
        // rollback test depends on this: it creates a trigger on news_cache before any DAO
        // statement has been issued.
        await(m_db->sql().query(Statement(QStringLiteral("SELECT 1"))));
    }
    void cleanup() {
        // The pointer is null after the test that closes and resets the database itself. In the
        // other tests the close has to complete before the object is destroyed.
        if (m_db)
            await(m_db->close());
        m_db.reset();
    }

    void settingsAreReplacedAddedAndDeletedByExactKey() {
        SettingsDao dao(*m_db);
        await(dao.setSetting(QStringLiteral("work_mode"), QStringLiteral("student")));
        await(dao.setSetting(QStringLiteral("work_mode"), QStringLiteral("teacher")));
        await(dao.setSetting(QStringLiteral("group_name"), QStringLiteral("ИВТ-21")));
        QCOMPARE(await(dao.getSetting(QStringLiteral("work_mode"))), QStringLiteral("teacher"));
        // Three writes leave two rows, because the second write of "work_mode" replaced the first
        // one's value instead of adding a row.
        QCOMPARE(raw().scalar(QStringLiteral("SELECT count(*) FROM app_settings")), QStringLiteral("2"));
        // Keys are taken as given: no trimming, no case folding.
        QCOMPARE(await(dao.getSetting(QStringLiteral(" work_mode"))), std::nullopt);
        QCOMPARE(await(dao.getSetting(QStringLiteral("Work_Mode"))), std::nullopt);
        await(dao.deleteSetting(QStringLiteral("work_mode")));
        QCOMPARE(await(dao.getSetting(QStringLiteral("work_mode"))), std::nullopt);
        QCOMPARE(await(dao.getSetting(QStringLiteral("group_name"))), QStringLiteral("ИВТ-21"));
    }

    // Follows one watch through four writes. The delivery count goes 1, 1, 2, 3: the first list, a
    // deletion without a match, a write of an unwatched key, and a deletion of a watched row.
    void settingsWatchDeliversTheKeysThatHaveRows() {
        SettingsDao dao(*m_db);
        await(dao.setSetting(QStringLiteral("work_mode"), QStringLiteral("student")));
        await(dao.setSetting(QStringLiteral("group_name"), QStringLiteral("A")));
        // "teacher_name" has no row. The watch leaves such a key out of the list instead of
        // delivering it with an empty value.
        StreamRecorder<QList<AppSetting>> rec(
            dao.watchMultiple({QStringLiteral("work_mode"), QStringLiteral("group_name"), QStringLiteral("teacher_name")}));
        settle();
        QCOMPARE(rec.count(), 1);
        const QMap<QString, QString> both{{QStringLiteral("work_mode"), QStringLiteral("student")},
                                          {QStringLiteral("group_name"), QStringLiteral("A")}};
        QCOMPARE(asMap(rec.last()), both);
        // A deletion that matches nothing changes nothing and wakes nothing.
        await(dao.deleteSetting(QStringLiteral("teacher_name")));
        settle();
        QCOMPARE(rec.count(), 1);
        // A write of any other key of the table delivers the same list again.
        await(dao.setSetting(QStringLiteral("cache_faculties"), QStringLiteral("[]")));
        settle();
        QCOMPARE(rec.count(), 2);
        QCOMPARE(asMap(rec.last()), both);
        await(dao.deleteSetting(QStringLiteral("group_name")));
        settle();
        QCOMPARE(rec.count(), 3);
        QCOMPARE(asMap(rec.last()), (QMap<QString, QString>{{QStringLiteral("work_mode"), QStringLiteral("student")}}));
    }

    void scheduleCacheStampsRewritesAndClears() {
        ScheduleCacheDao dao(*m_db);
        // The stored time has no milliseconds, so the lower bound is moved back by a second. A
        // write at 12:00:00.400 is stored as 12:00:00, which would lie before an unadjusted
        // reading of 12:00:00.300.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        await(dao.cacheSchedule(QStringLiteral("week_A_0"), QStringLiteral("{\"days\":[]}"), 3600));
        StreamRecorder<std::optional<QString>> rec(dao.watchSchedule(QStringLiteral("week_A_0")));
        // A key without a row still gets a first delivery, the absent value, so a listener learns
        // that nothing is cached.
        StreamRecorder<std::optional<QString>> missing(dao.watchSchedule(QStringLiteral("week_A_1")));
        settle();
        QCOMPARE(rec.last(), QStringLiteral("{\"days\":[]}"));
        QCOMPARE(missing.last(), std::nullopt);
        const Rows stored = await(m_db->sql().query(Statement(QStringLiteral("SELECT * FROM cached_schedule_weeks"))));
        // Only one key has been written so far, so the first row is the one to check.
        const CachedScheduleWeek row = CachedScheduleWeek::fromRow(stored[0]);
        QCOMPARE(row.ttlSeconds, 3600);
        QVERIFY(row.cachedAt >= before && row.cachedAt <= QDateTime::currentDateTime());
        QCOMPARE(row.cachedAt.time().msec(), 0);

        // Another key's write, and the same payload again, both deliver the unchanged payload.
        await(dao.cacheSchedule(QStringLiteral("week_A_-1"), QStringLiteral("{}"), 3600));
        await(dao.cacheSchedule(QStringLiteral("week_A_0"), QStringLiteral("{\"days\":[]}"), 3600));
        settle();
        // A lower bound, not an exact count: the two writes follow each other without a settle()
        // between them, so their deliveries may be merged into one.
        QVERIFY(rec.count() >= 2);
        QCOMPARE(rec.last(), QStringLiteral("{\"days\":[]}"));
        QCOMPARE(await(dao.getCachedSchedule(QStringLiteral("week_A_-1"))), QStringLiteral("{}"));

        // The number of deliveries so far is not fixed, so the following checks count from here.
        // Clearing removes two rows and still adds exactly one delivery.
        const int beforeClear = rec.count();
        await(dao.clearCache());
        settle();
        QCOMPARE(rec.count(), beforeClear + 1);
        QCOMPARE(rec.last(), std::nullopt);
        QCOMPARE(missing.last(), std::nullopt);
        QCOMPARE(await(dao.getCachedSchedule(QStringLiteral("week_A_-1"))), std::nullopt);
        // Clearing an empty table changes nothing and wakes nothing.
        await(dao.clearCache());
        settle();
        QCOMPARE(rec.count(), beforeClear + 1);
    }

    // Writes each id twice and expects a merge, first for list rows and then for details: values
    // present in the second write replace the stored ones, while nulls leave them as they are.
    void newsRowsKeepStoredFieldsThatANewRowLacks() {
        NewsDao dao(*m_db);
        await(dao.insertNewsList(
            {news(QStringLiteral("1"), 100, QStringLiteral("Редакция"), QStringLiteral("https://c/1.png"))}));
        // Carries a date but no author and no cover. The date moves from 100 to 200 and the other
        // two survive, so a null in such a row means "not known" and cannot be used to erase a
        // stored value.
        await(dao.insertNewsList({news(QStringLiteral("1"), 200)}));
        StreamRecorder<QList<NewsCacheData>> rec(dao.watchNewsList(20, 0));
        settle();
        QCOMPARE(rec.last().size(), 1);
        QCOMPARE(rec.last()[0].authorName, QStringLiteral("Редакция"));
        QCOMPARE(rec.last()[0].imageUrl, QStringLiteral("https://c/1.png"));
        QCOMPARE(rec.last()[0].date, 200);

        await(dao.insertNewsDetail({QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("<p>a</p>"), 5,
                                    QStringLiteral("c"), QStringLiteral("author"), std::nullopt}));
        StreamRecorder<std::optional<NewsDetailCacheData>> detail(dao.watchNewsDetail(QStringLiteral("1")));
        StreamRecorder<std::optional<NewsDetailCacheData>> none(dao.watchNewsDetail(QStringLiteral("2")));
        settle();
        // Title and text are replaced. The date 5, the cover "c" and the author come from the
        // first write, and the last field is null in both writes and so stays null.
        await(dao.insertNewsDetail({QStringLiteral("1"), QStringLiteral("t2"), QStringLiteral("<p>b</p>"), std::nullopt,
                                    std::nullopt, std::nullopt, std::nullopt}));
        settle();
        const NewsDetailCacheData expected{
            QStringLiteral("1"),      QStringLiteral("t2"), QStringLiteral("<p>b</p>"), 5, QStringLiteral("c"),
            QStringLiteral("author"), std::nullopt};
        QCOMPARE(detail.last(), expected);
        QCOMPARE(none.last(), std::nullopt);
    }

    void newsListIsOneBatchNewestFirstWithUndatedLast() {
        NewsDao dao(*m_db);
        // The watch starts before anything is written, so its first delivery is the empty list and
        // every later count is measured from 1.
        StreamRecorder<QList<NewsCacheData>> rec(dao.watchNewsList(20, 0));
        settle();
        QCOMPARE(rec.count(), 1);
        await(dao.insertNewsList({}));
        settle();
        QCOMPARE(rec.count(), 1); // nothing written, nobody woken

        // Dates run from 1001 for d1 to 1025 for d25, so a higher number means newer. The row
        // without a date has to sort behind all of them.
        QList<NewsCacheData> rows;
        for (int i = 1; i <= 25; ++i)
            rows << news(QStringLiteral("d%1").arg(i), 1000 + i);
        rows << news(QStringLiteral("undated"), std::nullopt);
        await(dao.insertNewsList(rows));
        settle();
        QCOMPARE(rec.count(), 2); // 26 rows, one wake-up
        QStringList newest;
        // The first page holds 20 rows, d25 down to d6. The remaining d5 to d1 and the undated row
        // belong to the next page.
        for (int i = 25; i > 5; --i)
            newest << QStringLiteral("d%1").arg(i);
        QCOMPARE(idsOf(rec.last()), newest);

        // Limit 20 with offset 20 skips the first page, which leaves 26 - 20 = 6 rows.
        StreamRecorder<QList<NewsCacheData>> tail(dao.watchNewsList(20, 20));
        settle();
        QCOMPARE(idsOf(tail.last()), (QStringList{QStringLiteral("d5"), QStringLiteral("d4"), QStringLiteral("d3"),
                                                  QStringLiteral("d2"), QStringLiteral("d1"), QStringLiteral("undated")}));
        QCOMPARE(raw().scalar(QStringLiteral("SELECT count(*) FROM news_cache")), QStringLiteral("26")); // never trimmed
    }

    void aFailingRowRollsBackTheWholeNewsBatch() {
        NewsDao dao(*m_db);
        // The trigger refuses one id only. In the batch below that id is second of three, so "ok1"
        // has already been inserted when the failure comes and must be undone.
        raw().exec(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON news_cache WHEN NEW.id = 'bad' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        StreamRecorder<QList<NewsCacheData>> rec(dao.watchNewsList(20, 0));
        settle();
        QVERIFY_THROWS_EXCEPTION(SqlError,
                                 await(dao.insertNewsList({news(QStringLiteral("ok1"), 1), news(QStringLiteral("bad"), 2),
                                                           news(QStringLiteral("ok2"), 3)})));
        settle();
        // A batch that was rolled back wakes nobody: the only delivery remains the first, empty
        // list.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(raw().scalar(QStringLiteral("SELECT count(*) FROM news_cache")), QStringLiteral("0"));
    }

    // Writes the same profile twice, then a second one with another id, and compares the direct
    // read with the watch at each stage.
    void profileIsOneRowThatKeepsItsAvatar() {
        UserProfileDao dao(*m_db);
        QCOMPARE(await(dao.getUserProfile()), std::nullopt);
        StreamRecorder<std::optional<UserProfileCacheData>> rec(dao.watchUserProfile());
        settle();
        QCOMPARE(rec.last(), std::nullopt);
        UserProfileCacheData ann{7,
                                 QStringLiteral("Иванова"),
                                 QStringLiteral("Анна"),
                                 std::nullopt,
                                 QStringLiteral("ann"),
                                 false,
                                 true,
                                 QStringLiteral("moodle.ann"),
                                 false,
                                 QStringLiteral("https://a/7.png")};
        await(dao.insertUserProfile(ann));
        UserProfileCacheData later = ann;
        // One write checks both halves of the merge: the changed admin flag must be stored, and
        // the missing avatar must not remove the cached one. The expected value is therefore this
        // profile with the avatar put back.
        later.avatar.reset();
        later.isAdmin = true;
        await(dao.insertUserProfile(later));
        settle();
        later.avatar = ann.avatar;
        QCOMPARE(await(dao.getUserProfile()), later);
        QCOMPARE(rec.last(), later);

        // A second row breaks the table's rule: the read fails, the watch reports an error event.
        UserProfileCacheData other = ann;
        // Profiles are replaced by id, so a different id adds a row next to the first. The write
        // itself succeeds; only reading fails afterwards.
        other.id = 8;
        await(dao.insertUserProfile(other));
        settle();
        QVERIFY_THROWS_EXCEPTION(StateError, await(dao.getUserProfile()));
        // An error event does not end the stream: done stays false, so listeners must handle
        // errors and the end separately.
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY(!rec.done);
    }

    // Walks one table through insert, activation, update and deletion. The steps build on each
    // other: ids and active flags checked later come from the rows inserted at the start.
    void customThemes() {
        // This DAO is owned by the database, unlike the ones the other tests construct, so the
        // reference must not be used after m_db is reset.
        CustomThemesDao &dao = m_db->customThemesDao();
        QCOMPARE(await(dao.getAllThemes()), QList<CustomTheme>{});
        QCOMPARE(await(dao.getActiveTheme()), std::nullopt);
        const qint64 a = await(dao.insertTheme(theme(QStringLiteral("{\"_name\":\"a\"}"))));
        const qint64 b = await(dao.insertTheme(theme(QStringLiteral("{\"_name\":\"b\"}"), true)));
        const qint64 c = await(dao.insertTheme(theme(QStringLiteral("{\"_name\":\"c\"}"))));
        // The file is new, so ids are assigned from 1 in the order of the inserts. The literal ids
        // further down rely on that.
        QCOMPARE((QList<qint64>{a, b, c}), (QList<qint64>{1, 2, 3}));
        QCOMPARE(await(dao.getActiveTheme())->id, b);

        // Activating c must also deactivate b. The list read next shows both sides: b at index 1
        // is now false and c at index 2 is true.
        await(dao.setActiveTheme(c));
        const QList<CustomTheme> all = await(dao.getAllThemes());
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0], (CustomTheme{1, QStringLiteral("{\"_name\":\"a\"}"), false}));
        QCOMPARE(all[1].isActive, false);
        QCOMPARE(all[2].isActive, true);

        QVERIFY(await(dao.updateTheme(a, {std::nullopt, QStringLiteral("{\"_name\":\"a2\"}"), std::nullopt})));
        QCOMPARE(await(dao.getThemeById(a))->jsonPayload, QStringLiteral("{\"_name\":\"a2\"}"));
        QCOMPARE(await(dao.getThemeById(a))->isActive, false); // only present values are written
        // A missing id is an answer here, not an error: the update returns false, the deletion
        // returns 0 rows and the read returns the absent value.
        QVERIFY(!await(dao.updateTheme(99, {std::nullopt, QStringLiteral("{}"), std::nullopt})));
        QCOMPARE(await(dao.deleteTheme(99)), 0);
        QCOMPARE(await(dao.getThemeById(99)), std::nullopt);

        // A theme without its payload is refused before any SQL runs.
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(dao.insertTheme({std::nullopt, std::nullopt, true})));
        QCOMPARE(await(dao.getAllThemes()).size(), 3);

        // An id that no row has: the transaction commits with no row active.
        await(dao.setActiveTheme(99));
        // The previously active theme c has been deactivated even though nothing took its place,
        // so callers must allow for there being no active theme.
        QCOMPARE(await(dao.getActiveTheme()), std::nullopt);

        // Two active rows cannot come from the DAO; written by hand, reading the active one fails.
        await(m_db->sql().execute(Statement(QStringLiteral("UPDATE custom_themes SET is_active = 1 WHERE id IN (1, 2)"))));
        QVERIFY_THROWS_EXCEPTION(StateError, await(dao.getActiveTheme()));
    }

    void failedActivationKeepsThePreviousActiveTheme() {
        CustomThemesDao &dao = m_db->customThemesDao();
        await(dao.insertTheme(theme(QStringLiteral("{}"), true)));
        const qint64 refused = await(dao.insertTheme(theme(QStringLiteral("{}"))));
        // Only switching the given row on is refused; switching other rows off passes the trigger.
        // Without a transaction around both steps, the failed call could leave theme 1 inactive
        // and no theme active at all.
        raw().exec(QStringLiteral("CREATE TRIGGER refuse_activation BEFORE UPDATE OF is_active ON custom_themes "
                                  "WHEN NEW.id = %1 AND NEW.is_active = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(refused));
        QVERIFY_THROWS_EXCEPTION(SqlError, await(dao.setActiveTheme(refused)));
        QCOMPARE(await(dao.getActiveTheme())->id, 1);
    }

    void watchesEndWhenTheirDatabaseCloses() {
        SettingsDao settings(*m_db);
        NewsDao newsDao(*m_db);
        StreamRecorder<QList<AppSetting>> a(settings.watchMultiple({QStringLiteral("x")}));
        StreamRecorder<QList<NewsCacheData>> b(newsDao.watchNewsList(20, 0));
        settle();
        await(m_db->close());
        // The ends of the two streams are waited for because they need not have arrived yet when
        // close() completes.
        QVERIFY(pylo::test::spinUntil([&] { return a.done && b.done; }));
        // A DAO may outlive the open database. Its calls then fail with an error of their own, so
        // a closed database cannot be mistaken for a missing setting.
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, await(settings.getSetting(QStringLiteral("x"))));
        // Leaves the pointer null, so cleanup() does not close the database a second time.
        m_db.reset();
    }

private:
    // Declared before m_db and therefore destroyed after it: the directory is removed only once
    // the database object is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    int m_n = 0;
};

QTEST_GUILESS_MAIN(TstLocalDaos)
#include "tst_local_daos.moc"
