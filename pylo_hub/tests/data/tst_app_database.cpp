// The per-user database file: a new file, the upgrade from every older version (fixture files
// written here with plain SQLite in the layouts those versions had), a step that really fails,
// the stored forms and constraints, and what the sqlite3 tool sees in a file the program wrote.
#include <QtTest>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/settings_dao.h"
#include "log_capture.h"
#include "raw_sqlite.h"
#include "test_await.h"

using namespace pylo::hub;
using namespace pylo::core::sql;
using pylo::test::await;
using pylo::test::RawSqlite;

namespace {

// The order counts: the new-file test compares this list unsorted with sqlite_master read by
// rowid, which is the order in which a fresh file's tables were made. Where order has no meaning,
// the tests sort a copy.
const QStringList kTablesInCreationOrder{
    QStringLiteral("cached_schedule_weeks"), QStringLiteral("app_settings"),       QStringLiteral("news_cache"),
    QStringLiteral("news_detail_cache"),     QStringLiteral("user_profile_cache"), QStringLiteral("custom_themes")};

// Writes a file as the program left it at `version`: the tables the steps up to it had created,
// in the layout of that time, each with one row.
void writeFixture(const QString &path, int version) {
    RawSqlite raw(path);
    if (version > AppDatabase::kSchemaVersion) {
        // A file from a later program: today's tables (as far as we know them), with rows.
        for (const TableDef *t :
             {&AppDatabase::cachedScheduleWeeks(), &AppDatabase::appSettings(), &AppDatabase::newsCache(),
              &AppDatabase::newsDetailCache(), &AppDatabase::userProfileCache(), &AppDatabase::customThemes()})
            raw.exec(t->createSql());
        // Only settings, news and the profile get a row in this branch. Weeks, news details and
        // themes stay empty, which is why the upgrade test expects a count of 0 for them at
        // version 12.
        raw.exec(QStringLiteral("INSERT INTO app_settings VALUES ('work_mode', 'student')"));
        raw.exec(QStringLiteral("INSERT INTO news_cache (id, title, preview_text) VALUES ('n1', 't', 'p')"));
        raw.exec(QStringLiteral(
            "INSERT INTO user_profile_cache (id, name, username, is_admin, is_developer) VALUES (7, 'Ann', 'ann', 0, 1)"));
        raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        return;
    }
    // Every older version has this table. Versions 1 and 2 get nothing else, so their fixtures
    // differ only in the user_version written at the end.
    raw.exec(QStringLiteral(
        "CREATE TABLE \"app_settings\" (\"key\" TEXT NOT NULL, \"value\" TEXT NOT NULL, PRIMARY KEY (\"key\"))"));
    raw.exec(QStringLiteral("INSERT INTO app_settings VALUES ('work_mode', 'student')"));
    if (version >= 3) {
        // The placeholder sits before PRIMARY KEY because SQL wants table constraints after the
        // last column. At 3 and 4 it is filled with nothing, so step 5 has a column to add; from 5
        // on author_name is already there.
        raw.exec(QStringLiteral("CREATE TABLE \"news_cache\" (\"id\" TEXT NOT NULL, \"title\" TEXT NOT NULL, "
                                "\"preview_text\" TEXT NOT NULL, "
                                "\"date\" INTEGER NULL, \"image_url\" TEXT NULL, \"url\" TEXT NULL%1, PRIMARY KEY (\"id\"))")
                     .arg(version >= 5 ? QStringLiteral(", \"author_name\" TEXT NULL") : QString()));
        raw.exec(QStringLiteral("INSERT INTO news_cache (id, title, preview_text, date) VALUES ('n1', 't', 'p', 1)"));
        raw.exec(QStringLiteral("CREATE TABLE \"news_detail_cache\" (\"id\" TEXT NOT NULL, \"title\" TEXT NOT NULL, "
                                "\"content_html\" TEXT NOT NULL, \"date\" INTEGER NULL, \"image_url\" TEXT NULL, "
                                "\"author\" TEXT NULL, \"gallery_urls\" TEXT NULL, PRIMARY KEY (\"id\"))"));
        raw.exec(QStringLiteral("INSERT INTO news_detail_cache (id, title, content_html) VALUES ('n1', 't', '<p>')"));
    }
    if (version >= 4) {
        // Taken from today's definition, so this fixture holds only as long as the table's layout
        // has not changed since version 4. A later change to it needs the old CREATE statement
        // written out here, as for the news tables.
        raw.exec(AppDatabase::cachedScheduleWeeks().createSql());
        raw.exec(QStringLiteral(
            "INSERT INTO cached_schedule_weeks (cache_key, json_payload, cached_at) VALUES ('week_0', '{}', 5)"));
    }
    if (version >= 6) {
        // Versions 6 and 7 lack avatar, which leaves step 8 a real column to add; at 8 it is
        // present. The row below leaves out is_banned and so relies on its default of 0.
        raw.exec(QStringLiteral(
                     "CREATE TABLE \"user_profile_cache\" (\"id\" INTEGER NOT NULL, \"lastname\" TEXT NULL, \"name\" TEXT "
                     "NOT NULL, "
                     "\"firstname\" TEXT NULL, \"username\" TEXT NOT NULL, "
                     "\"is_admin\" INTEGER NOT NULL CHECK (\"is_admin\" IN (0, 1)), "
                     "\"is_developer\" INTEGER NOT NULL CHECK (\"is_developer\" IN (0, 1)), \"moodle_username\" TEXT NULL, "
                     "\"is_banned\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_banned\" IN (0, 1))%1, PRIMARY KEY (\"id\"))")
                     .arg(version >= 8 ? QStringLiteral(", \"avatar\" TEXT NULL") : QString()));
        raw.exec(QStringLiteral(
            "INSERT INTO user_profile_cache (id, name, username, is_admin, is_developer) VALUES (7, 'Ann', 'ann', 0, 1)"));
    }
    if (version >= 7) {
        raw.exec(AppDatabase::customThemes().createSql());
        raw.exec(QStringLiteral("INSERT INTO custom_themes (json_payload, is_active) VALUES ('{}', 1)"));
    }
    raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Name, type, NOT NULL, default and key position of every column, as SQLite reports them.
QStringList layoutOf(RawSqlite &raw, const QString &table) {
    // In SQL, joining anything with NULL gives NULL, so without ifnull a column that has no
    // default would lose its whole line. The key column of app_settings reads "key TEXT 1 - 1",
    // and is_banned reads "is_banned INTEGER 1 0 0". CHECK clauses are not part of this report;
    // storedFormsDefaultsAndConstraints tries those by writing bad values.
    return raw.column(
        QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || ifnull(dflt_value, '-') || ' ' || pk "
                       "FROM pragma_table_info('%1')")
            .arg(table));
}

} // namespace

