// A week step to a week held in memory: from adding ChangeWeekOffset to the shown state, which
// the handler emits synchronously before its load of that week first waits. The load waits on
// the settings store, which here answers only between measured batches (no work mode, so each
// batch's surviving load ends in the unconfigured state; the next step shows the held week
// again). Target: a median under 1 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorosignal.h>

#include "core/analytics/analytics_repository.h"
#include "data/datasources/local/local_storage_impl.h"
#include "di/service_locator.h"
#include "network/network_info.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "utils/app_clock.h"

using namespace pylo::hub;
using pylo::core::Json;

namespace {

class Gate final : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// The real facade without a database, whose settings reads answer only when the gate opens.
class GatedStorage final : public LocalStorageContract {
public:
    explicit GatedStorage(const QString &dir) : real(std::make_shared<LocalStorageImpl>(dir)) {}
    std::shared_ptr<LocalStorageImpl> real;
    Gate gate;

    void initDatabase(const QString &userId) override { real->initDatabase(userId); }
    QCoro::Task<void> closeDatabase() override { return real->closeDatabase(); }
    std::shared_ptr<AppDatabase> db() const override { return real->db(); }
    QCoro::Task<std::optional<QString>> getSetting(QString) override {
        co_await qCoro(&gate, &Gate::opened);
        co_return std::nullopt;
    }
    QCoro::Task<void> setSetting(QString k, QString v) override { return real->setSetting(k, v); }
    QCoro::Task<void> deleteSetting(QString k) override { return real->deleteSetting(k); }
    pylo::core::Stream<QMap<QString, QString>> watchSettings(QStringList keys) override { return real->watchSettings(keys); }
    QCoro::Task<std::optional<QString>> getCachedSchedule(QString k) override { return real->getCachedSchedule(k); }
    QCoro::Task<void> cacheSchedule(QString k, QString j, qint64 t) override { return real->cacheSchedule(k, j, t); }
    pylo::core::Stream<std::optional<QString>> watchSchedule(QString k) override { return real->watchSchedule(k); }
    QCoro::Task<void> invalidateScheduleCache() override { return real->invalidateScheduleCache(); }
    QCoro::Task<void> insertNewsList(QList<NewsItem> i) override { return real->insertNewsList(i); }
    pylo::core::Stream<QList<NewsItem>> watchNewsList(qint64 l, qint64 o) override { return real->watchNewsList(l, o); }
    QCoro::Task<void> insertNewsDetail(NewsDetail d) override { return real->insertNewsDetail(d); }
    pylo::core::Stream<std::optional<NewsDetail>> watchNewsDetail(QString id) override { return real->watchNewsDetail(id); }
    QCoro::Task<void> insertUserProfile(User u) override { return real->insertUserProfile(u); }
    QCoro::Task<std::optional<User>> getCachedUserProfile() override { return real->getCachedUserProfile(); }
    pylo::core::Stream<std::optional<User>> watchUserProfile() const override { return real->watchUserProfile(); }
};

class OfflineNetwork final : public pylo::core::NetworkInfo {
public:
    QCoro::Task<bool> isOnline() override { co_return false; }
    pylo::core::Stream<bool> onStatusChanged() const override { return m_changes.stream(); }

private:
    pylo::core::StreamController<bool> m_changes;
};

// Recording costs what it costs in the program: a started task that stores nothing.
class QuietAnalytics final : public AnalyticsRepository {
public:
    QCoro::Task<> track(QString, Json) override { co_return; }
    QCoro::Task<> trackTiming(QString, std::chrono::microseconds, Json) override { co_return; }
    QCoro::Task<> startSession() override { co_return; }
    QCoro::Task<AnalyticsConsent> getConsent() override { co_return AnalyticsConsent::granted; }
    QCoro::Task<> setConsent(AnalyticsConsent) override { co_return; }
};

// A full week: six days of four lessons.
ScheduleWeek fullWeek(qint64 offset) {
    ScheduleWeek week = ScheduleBloc::buildEmptyWeek(QDate(2024, 9, 4), offset);
    for (ScheduleDay &day : week.days)
        for (int i = 1; i <= 4; ++i) {
            Lesson l;
            l.id = QString::number(offset * 100 + i);
            l.subject = QStringLiteral("Математический анализ (Лек)");
            l.teacher = QStringLiteral("Иванов И.И.");
            l.time = QStringLiteral("08:00-09:35");
            l.date = day.date;
            l.number = i;
            day.lessons.append(l);
        }
    return week;
}

void BM_ChangeWeekOffsetToHeldWeek(benchmark::State &state) {
    QTemporaryDir dir;
    auto storage = std::make_shared<GatedStorage>(dir.path());
    auto bloc =
        std::make_shared<ScheduleBloc>(std::make_shared<GetWeekScheduleUseCase>(nullptr, nullptr, nullptr), storage,
                                       std::make_shared<pylo::core::AppClock>(nullptr), std::make_shared<OfflineNetwork>());
    QCoreApplication::processEvents();
    // Both neighbours first, so showing week 0 starts no preload.
    for (const qint64 offset : {-1, 1, 0})
        bloc->add(ScheduleUpdated{fullWeek(offset), offset});
    QCoreApplication::processEvents();

    qint64 delta = 1;
    int batch = 0;
    for (auto _ : state) {
        bloc->add(ChangeWeekOffset{delta});
        const auto *shown = std::get_if<ScheduleLoaded>(&bloc->state());
        if (!shown || shown->weekOffset != bloc->targetWeekOffset()) {
            state.SkipWithError("the step did not show the held week at once");
            break;
        }
        benchmark::DoNotOptimize(shown);
        delta = -delta;
        if (++batch == 256) {
            state.PauseTiming();
            emit storage->gate.opened(); // the waiting loads end
            QCoreApplication::processEvents();
            batch = 0;
            state.ResumeTiming();
        }
    }
    emit storage->gate.opened();
    QCoreApplication::processEvents();
    bloc->close();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ChangeWeekOffsetToHeldWeek)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pylo::core::getIt().registerSingleton<AnalyticsRepository>(std::make_shared<QuietAnalytics>());
    benchmark::RunSpecifiedBenchmarks();
    pylo::core::getIt().reset();
    benchmark::Shutdown();
    return 0;
}

#include "bench_hub_schedule_week_step.moc"
