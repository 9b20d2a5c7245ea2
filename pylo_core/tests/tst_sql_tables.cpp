// Typed tables and values: the SQL the table definitions build, the rule for empty nullable
// columns in inserts and upserts, and every value kind through a real file and back.
#include <QtTest>

#include <QTemporaryDir>

#include "raw_sqlite.h"
#include "sql/database.h"
#include "sql/table.h"
#include "test_await.h"

using namespace pylo::core;
using namespace pylo::core::sql;
using pylo::test::await;
using pylo::test::RawSqlite;

namespace {

// Built once, on first use, and shared by every test that asks for it. The columns cover each way
// a value may be left out: "id" is an integer key SQLite can fill, "nick" and "seen_at" may be
// NULL, "is_admin" and "score" have defaults. That leaves "name" as the only column an insert must
// give.
const TableDef &people() {
    static const TableDef t(QStringLiteral("people"),
                            {Column::integer(QStringLiteral("id")), Column::text(QStringLiteral("name")),
                             Column::text(QStringLiteral("nick")).orNull(),
                             Column::boolean(QStringLiteral("is_admin")).defaultsTo(false),
                             Column::dateTime(QStringLiteral("seen_at")).orNull(),
                             Column::integer(QStringLiteral("score")).defaultsTo(QStringLiteral("300"))},
                            QStringLiteral("id"));
    return t;
}

// The counterpart to people(): its key is a text, so no row id can stand in for it and an insert
// has to name it. The three nullable columns cover a text, a real and a blob.
const TableDef &notes() {
    static const TableDef t(QStringLiteral("notes"),
                            {Column::text(QStringLiteral("key")), Column::text(QStringLiteral("body")),
                             Column::text(QStringLiteral("author")).orNull(),
                             Column::real(QStringLiteral("weight")).orNull(), Column::blob(QStringLiteral("data")).orNull()},
                            QStringLiteral("key"));
    return t;
}

// The path is handed over as a callable. It captures its own copy of the string, so the options
// stay valid after the argument is gone.
DatabaseOptions optionsFor(const QString &path) {
    DatabaseOptions o;
    o.path = [path] { return path; };
    return o;
}

} // namespace

