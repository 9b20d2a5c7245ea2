// The typed SQL layer against the bare SQLite C API, on real files in a temporary directory:
// 1,000 settings upserts in one batch (the bare side runs the same statements in one
// transaction over one prepared statement), a cached week of the timetable written and read
// back, and the time from issuing a write to the delivery of a watched query that reads the
// written table (median and 90th percentile as counters).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "data/datasources/local/app_database.h"
#include "sql/database.h"
#include "sql/table.h"
#include "sql/watch_stream.h"

#include "bench_event_loop.h"

using namespace pylo::core;
using namespace pylo::core::sql;

using pylo::bench::drive;

namespace {

using Clock = std::chrono::steady_clock;

// The per-user database's settings and schedule cache tables, as the application defines them.
const TableDef &settingsTable() { return pylo::hub::AppDatabase::appSettings(); }
const TableDef &weeksTable() { return pylo::hub::AppDatabase::cachedScheduleWeeks(); }

// Created on first use and removed with its files at exit, so each benchmark has to close its
// database before it returns.
QTemporaryDir &tempDir() {
    static QTemporaryDir dir;
    return dir;
}
// The counter makes every path new: "layer-1.db", then "layer-2.db". The library may call a
// benchmark function several times while it looks for an iteration count, and each call has to
// start from an empty file.
QString freshPath(const char *name) {
    static int n = 0;
    return tempDir().filePath(QStringLiteral("%1-%2.db").arg(QLatin1String(name)).arg(++n));
}

std::unique_ptr<Database> openDatabase(const QString &path) {
    DatabaseOptions o;
    o.path = [path] { return path; };
    auto db = std::make_unique<Database>(std::move(o));
    // Both tables are created before the database is handed out, so the first measured statement
    // finds them.
    drive(db->execute(Statement(settingsTable().createSql())));
    drive(db->execute(Statement(weeksTable().createSql())));
    return db;
}

QString keyOf(int i) { return QStringLiteral("cache_teacher_%1").arg(i); }

// The same pragmas the layer sets, so both sides pay for the same durability.
sqlite3 *openBare(const QString &path) {
    // Creates just the settings table, since the benchmark on the bare side touches no other.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, settingsTable().createSql().toUtf8().constData(), nullptr, nullptr, nullptr);
    return db;
}

void BM_SettingsBatch1000_Layer(benchmark::State &state) {
    auto db = openDatabase(freshPath("layer"));
    int round = 0;
    for (auto _ : state) {
        // The round number changes the stored text on every pass, so each upsert writes a new
        // value. The 1,000 keys repeat: the first round inserts the rows and later rounds update
        // them.
        const QString value =
            QStringLiteral("{\"round\":%1,\"payload\":\"%2\"}").arg(++round).arg(QString(40, QLatin1Char('x')));
        std::vector<Statement> batch;
        batch.reserve(1000);
        for (int i = 0; i < 1000; ++i)
            batch.push_back(
                settingsTable().upsert(Values().set(QStringLiteral("key"), keyOf(i)).set(QStringLiteral("value"), value)));
        // The batch is moved in, and drive returns once the task has finished, so the whole write
        // is inside the measured time.
        drive(db->batch(std::move(batch)));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    drive(db->close());
}
BENCHMARK(BM_SettingsBatch1000_Layer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SettingsBatch1000_BareSqlite(benchmark::State &state) {
    sqlite3 *db = openBare(freshPath("bare"));
    // Takes the SQL text from the layer's own upsert, so both sides run the same statement. The
    // empty strings only shape the statement; the real values are bound in the loop, key first and
    // value second, in the order given here.
    const QByteArray sql =
        settingsTable()
            .upsert(Values().set(QStringLiteral("key"), QString()).set(QStringLiteral("value"), QString()))
            .sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    int round = 0;
    for (auto _ : state) {
        const QByteArray value =
            QStringLiteral("{\"round\":%1,\"payload\":\"%2\"}").arg(++round).arg(QString(40, QLatin1Char('x'))).toUtf8();
        // Takes the write lock at once and puts all 1,000 rows under one commit. Without it SQLite
        // would commit after every row, and the comparison with the batch would not hold.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < 1000; ++i) {
            const QByteArray key = keyOf(i).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, because the key's buffer is gone at the
            // end of each pass. Parameter numbers start at 1.
            sqlite3_bind_text(stmt, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            // A statement that has been stepped must be reset before new values can be bound to
            // it. The old bindings stay until the next pass overwrites them.
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // The statement belongs to the connection and is released first, so the close can take effect
    // at once.
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_SettingsBatch1000_BareSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

// A week of six days with six pairs each, shaped like the API's answer.
QString weekJson() {
    // The ordered type keeps the keys in the order they are written, where the default JSON type
    // would sort them by name.
    nlohmann::ordered_json days = nlohmann::ordered_json::array();
    for (int d = 0; d < 6; ++d) {
        nlohmann::ordered_json lessons = nlohmann::ordered_json::array();
        for (int p = 1; p <= 6; ++p)
            lessons.push_back({{"id", d * 10 + p},
                               {"pair_number", p},
                               {"subject", "Математический анализ и дифференциальные уравнения"},
                               {"teacher", "Иванов Иван Иванович"},
                               {"classroom", "ауд. 1-" + std::to_string(100 + p)},
                               {"lesson_type", "лекция"},
                               {"groups", {"ИВТ-21", "ИВТ-22"}},
                               {"time", "08:30-10:00"},
                               {"date", "2026-12-1" + std::to_string(d)},
                               {"weekday", "понедельник"},
                               {"faculty", "Факультет информационных технологий"}});
        days.push_back({{"date", "2026-12-1" + std::to_string(d)}, {"lessons", lessons}});
    }
    return QString::fromStdString(nlohmann::ordered_json({{"week_offset", 0}, {"days", days}}).dump());
}

void BM_CachedWeekWriteAndRead(benchmark::State &state) {
    auto db = openDatabase(freshPath("week"));
    const QString week = weekJson();
    const Statement read(QStringLiteral("SELECT \"json_payload\" FROM \"cached_schedule_weeks\" WHERE \"cache_key\" = ?"),
                         {QStringLiteral("week_ИВТ-21_0")});
    for (auto _ : state) {
        // Every round writes under the same key, so the table keeps a single row and the read
        // below must return exactly one.
        drive(db->execute(weeksTable().upsert(Values()
                                                  .set(QStringLiteral("cache_key"), QStringLiteral("week_ИВТ-21_0"))
                                                  .set(QStringLiteral("json_payload"), week)
                                                  .set(QStringLiteral("cached_at"), QDateTime::currentDateTime())
                                                  .set(QStringLiteral("ttl_seconds"), 3600))));
        const Rows rows = drive(db->query(read));
        // Compares lengths, not contents, which is enough to notice a missing or cut payload at
        // little cost.
        if (rows.size() != 1 || rows[0].text("json_payload").size() != week.size())
            state.SkipWithError("the week did not come back");
    }
    // Doubled because each round writes the week and reads it back. The size is taken in UTF-8,
    // since QString counts UTF-16 units and a Cyrillic letter is one unit but two bytes.
    state.SetBytesProcessed(state.iterations() * week.toUtf8().size() * 2);
    state.counters["week_bytes"] = static_cast<double>(week.toUtf8().size());
    drive(db->close());
}
BENCHMARK(BM_CachedWeekWriteAndRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

// mapped: 0 = the layer's own stream; 2 = mapped twice, as the settings watch reaches a state holder.
void BM_WriteToWatchDelivery(benchmark::State &state) {
    auto db = openDatabase(freshPath("watch"));
    // The writes below change "group_name", one of the three watched keys, so every round alters
    // the result of this query.
    const Statement query(QStringLiteral("SELECT * FROM \"app_settings\" WHERE \"key\" IN (?, ?, ?)"),
                          {QStringLiteral("work_mode"), QStringLiteral("group_name"), QStringLiteral("teacher_name")});
    Stream<Rows> rows = db->watch(query);
    int deliveries = 0;
    Clock::time_point deliveredAt;
    // Generic because the direct stream delivers rows and the mapped one a row count. It writes to
    // local variables by reference, so the subscription must be cancelled before they go out of
    // scope.
    const auto onData = [&](const auto &) {
        ++deliveries;
        deliveredAt = Clock::now();
    };
    Subscription sub;
    if (state.range(0) == 0) {
        sub = rows.listen(onData);
    } else {
        auto once = mapStream<Rows>(rows, [](const Rows &r) { return r; });
        sub = mapStream<qsizetype>(once, [](const Rows &r) { return r.size(); }).listen(onData);
    }
    // A new watch first delivers the current rows. Waiting for that here keeps it from being taken
    // for the answer to the first write.
    while (deliveries == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);

    std::vector<double> samples;
    int round = 0;
    for (auto _ : state) {
        const int before = deliveries;
        const auto start = Clock::now();
        // The task is kept in a variable so the write can proceed while the loop below waits for
        // the delivery. The growing number gives every write a different value.
        auto write = db->execute(settingsTable().upsert(Values()
                                                            .set(QStringLiteral("key"), QStringLiteral("group_name"))
                                                            .set(QStringLiteral("value"), QString::number(++round))));
        while (deliveries == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Measured up to the moment noted in the callback, so the time the waiting loop needs to
        // notice it doesn't count.
        const double seconds = std::chrono::duration<double>(deliveredAt - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        // The delivery may come before the write's own task has finished. Driving it to its end
        // here keeps rounds from overlapping.
        drive(std::move(write));
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        // With 2,000 samples the median is at index 1000 and the 90th percentile at index 1800 of
        // the sorted list, both in microseconds.
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p90_us"] = samples[samples.size() * 9 / 10];
    }
    // Deliveries stop before the database behind the stream is closed.
    sub.cancel();
    drive(db->close());
}
BENCHMARK(BM_WriteToWatchDelivery)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

} // namespace

int main(int argc, char **argv) { return pylo::bench::runEventLoopBenchmarks(argc, argv); }
