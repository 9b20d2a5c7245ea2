// The analytics file: where it lies, its two tables as SQLite sees them, the inserts the table
// refuses, the meta facts, wiping, the row types and a damaged file.
#include <QtTest>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "log_capture.h"
#include "raw_sqlite.h"
#include "sql/sql_errors.h"
#include "test_await.h"

using namespace pylo::hub;
using pylo::test::await;
using pylo::test::RawSqlite;

namespace {

// Sets the six columns the table insists on and leaves the others unset, so an insert of the
// result also shows the table's own defaults. Tests of a refusal reset one of these fields or
// reuse a uuid.
AnalyticsEventsCompanion completeEvent(const QString &uuid) {
    AnalyticsEventsCompanion e;
    e.eventUuid = uuid;
    e.name = QStringLiteral("screen_view");
    // The time has no millisecond part, so storing it as whole seconds loses nothing and the row
    // can be compared exactly after reading.
    e.clientTs = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15), Qt::UTC);
    e.propsJson = QStringLiteral("{\"route\":\"/news\"}");
    e.installUuid = QStringLiteral("install-1");
    e.sessionId = QStringLiteral("session-1");
    return e;
}

// Callers declare the QTemporaryDir before the database. Locals are destroyed in reverse order, so
// the directory is removed only after the database object is gone.
AnalyticsDatabase::Options in(const QTemporaryDir &dir) {
    AnalyticsDatabase::Options o;
    o.directory = dir.path();
    return o;
}

} // namespace

class TstAnalyticsDatabase : public QObject {
    Q_OBJECT

private slots:
    void fileLiesInTheDocumentsDirectory() {
        // Default options point at the real documents directory. Only the path is asked for and no
        // statement runs, so the test leaves no file there.
        AnalyticsDatabase db;
        QCOMPARE(db.filePath(), QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                    .filePath(QStringLiteral("pylo_hub_analytics.db")));
    }