class TstSqlTables : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row finds
    // tables left by another. The counter goes up before it is used: the first file is t1.db, the
    // next t2.db. Only the path is made here; tests that need a database open it themselves.
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("t%1.db").arg(++m_n));
    }

    // Compares the whole text, so quoting, column order and the order of the clauses are all
    // fixed. A boolean becomes an INTEGER limited by a CHECK to 0 and 1, its default false becomes
    // 0, and a date-time is an INTEGER too.
    void createStatementFollowsTheStoredForms() {
        QCOMPARE(
            people().createSql(),
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"people\" (\"id\" INTEGER NOT NULL, \"name\" TEXT NOT NULL, "
                           "\"nick\" TEXT NULL, \"is_admin\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_admin\" IN (0, 1)), "
                           "\"seen_at\" INTEGER NULL, \"score\" INTEGER NOT NULL DEFAULT 300, PRIMARY KEY (\"id\"))"));
        QCOMPARE(people().addColumnSql(QStringLiteral("nick")),
                 QStringLiteral("ALTER TABLE \"people\" ADD COLUMN \"nick\" TEXT NULL"));
        QCOMPARE(people().dropSql(), QStringLiteral("DROP TABLE IF EXISTS \"people\""));
        // "id" is not required although it is NOT NULL, because SQLite assigns an integer primary
        // key that is left out.
        QCOMPARE(people().requiredColumns(), QStringList{QStringLiteral("name")});
        // Here the key is required as well: a text primary key gets no value of its own.
        QCOMPARE(notes().requiredColumns(), (QStringList{QStringLiteral("key"), QStringLiteral("body")}));
    }

    // An empty optional counts as "not given". Were "author" written as NULL instead, the update
    // half of the upsert would wipe a stored author.
    void upsertLeavesEmptyNullableColumnsOut() {
        const Statement s = notes().upsert(Values()
                                               .set(QStringLiteral("body"), QStringLiteral("b"))
                                               .set(QStringLiteral("key"), QStringLiteral("k"))
                                               .set(QStringLiteral("author"), std::optional<QString>()));
        // Columns in table order, whatever order they were set in; the empty one is in neither part.
        QCOMPARE(s.sql, QStringLiteral("INSERT INTO \"notes\" (\"key\", \"body\") VALUES (?, ?) "
                                       "ON CONFLICT (\"key\") DO UPDATE SET \"body\" = excluded.\"body\""));
        // The arguments follow the placeholders, not the calls: "body" was set first, yet "k"
        // comes first because "key" is the first column of the table. The key is absent from the
        // SET part, being what the conflict is found by.
        QCOMPARE(s.args, (std::vector<Value>{QStringLiteral("k"), QStringLiteral("b")}));
    }

    // Names go into the SQL as text and cannot be bound, so the constructor refuses bad ones. The
    // cases are a table name with a quote in it, a column name with a space, a key that is not
    // among the columns, and a value for a column the table lacks.
    void identifiersAndColumnsAreChecked() {
        QVERIFY_THROWS_EXCEPTION(
            SqlUsageError, TableDef(QStringLiteral("x\"; DROP"), {Column::text(QStringLiteral("a"))}, QStringLiteral("a")));
        QVERIFY_THROWS_EXCEPTION(
            SqlUsageError, TableDef(QStringLiteral("x"), {Column::text(QStringLiteral("A b"))}, QStringLiteral("A b")));
        QVERIFY_THROWS_EXCEPTION(SqlUsageError,
                                 TableDef(QStringLiteral("x"), {Column::text(QStringLiteral("a"))}, QStringLiteral("b")));
        QVERIFY_THROWS_EXCEPTION(SqlUsageError, notes().upsert(Values()
                                                                   .set(QStringLiteral("key"), QStringLiteral("k"))
                                                                   .set(QStringLiteral("body"), QStringLiteral("b"))
                                                                   .set(QStringLiteral("nope"), 1)));
    }

    // The number picks the case in the switch of the test below; the two must be changed together.
    void rowLackingARequiredColumnIsRefusedBeforeAnySql_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("insert without the text key") << 0;
        QTest::newRow("upsert without a NOT NULL column") << 1;
        QTest::newRow("required column given as empty") << 2;
        QTest::newRow("update that sets nothing") << 3;
    }
    // Cases 0, 1 and 3 are refused while the statement is being built, so they need no database.
    // Case 2 does build and is refused only when it runs, hence its own branch.
    void rowLackingARequiredColumnIsRefusedBeforeAnySql() {
        QFETCH(int, which);
        // Wrapped in a lambda so that the building, and with it the exception, happens inside the
        // checking macro and not ahead of it.
        const auto build = [which] {
            switch (which) {
            case 0:
                return notes().insert(Values().set(QStringLiteral("body"), QStringLiteral("b")));
            case 1:
                // Only the key is given; "name" is NOT NULL and has no default, so the insert half
                // could never succeed.
                return people().upsert(Values().set(QStringLiteral("id"), 1));
            case 2: // a NOT NULL column given null is not "left out": it is missing
                return notes().insert(
                    Values().set(QStringLiteral("key"), QStringLiteral("k")).set(QStringLiteral("body"), Value()));
            default:
                return notes().update(Values(), QStringLiteral("key"), QStringLiteral("k"));
            }
        };
        if (which == 2) {
            // Left to SQLite: the NOT NULL constraint refuses it, and nothing is written.
            Database db(optionsFor(m_path));
            // The table has to exist first. Without it the insert would fail with a missing table,
            // also an SqlError, and the check would pass for the wrong reason.
            await(db.execute(Statement(notes().createSql())));
            QVERIFY_THROWS_EXCEPTION(SqlError, await(db.execute(build())));
            QCOMPARE(await(db.query(Statement(QStringLiteral("SELECT * FROM notes")))).size(), 0);
            await(db.close());
            return;
        }
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, build());
    }

    // Follows one row through three upserts. An empty "nick" is left out of both halves of the
    // statement, so the insert half stores NULL while the update half leaves the column as it was.
    void upsertKeepsStoredValueOfAnEmptyNullableColumn() {
        Database db(optionsFor(m_path));
        await(db.execute(Statement(people().createSql())));
        // Waits for each write to finish, so the raw reads between the calls see its result.
        const auto put = [&](std::optional<QString> nick, QString name) {
            await(db.execute(people().upsert(
                Values().set(QStringLiteral("id"), 7).set(QStringLiteral("name"), name).set(QStringLiteral("nick"), nick))));
        };
        put(std::nullopt, QStringLiteral("first")); // a fresh insert stores NULL there
        // Reads the file through a separate helper, so what is checked is what was stored and not
        // what Database makes of it. A NULL comes back as the text "NULL".
        RawSqlite raw(m_path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT nick FROM people WHERE id = 7")), QStringLiteral("NULL"));
        put(QStringLiteral("seven"), QStringLiteral("second"));
        put(std::nullopt, QStringLiteral("third"));
        // The second call stored "seven"; the third gave a new name and no nick, so only the name
        // moved on.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT nick || '/' || name FROM people WHERE id = 7")),
                 QStringLiteral("seven/third"));
        // Defaults fill what an insert leaves out; an INTEGER key without a value gets the next row id.
        const ExecResult r = await(db.execute(people().insert(Values().set(QStringLiteral("name"), QStringLiteral("n")))));
        // The only row so far has id 7, and SQLite takes the largest row id plus one.
        QCOMPARE(r.lastInsertRowId, 8);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT is_admin || ',' || score FROM people WHERE id = 8")),
                 QStringLiteral("0,300"));
        // In an update an explicit null is written. This is how a nullable column is cleared,
        // since an upsert with an empty optional leaves it alone.
        QCOMPARE(await(db.execute(people().update(Values().set(QStringLiteral("nick"), Value()), QStringLiteral("id"), 7)))
                     .changes,
                 1);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT nick FROM people WHERE id = 7")), QStringLiteral("NULL"));
        await(db.close());
    }

    void valuesComeBackAsWritten() {
        Database db(optionsFor(m_path));
        await(db.execute(Statement(notes().createSql())));
        await(db.execute(Statement(people().createSql())));
        // Cyrillic, a character outside the basic plane, an embedded NUL, and quotes with a
        // comment mark. Code that stops at the first NUL or pastes the value into the SQL would
        // cut or break it.
        const QString text = QStringLiteral("Пило \U0001F600 ") + QChar(0) + QStringLiteral(" end '\"; --");
        // The length is given because the literal begins with a NUL; measured as a C string it
        // would be empty.
        const QByteArray blob("\0\1\2\xff", 4);
        await(db.execute(notes().upsert(Values()
                                            .set(QStringLiteral("key"), text)
                                            .set(QStringLiteral("body"), QString())
                                            .set(QStringLiteral("weight"), 0.1)
                                            .set(QStringLiteral("data"), blob))));
        // The 789 milliseconds are there to be lost: 1700000000789 ms has to come back as second
        // 1700000000, where rounding would give 1700000001.
        const QDateTime seen = QDateTime::fromMSecsSinceEpoch(1700000000789, Qt::LocalTime);
        await(db.execute(people().upsert(Values()
                                             .set(QStringLiteral("id"), std::numeric_limits<qint64>::max())
                                             .set(QStringLiteral("name"), QStringLiteral("max"))
                                             .set(QStringLiteral("is_admin"), true)
                                             .set(QStringLiteral("seen_at"), seen))));

        // The awkward text is also the bound search value, so it has to match the stored key as
        // well as be read back.
        const Rows n = await(db.query(Statement(QStringLiteral("SELECT * FROM notes WHERE key = ?"), {text})));
        QCOMPARE(n.size(), 1);
        QCOMPARE(n[0].text("key"), text);
        QCOMPARE(n[0].text("body"), QString()); // an empty text is a text, not NULL
        QCOMPARE(n[0].optionalText("author"), std::nullopt);
        QCOMPARE(n[0].real("weight"), 0.1);
        QCOMPARE(n[0].value("data").blob(), blob);

        const Rows p = await(db.query(Statement(QStringLiteral("SELECT * FROM people"))));
        // The largest 64-bit value does not fit a double exactly, so a detour through floating
        // point would show here.
        QCOMPARE(p[0].integer("id"), std::numeric_limits<qint64>::max());
        QCOMPARE(p[0].boolean("is_admin"), true);
        // The same column read without conversion: a true boolean is stored as the integer 1.
        QCOMPARE(p[0].value("is_admin"), Value(1));
        // Stored to the second and read back as local time.
        QCOMPARE(p[0].dateTime("seen_at"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::LocalTime));
        QCOMPARE(p[0].dateTime("seen_at").timeSpec(), Qt::LocalTime);
        QCOMPARE(p[0].optionalText("nick"), std::nullopt);

        // Reading a column with the wrong kind, or one the result lacks, is a programming error.
        QVERIFY_THROWS_EXCEPTION(SqlUsageError, p[0].text("id"));
        // "nick" is a text column holding NULL here. The plain reader throws, where optionalText()
        // above returned an empty optional.
        QVERIFY_THROWS_EXCEPTION(SqlUsageError, p[0].integer("nick"));
        QVERIFY_THROWS_EXCEPTION(SqlUsageError, p[0].text("missing"));
        await(db.close());
    }

    // The first placeholder gets 1 in each row and the second gets "bad". For the duplicate key
    // both are 1, so the statement tries to insert id 1 twice.
    void constraintsRefuseBadValues_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("bad");
        QTest::newRow("boolean 2") << QStringLiteral("INSERT INTO people (id, name, is_admin) VALUES (?, 'x', ?)") << 2;
        QTest::newRow("boolean -1") << QStringLiteral("INSERT INTO people (id, name, is_admin) VALUES (?, 'x', ?)") << -1;
        QTest::newRow("duplicate key") << QStringLiteral("INSERT INTO people (id, name) VALUES (?, 'x'), (?, 'y')") << 1;
    }
    // Uses try and catch instead of the macro because the caught error has to be examined: other
    // SQL failures arrive as an SqlError too, and only isConstraint() tells them apart.
    void constraintsRefuseBadValues() {
        QFETCH(QString, sql);
        QFETCH(int, bad);
        Database db(optionsFor(m_path));
        await(db.execute(Statement(people().createSql())));
        try {
            await(db.execute(Statement(sql, {1, bad})));
            // Reached only if the insert went through; without it a missing constraint would pass
            // unnoticed.
            QFAIL("the constraint did not fail");
        } catch (const SqlError &e) {
            QVERIFY2(e.isConstraint(), qPrintable(e.textForm()));
        }
        // For the duplicate key the first of the two rows was fine by itself. It must be gone too,
        // since a failing statement undoes its own earlier rows.
        QCOMPARE(await(db.query(Statement(QStringLiteral("SELECT * FROM people")))).size(), 0);
        await(db.close());
    }

    void valuesAreNeverPartOfTheText() {
        // The builders bind everything; a wrong number of values is caught before the statement runs.
        Database db(optionsFor(m_path));
        await(db.execute(Statement(notes().createSql())));
        // One placeholder and no value. SQLite itself would take the unbound parameter as NULL and
        // quietly find nothing.
        QVERIFY_THROWS_EXCEPTION(SqlUsageError,
                                 await(db.query(Statement(QStringLiteral("SELECT * FROM notes WHERE key = ?")))));
        // A statement holds a single SQL statement; text after the first one is refused, not
        // skipped.
        QVERIFY_THROWS_EXCEPTION(SqlUsageError, await(db.query(Statement(QStringLiteral("SELECT 1; SELECT 2")))));
        await(db.close());
    }

private:
    // Removes the directory with all the database files when the test object goes, after the last
    // test.
    QTemporaryDir m_dir;
    QString m_path;
    int m_n = 0;
};

QTEST_GUILESS_MAIN(TstSqlTables)
#include "tst_sql_tables.moc"
