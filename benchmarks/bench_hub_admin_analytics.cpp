// The admin dashboard over 100,000 usage events spread over 30 days, as this computer's own
// analytics file would hold them after a busy month: launches, page views, response times and
// errors from 300 users on three platforms.
//  - Aggregate: the pure condensing step alone, as the pooled worker runs it.
//  - Dashboard: the whole load from a real analytics file (the rows read on the database's
//    worker, condensed on a pooled worker) while the UI thread keeps turning its event loop; the
//    longest the UI thread went without a turn is reported as ui_longest_stall_ms.
// Target: under 300 ms for the 30-day period. Peak resident memory of the process (VmHWM) is
// reported as peak_rss_mib.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/repositories/local_admin_analytics_repository_impl.h"

#include "bench_event_loop.h"

using namespace pylo::hub;

using pylo::bench::drive;

namespace {

constexpr int kRows = 100'000;
constexpr int kDays = 30;

// The process's peak resident set so far, in MiB (Linux).
double peakRssMib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

QDateTime fixedNow() { return QDateTime(QDate(2025, 3, 31), QTime(18, 0)); }

// The i-th event: a stable mix in which about half are page views, a quarter response times, a
// tenth launches and one in fifty an error with one of twelve messages.
AnalyticsEventsCompanion eventAt(int i, const QDateTime &now) {
    static const char *const kViews[] = {"schedule_opened", "news_opened",  "teacher_opened", "theme_opened",
                                         "addon_opened",    "workmode_set", "report_sent"};
    static const char *const kPlatforms[] = {"windows", "android", "linux"};
    AnalyticsEventsCompanion c;
    c.eventUuid = QStringLiteral("e%1").arg(i);
    // Spread evenly over the 30 days, oldest first.
    c.clientTs = now.addSecs(-static_cast<qint64>(kDays) * 86400 + static_cast<qint64>(i) * kDays * 86400 / kRows + 1);
    const int kind = i % 50;
    if (kind == 0) {
        c.name = QStringLiteral("api_error");
        c.propsJson = QStringLiteral(R"({"error":"Ошибка сервера номер %1"})").arg(i % 12);
    } else if (kind < 6) {
        c.name = QStringLiteral("session_start");
        c.propsJson = QStringLiteral(R"({"platform":"%1"})").arg(QLatin1String(kPlatforms[i % 3]));
    } else if (kind < 18) {
        static const char *const kTtuc[] = {"ttuc_schedule_ready", "ttuc_news_ready", "ttuc_login_to_content"};
        c.name = QLatin1String(kTtuc[i % 3]);
        c.propsJson = QStringLiteral(R"({"duration_ms":%1})").arg(200 + i % 900);
    } else {
        c.name = QLatin1String(kViews[i % 7]);
        c.propsJson = QStringLiteral(R"({"from":"menu"})");
    }
    if (i % 4 != 0)
        c.userId = QString::number(i % 300);
    c.installUuid = QStringLiteral("install-%1").arg(i % 320);
    c.sessionId = QStringLiteral("session-%1").arg(i / 40);
    return c;
}

// The stored row the file would answer for the i-th event.
AnalyticsEvent rowAt(int i, const QDateTime &now) {
    const AnalyticsEventsCompanion c = eventAt(i, now);
    AnalyticsEvent row;
    row.eventUuid = *c.eventUuid;
    row.name = *c.name;
    row.clientTs = *c.clientTs;
    row.propsJson = *c.propsJson;
    row.userId = c.userId;
    row.installUuid = *c.installUuid;
    row.sessionId = *c.sessionId;
    row.status = QStringLiteral("pending");
    return row;
}

void Aggregate(benchmark::State &state) {
    const QDateTime now = fixedNow();
    QList<AnalyticsEvent> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.append(rowAt(i, now));
    qsizetype days = 0;
    for (auto _ : state) {
        AdminAnalyticsData data = LocalAdminAnalyticsRepositoryImpl::aggregate(rows, now, kDays, QString());
        days = data.dauWauMau.size();
        benchmark::DoNotOptimize(data);
    }
    if (days == 0)
        state.SkipWithError("no daily series");
    state.counters["rows"] = kRows;
    state.counters["peak_rss_mib"] = peakRssMib();
}
BENCHMARK(Aggregate)->Unit(benchmark::kMillisecond);

void Dashboard(benchmark::State &state) {
    QTemporaryDir dir;
    AnalyticsDatabase::Options options;
    options.directory = dir.path();
    auto database = std::make_shared<AnalyticsDatabase>(options);
    const QDateTime now = fixedNow();
    for (int start = 0; start < kRows; start += 5'000) {
        std::vector<AnalyticsEventsCompanion> batch;
        batch.reserve(5'000);
        for (int i = start; i < start + 5'000; ++i)
            batch.push_back(eventAt(i, now));
        drive(database->analyticsDao().insertEvents(std::move(batch)));
    }
    if (drive(database->analyticsDao().countEvents()) != kRows) {
        state.SkipWithError("not every row was stored");
        return;
    }
    // The clock is asked again and again: its time is copied out, never moved.
    LocalAdminAnalyticsRepositoryImpl repository(database, QString(),
                                                 [now] { return now; }); // NOLINT(performance-no-automatic-move)

    // The UI thread's turns: a zero timer fires on each; the longest gap between two is how long
    // the window would have stood still.
    QElapsedTimer sinceTurn;
    qint64 longestStall = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });
    bool measured = true;
    for (auto _ : state) {
        sinceTurn.start();
        turns.start();
        const auto result = drive(repository.getAnalyticsData(kDays));
        turns.stop();
        measured = measured && result.isRight() && !result.rightValue().isDemonstration;
    }
    if (!measured)
        state.SkipWithError("the dashboard was not measured from the file");
    state.counters["rows"] = kRows;
    state.counters["ui_longest_stall_ms"] = static_cast<double>(longestStall) / 1e6;
    state.counters["peak_rss_mib"] = peakRssMib();
    drive(database->close());
}
BENCHMARK(Dashboard)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return pylo::bench::runEventLoopBenchmarks(argc, argv); }