    void firstEventCreatesBothTablesWithTheirLayout() {
        QTemporaryDir dir;
        AnalyticsDatabase db(in(dir));
        QVERIFY(!QFileInfo::exists(db.filePath())); // nothing is touched before the first statement
        await(db.analyticsDao().insertEvent(completeEvent(QStringLiteral("u1"))));
        // Closed before the second connection opens the file, so the raw reads look at what was
        // really left on disk.
        await(db.close());
        QVERIFY(QFileInfo::exists(db.filePath()));

        RawSqlite raw(db.filePath());
        // SQLite reports 0 here for a file in which nobody set the number, so 1 shows that
        // creating the tables also recorded the schema version.
        QCOMPARE(raw.userVersion(), 1);
        QCOMPARE(raw.tables(), (QStringList{QStringLiteral("analytics_events"), QStringLiteral("analytics_meta")}));
        // Turns each column into one line of text: name, type, not-null flag, default, position in
        // the primary key. So "status TEXT 1 'pending' 0" is a required text column with a
        // default, outside the key. The ifnull is needed because joining with NULL would make the
        // whole line NULL, and "notnull" is quoted because it is an SQLite keyword.
        const auto layout = [&](const QString &table) {
            return raw.column(
                QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || ifnull(dflt_value, '-') "
                               "|| ' ' || pk FROM pragma_table_info('%1')")
                    .arg(table));
        };
        // The lists are compared in order, so moving a column fails the test just as renaming it
        // does. The six columns with flag 1 and no default are the ones an insert has to supply.
        QCOMPARE(layout(QStringLiteral("analytics_events")),
                 (QStringList{"event_uuid TEXT 1 - 1", "name TEXT 1 - 0", "client_ts INTEGER 1 - 0", "props_json TEXT 1 - 0",
                              "user_id TEXT 0 - 0", "install_uuid TEXT 1 - 0", "session_id TEXT 1 - 0",
                              "status TEXT 1 'pending' 0", "retry_count INTEGER 1 0 0", "next_retry_at INTEGER 0 - 0",
                              "batch_id TEXT 0 - 0"}));
        // The key being the primary key is what limits each fact to one row.
        QCOMPARE(layout(QStringLiteral("analytics_meta")), (QStringList{"key TEXT 1 - 1", "value TEXT 1 - 0"}));
        // The columns left out take their defaults; the time is whole Unix seconds.
        QCOMPARE(raw.column(QStringLiteral("SELECT client_ts || ' ' || status || ' ' || retry_count || ' ' || "
                                           "ifnull(user_id, 'NULL') || ' ' || ifnull(next_retry_at, 'NULL') || ' ' || "
                                           "ifnull(batch_id, 'NULL') FROM analytics_events")),
                 QStringList{QStringLiteral("%1 pending 0 NULL NULL NULL")
                                 .arg(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15), Qt::UTC).toSecsSinceEpoch())});
    }

    void insertWithoutARequiredColumnIsRefused_data() {
        QTest::addColumn<QString>("missing");
        // These six names double as row titles and as the values the branches of the test compare
        // with. The last branch catches whatever is not matched before it, so a new name here
        // needs a branch of its own.
        for (const char *c : {"event_uuid", "name", "client_ts", "props_json", "install_uuid", "session_id"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void insertWithoutARequiredColumnIsRefused() {
        QFETCH(QString, missing);
        QTemporaryDir dir;
        AnalyticsDatabase db(in(dir));
        AnalyticsEventsCompanion e = completeEvent(QStringLiteral("u1"));
        if (missing == QLatin1String("event_uuid"))
            e.eventUuid.reset();
        else if (missing == QLatin1String("name"))
            e.name.reset();
        else if (missing == QLatin1String("client_ts"))
            e.clientTs.reset();
        else if (missing == QLatin1String("props_json"))
            e.propsJson.reset();
        else if (missing == QLatin1String("install_uuid"))
            e.installUuid.reset();
        else
            e.sessionId.reset();
        // The awaited task rethrows the failure here. The exact type matters: a missing value is
        // reported as invalid data, while the duplicate key test expects a general SQL error.
        QVERIFY_THROWS_EXCEPTION(pylo::core::sql::InvalidDataError, await(db.analyticsDao().insertEvent(e)));
        // Nothing of the refused row was stored, and the same database object still answers after
        // the failure.
        QCOMPARE(await(db.analyticsDao().countEvents()), 0);
    }

    void aDuplicateEventUuidFailsAndABatchIsAllOrNothing() {
        QTemporaryDir dir;
        AnalyticsDatabase db(in(dir));
        AnalyticsDao &dao = db.analyticsDao();
        await(dao.insertEvent(completeEvent(QStringLiteral("u1"))));
        QVERIFY_THROWS_EXCEPTION(pylo::core::sql::SqlError, await(dao.insertEvent(completeEvent(QStringLiteral("u1")))));
        // The batch puts the good row first on purpose: u2 could be stored by itself, then u1
        // collides with the row already there. Only a rollback of u2 keeps the count at 1.
        QVERIFY_THROWS_EXCEPTION(pylo::core::sql::SqlError, await(dao.insertEvents({completeEvent(QStringLiteral("u2")),
                                                                                    completeEvent(QStringLiteral("u1"))})));
        QCOMPARE(await(dao.countEvents()), 1);
        // Storing u2 now succeeds, which it could not if the failed batch had left it behind. The
        // count goes from 1 to 3.
        await(dao.insertEvents({completeEvent(QStringLiteral("u2")), completeEvent(QStringLiteral("u3"))}));
        QCOMPARE(await(dao.countEvents()), 3);
    }

    void metaFactsAreUpserted() {
        QTemporaryDir dir;
        AnalyticsDatabase db(in(dir));
        AnalyticsDao &dao = db.analyticsDao();
        // A key that was never set reads as an empty optional and not as an error.
        QCOMPARE(await(dao.getMeta(QStringLiteral("install_activated_sent"))), std::nullopt);
        await(dao.setMeta(QStringLiteral("install_activated_sent"), QStringLiteral("false")));
        // The same key a second time: a plain insert would break the primary key, so the write has
        // to replace the value.
        await(dao.setMeta(QStringLiteral("install_activated_sent"), QStringLiteral("true")));
        QCOMPARE(await(dao.getMeta(QStringLiteral("install_activated_sent"))),
                 std::optional<QString>(QStringLiteral("true")));
        await(db.close());
        RawSqlite raw(db.filePath());
        // Reading the raw table shows that one row is left. getMeta alone could not tell a
        // replaced row from an extra one.
        QCOMPARE(raw.column(QStringLiteral("SELECT key || '=' || value FROM analytics_meta")),
                 QStringList{QStringLiteral("install_activated_sent=true")});
    }

    void clearAllEmptiesBothTablesAndKeepsTheFile() {
        QTemporaryDir dir;
        AnalyticsDatabase db(in(dir));
        AnalyticsDao &dao = db.analyticsDao();
        await(dao.insertEvents({completeEvent(QStringLiteral("u1")), completeEvent(QStringLiteral("u2"))}));
        await(dao.setMeta(QStringLiteral("install_activated_sent"), QStringLiteral("true")));
        // One call has to empty both tables, which is why the test first puts rows in each of
        // them.
        await(dao.clearAll());
        QCOMPARE(await(dao.countEvents()), 0);
        QCOMPARE(await(dao.getMeta(QStringLiteral("install_activated_sent"))), std::nullopt);
        await(db.close());
        QVERIFY(QFileInfo::exists(db.filePath()));
        RawSqlite raw(db.filePath());
        // Wiping deletes rows and not tables, so both are still present after the close.
        QCOMPARE(raw.tables().size(), 2);
    }

    void rowsReadBackWithTheirTextAndJsonForms() {
        QTemporaryDir dir;
        AnalyticsDatabase db(in(dir));
        AnalyticsEventsCompanion e = completeEvent(QStringLiteral("u1"));
        e.userId = QStringLiteral("42");
        await(db.analyticsDao().insertEvent(e));
        // Fifteen seconds before the event's 09:30:15, so the event falls inside the range asked
        // for.
        const auto from = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
        const QList<AnalyticsEvent> rows = await(db.analyticsDao().eventsSince(from));
        QCOMPARE(rows.size(), 1);
        const AnalyticsEvent &row = rows.front();
        // The fields stand in the order of the table's columns. The row comes back with the
        // defaults filled in: status pending, no retries, and empty optionals for the next retry
        // and the batch.
        const AnalyticsEvent expected{QStringLiteral("u1"),
                                      QStringLiteral("screen_view"),
                                      e.clientTs->toLocalTime(),
                                      QStringLiteral("{\"route\":\"/news\"}"),
                                      QStringLiteral("42"),
                                      QStringLiteral("install-1"),
                                      QStringLiteral("session-1"),
                                      QStringLiteral("pending"),
                                      0,
                                      std::nullopt,
                                      std::nullopt};
        // QDateTime equality compares instants whatever the zone, so it is the text forms below
        // that pin the local time.
        QVERIFY(row == expected);
        // The literals expect a local zone three hours ahead of UTC: 09:30:15 UTC is written as
        // 12:30:15. The test has to run with such a zone set.
        QCOMPARE(row.toString(),
                 QStringLiteral("AnalyticsEvent(eventUuid: u1, name: screen_view, clientTs: 2026-03-02T12:30:15, "
                                "propsJson: {\"route\":\"/news\"}, userId: 42, installUuid: install-1, "
                                "sessionId: session-1, status: pending, retryCount: 0, nextRetryAt: null, "
                                "batchId: null)"));
        // Unlike the text form, the JSON time carries its offset. The props remain a string with
        // escaped quotes and are not nested as an object, and empty optionals are written as null
        // instead of being left out.
        QCOMPARE(
            QString::fromStdString(row.toJson().dump()),
            QStringLiteral("{\"eventUuid\":\"u1\",\"name\":\"screen_view\",\"clientTs\":\"2026-03-02T12:30:15+03:00\","
                           "\"propsJson\":\"{\\\"route\\\":\\\"/news\\\"}\",\"userId\":\"42\",\"installUuid\":\"install-1\","
                           "\"sessionId\":\"session-1\",\"status\":\"pending\",\"retryCount\":0,\"nextRetryAt\":null,"
                           "\"batchId\":null}"));
        // 09:30:00 plus 16 seconds is one second past the event, so the range is empty.
        QCOMPARE(await(db.analyticsDao().eventsSince(from.addSecs(16))).size(), 0);
    }

    void aDamagedFileIsSetAsideAndTheNextEventStartsAFreshOne() {
        QTemporaryDir dir;
        AnalyticsDatabase db(in(dir));
        {
            // The inner block closes the file, and so flushes it, before the database opens it.
            // The 8192 bytes do not begin with SQLite's header, so they cannot be read as a
            // database.
            QFile f(db.filePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        }
        pylo::test::LogCapture log;
        // The insert that meets the damage fails and its event is not retried: the count after the
        // next insert is 1, for u2 alone.
        QVERIFY_THROWS_EXCEPTION(pylo::core::sql::DatabaseDamagedError,
                                 await(db.analyticsDao().insertEvent(completeEvent(QStringLiteral("u1")))));
        // The same database object is used again without being rebuilt, so recovery needs nothing
        // from the caller but another call.
        await(db.analyticsDao().insertEvent(completeEvent(QStringLiteral("u2"))));
        QCOMPARE(await(db.analyticsDao().countEvents()), 1);
        QVERIFY2(log.contains(QStringLiteral("PYLO_HUB_ANALYTICS")), qPrintable(log.all()));
        // The trailing star matches the live file and any name that extends it, so the fresh file
        // alone would give one entry.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("pylo_hub_analytics.db*")}, QDir::Files);
        QVERIFY2(aside.size() >= 2, qPrintable(aside.join(u' '))); // the damaged one is kept for inspection
    }
};

QTEST_GUILESS_MAIN(TstAnalyticsDatabase)
#include "tst_analytics_database.moc"