// Several tests follow one pattern: let AppDatabase work on a file, close it, then inspect the
// file through a separate RawSqlite connection, so that what is checked is what reached the disk
// and not what the program reports about itself.
class TstAppDatabase : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. The rows of the
    // upgrade test all use user id 7, so they depend on getting a new directory here; otherwise
    // one row would open the file left by the row before.
    void init() {
        QVERIFY(m_dir.isValid());
        m_sub = m_dir.filePath(QString::number(++m_n));
        QDir().mkpath(m_sub);
        // The reference: a new file's layout, made by the program itself.
        if (m_reference.isEmpty()) {
            // This file lies in the parent directory, not in m_sub, so tests that list or reuse
            // their own directory do not meet it. The query's result is of no interest: running a
            // statement gets the file opened and its tables created before the layouts are read.
            AppDatabase fresh(QStringLiteral("ref"), m_dir.path());
            await(fresh.sql().query(Statement(QStringLiteral("SELECT 1"))));
            await(fresh.close());
            RawSqlite raw(fresh.filePath());
            for (const auto &t : kTablesInCreationOrder)
                m_reference.insert(t, layoutOf(raw, t));
        }
    }

    void newFileLiesInTheDocumentsDirectoryWithSixTables() {
        pylo::test::LogCapture log;
        AppDatabase db(QStringLiteral("42"));
        const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                     .filePath(QStringLiteral("pylo_hub_42.db"));
        QCOMPARE(db.filePath(), expected);
        // Here the file goes to the user's Documents directory rather than a temporary one, so a
        // file left by an interrupted run has to go first. Otherwise the test would open an
        // existing database instead of creating one.
        QFile::remove(expected);
        QCOMPARE(db.userId(), QStringLiteral("42"));
        QVERIFY(!QFileInfo::exists(expected));
        SettingsDao settings(db);
        // A key that was never stored reads as nullopt, not as an empty text. This is also the
        // first statement on the database, and the file has to exist after it.
        QCOMPARE(await(settings.getSetting(QStringLiteral("warmup_db_connection"))), std::nullopt);
        await(db.close());
        QVERIFY(QFileInfo::exists(expected));
        RawSqlite raw(expected);
        QCOMPARE(raw.userVersion(), 9);
        QCOMPARE(raw.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")),
                 kTablesInCreationOrder);
        // SQLite makes an index of its own for each TEXT primary key, named sqlite_autoindex and
        // so on. Those are left out of the count, so 0 means that the program adds no index,
        // trigger or view itself.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('index', 'trigger', 'view') "
                                           "AND name NOT LIKE 'sqlite_autoindex%'")),
                 QStringLiteral("0"));
        // Creating a new file must not pass for an upgrade from version 0.
        QVERIFY(!log.contains(QStringLiteral("Upgrading database")));
        QFile::remove(expected);
    }

    void sqliteToolSeesVersionNineAndTheSixTables() {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (tool.isEmpty())
            QSKIP("the sqlite3 command-line tool is not installed");
        AppDatabase db(QStringLiteral("5"), m_sub);
        SettingsDao settings(db);
        await(settings.setSetting(QStringLiteral("work_mode"), QStringLiteral("teacher")));
        await(db.close());
        const auto run = [&](const QString &command) {
            QProcess p;
            p.start(tool, {QStringLiteral("-batch"), db.filePath(), command});
            // QVERIFY leaves its function with a plain return, which does not compile in a lambda
            // that returns a QString. The inner void lambda takes that return, so a timeout is
            // recorded as a failure while run still goes on to its own return.
            [&] { QVERIFY(p.waitForFinished(20000)); }();
            return QString::fromUtf8(p.readAllStandardOutput()).simplified();
        };
        QCOMPARE(run(QStringLiteral("PRAGMA user_version;")), QStringLiteral("9"));
        // The tool prints table names in padded columns. simplified() has already reduced the
        // padding to single blanks, so a split on blanks gives the names; both lists are then
        // sorted because the tool's order is not the creation order.
        QStringList tables = run(QStringLiteral(".tables")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        tables.sort();
        QStringList expected = kTablesInCreationOrder;
        expected.sort();
        QCOMPARE(tables, expected);
        QCOMPARE(run(QStringLiteral("SELECT value FROM app_settings WHERE key = 'work_mode';")), QStringLiteral("teacher"));
    }

    void olderFilesUpgradeStepByStep_data() {
        QTest::addColumn<int>("version");
        // Version 9 is missing because it is the current one and needs no upgrade. 12 stands for a
        // file from a later program, which must end up marked 9 with its rows kept.
        for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 12})
            QTest::newRow(qPrintable(QStringLiteral("version %1").arg(v))) << v;
    }
    void olderFilesUpgradeStepByStep() {
        QFETCH(int, version);
        AppDatabase db(QStringLiteral("7"), m_sub);
        // The database object already exists, but it reads the file's version only when the first
        // statement runs. The fixture can therefore be written now, at the path the object itself
        // names.
        writeFixture(db.filePath(), version);
        pylo::test::LogCapture log;
        SettingsDao settings(db);
        QCOMPARE(await(settings.getSetting(QStringLiteral("work_mode"))), QStringLiteral("student"));
        await(db.close());

        QVERIFY(log.contains(QStringLiteral("AppDatabase: Upgrading database from %1 to 9").arg(version)));
        // Steps 3 and 6 create their tables with the columns that steps 5 and 8 add, so those two
        // steps hit a duplicate column on files older than the table, are logged and count as done.
        QCOMPARE(log.contains(QStringLiteral("Error during migration step 5")), version < 3);
        // From version 5, step 6 creates the profile table with avatar included and step 8 then
        // finds it there: one logged error. From version 7 the old table lacks avatar, so step 8
        // adds it without an error. From 12 neither step logs one.
        QCOMPARE(log.contains(QStringLiteral("Error during migration step 8")), version < 6);
        for (int step : {3, 4, 6, 7, 9})
            QVERIFY2(!log.contains(QStringLiteral("Error during migration step %1").arg(step)), qPrintable(log.all()));

        RawSqlite raw(db.filePath());
        QCOMPARE(raw.userVersion(), 9);
        QStringList tables = kTablesInCreationOrder;
        tables.sort();
        QCOMPARE(raw.tables(), tables);
        for (const auto &t : kTablesInCreationOrder)
            QCOMPARE(layoutOf(raw, t), m_reference.value(t));
        // What the user had stays; only the news caches are rebuilt (step 9), so their rows go.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT value FROM app_settings")), QStringLiteral("student"));
        // At version 12 the row survives because step 9 is not run on a file that is already past
        // it.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM news_cache")),
                 version == 12 ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM news_detail_cache")), QStringLiteral("0"));
        // The fixture adds a week from version 4 on. At 12 the table exists but was never given a
        // row, so 0 there does not mean that data was lost.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM cached_schedule_weeks")),
                 version >= 4 && version != 12 ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM user_profile_cache")),
                 version >= 6 ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM custom_themes")),
                 version >= 7 && version != 12 ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void aStepThatReallyFailsRunsAgainAtTheNextOpening() {
        AppDatabase db(QStringLiteral("8"), m_sub);
        writeFixture(db.filePath(), 5);
        {
            // A name clash that makes step 6 (creating the profile table) fail for real.
            RawSqlite raw(db.filePath());
            // Tables and indexes share one set of names in SQLite, so CREATE TABLE
            // user_profile_cache fails while this index exists. Unlike a duplicate column, this
            // error must not count as a step already done.
            raw.exec(QStringLiteral("CREATE INDEX user_profile_cache ON app_settings (value)"));
        }
        {
            pylo::test::LogCapture log;
            SettingsDao settings(db);
            try {
                // The upgrade runs as part of the first statement, so its failure reaches whoever
                // sent that statement, even though reading a setting has nothing to do with the
                // profile table.
                await(settings.getSetting(QStringLiteral("work_mode")));
                QFAIL("the failed upgrade went unreported");
            } catch (const MigrationError &e) {
                QCOMPARE(e.step(), 6);
            }
            QVERIFY(log.contains(QStringLiteral("AppDatabase: Error during migration step 6")));
            await(db.close());
        }
        {
            RawSqlite raw(db.filePath());
            QCOMPARE(raw.userVersion(), 5); // not marked past the step that failed
            // Step 7 would have created this table, and step 9 would have emptied the news cache
            // checked below. Both checks together show that nothing after the failed step 6 was
            // run.
            QVERIFY(!raw.tables().contains(QStringLiteral("custom_themes")));
            QCOMPARE(raw.scalar(QStringLiteral("SELECT value FROM app_settings")), QStringLiteral("student"));
            QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM news_cache")), QStringLiteral("1"));
            // With the obstacle gone, the next opening can complete step 6.
            raw.exec(QStringLiteral("DROP INDEX user_profile_cache"));
        }
        // The same user id and directory lead to the same file. The new object has to start from
        // the stored version 5 and carry out the rest.
        AppDatabase again(QStringLiteral("8"), m_sub);
        pylo::test::LogCapture log;
        SettingsDao settings(again);
        QCOMPARE(await(settings.getSetting(QStringLiteral("work_mode"))), QStringLiteral("student"));
        await(again.close());
        QVERIFY(log.contains(QStringLiteral("Upgrading database from 5 to 9")));
        RawSqlite raw(again.filePath());
        QCOMPARE(raw.userVersion(), 9);
        QVERIFY(raw.tables().contains(QStringLiteral("custom_themes")));
        QVERIFY(raw.columnsOf(QStringLiteral("user_profile_cache")).contains(QStringLiteral("avatar")));
    }

    void storedFormsDefaultsAndConstraints() {
        AppDatabase db(QStringLiteral("9"), m_sub);
        auto &themes = db.customThemesDao();
        QCOMPARE(&db.customThemesDao(), &themes); // made once, kept by the database
        QCOMPARE(await(themes.insertTheme({std::nullopt, QStringLiteral("{}"), std::nullopt})), 1);
        QCOMPARE(await(themes.insertTheme({std::nullopt, QStringLiteral("{}"), std::nullopt})), 2);
        QCOMPARE(await(themes.deleteTheme(2)), 1);
        // Without AUTOINCREMENT SQLite gives out the largest existing id plus one. After the
        // deletion only id 1 is left, so the next is 1 + 1 = 2. An id kept after its theme was
        // deleted can therefore come to mean another theme.
        QCOMPARE(await(themes.insertTheme({std::nullopt, QStringLiteral("{}"), std::nullopt})), 2); // the largest id again
        const auto exec = [&](const QString &sql) { return await(db.sql().execute(Statement(sql))); };
        // id and is_banned are left out on purpose: the checks below expect SQLite to number the
        // row 1 and to fill in the default 0. The week row likewise omits ttl_seconds and must get
        // 300.
        exec(QStringLiteral(
            "INSERT INTO user_profile_cache (name, username, is_admin, is_developer) VALUES ('a', 'a', 0, 0)"));
        exec(QStringLiteral("INSERT INTO cached_schedule_weeks (cache_key, json_payload, cached_at) VALUES ('k', '{}', 1)"));
        const Rows profile = await(db.sql().query(Statement(QStringLiteral("SELECT * FROM user_profile_cache"))));
        QCOMPARE(profile[0].integer("id"), 1);
        QCOMPARE(profile[0].value("is_banned"), Value(0));
        QCOMPARE(
            await(db.sql().query(Statement(QStringLiteral("SELECT ttl_seconds FROM cached_schedule_weeks"))))[0].integer(
                "ttl_seconds"),
            300);
        // A CHECK is tested only for rows that an UPDATE touches, so these statements need the
        // rows inserted above; on empty tables they would succeed. 'yes' cannot be turned into an
        // integer, stays text and so is neither 0 nor 1.
        for (const char *bad : {"UPDATE custom_themes SET is_active = 2", "UPDATE user_profile_cache SET is_banned = -1",
                                "UPDATE user_profile_cache SET is_admin = 'yes'"}) {
            try {
                exec(QString::fromLatin1(bad));
                QFAIL(bad);
            } catch (const SqlError &e) {
                QVERIFY2(e.isConstraint(), qPrintable(e.textForm()));
            }
        }
        await(db.close());
    }

    void filesOfSeveralUsersLieSideBySide() {
        AppDatabase a(QStringLiteral("1"), m_sub);
        AppDatabase b(QStringLiteral("2"), m_sub);
        SettingsDao sa(a);
        SettingsDao sb(b);
        await(sa.setSetting(QStringLiteral("group_name"), QStringLiteral("A-1")));
        await(sb.setSetting(QStringLiteral("group_name"), QStringLiteral("B-2")));
        await(a.close());
        await(b.close());
        // entryList sorts by name unless told otherwise, so the expected order is fixed. The *.db
        // filter would pass over companion files of SQLite, whose names go on after .db.
        QCOMPARE(QDir(m_sub).entryList({QStringLiteral("*.db")}, QDir::Files),
                 (QStringList{QStringLiteral("pylo_hub_1.db"), QStringLiteral("pylo_hub_2.db")}));
        AppDatabase reopened(QStringLiteral("1"), m_sub);
        SettingsDao again(reopened);
        QCOMPARE(await(again.getSetting(QStringLiteral("group_name"))), QStringLiteral("A-1"));
        await(reopened.close());
    }

private:
    // Holds the reference file and all the numbered test directories, and deletes them when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString m_sub;
    // Goes up with each call of init and names the next directory, so no directory is used twice
    // within a run.
    int m_n = 0;
    // Table name to its layout lines in a new file. Filled by the first init and only read
    // afterwards, so each upgraded file is measured against the same reference.
    QMap<QString, QStringList> m_reference;
};

QTEST_GUILESS_MAIN(TstAppDatabase)
#include "tst_app_database.moc"
