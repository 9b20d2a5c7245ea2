// One cached week as the schedule screen gets it: the work mode read from the settings mirror,
// the week read from the user's database, parsed and mapped in a background worker, and enriched
// from a cached teacher list of 2,000 cards (read and parsed the same way), offline. Against the
// sum of the bare JSON parse of both texts and the database reads the operation performs.
// Target: within 2x that sum. The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include "data/datasources/local/local_storage_impl.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/teacher_repository_impl.h"
#include "domain/usecases/get_week_schedule_use_case.h"
#include "network/pylo_api_client.h"
#include "network/transport_security.h"

#include "bench_event_loop.h"

using pylo::core::Json;
using namespace pylo::hub;

namespace {

// The reads measured take a fraction of a millisecond: the loop turns between their events
// without sleeping, for the operation and the sum it is held against alike.
template <typename T> T driveSpinning(QCoro::Task<T> task) {
    return pylo::bench::drive(std::move(task), pylo::bench::DriveWait::Spin);
}

// Answers every token request with nothing and discards whatever it is told to save, so the API
// client can be built without touching a real credential store.
class NoTokens final : public pylo::core::SecureTokenStorage {
public:
    QCoro::Task<std::optional<QString>> getAccessToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> getRefreshToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> getUserId() override { co_return std::nullopt; }
    QCoro::Task<void> saveTokens(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> clearTokens() override { co_return; }
    QCoro::Task<void> saveUserId(QString) override { co_return; }
};

// Reports the network as down on every question. Nothing is ever added to the status controller,
// so listeners hear of no change for the whole run.
class Offline final : public pylo::core::NetworkInfo {
public:
    QCoro::Task<bool> isOnline() override { co_return false; }
    pylo::core::Stream<bool> onStatusChanged() const override { return m_changes.stream(); }

private:
    pylo::core::StreamController<bool> m_changes;
};

// These two names go into the settings, into the key of the cached week and into the direct reads
// below. They have to agree everywhere, or the lookups would miss the prepared week.
const QString kFaculty = QStringLiteral("Факультет информационных технологий");
const QString kGroup = QStringLiteral("ИС-21");

std::string weekText() {
    QFile f(QStringLiteral(PYLO_SOURCE_DIR "/benchmarks/fixtures/week_group_60.json"));
    // Without the fixture there is nothing to measure, and qFatal ends the program at once.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no week fixture");
    const QByteArray bytes = f.readAll();
    // Parsing and dumping again strips the whitespace of the file, so the stored text and the bare
    // parse both work on the compact form.
    return Json::parse(bytes.begin(), bytes.end()).dump();
}

// 2,000 cards; the timetable's teachers are among them, written the way the list writes them.
std::string teachersText() {
    static const char *const surnames[] = {"Иванов",   "Петрова",  "Сидоренко", "Кузнецов", "Смирнова",
                                           "Васильев", "Новикова", "Фёдоров",   "Морозов",  "Волкова"};
    static const char *const initials[] = {"И.И.", "А.С.", "П.П.", "О.Н.", "Е.В."};
    Json teachers = Json::array();
    for (int i = 0; i < 2000; ++i) {
        const std::string surname = surnames[i % 10];
        Json card = Json::object();
        // The initials move on after each pass through the ten surnames, so the first 50 cards
        // cover all 50 pairs: card 0 is "Иванов И.И." and card 11 is "Петрова А.С.". From card 50
        // on the index is appended, as in "Иванов И.И.50", which keeps those plain names unique.
        card["name"] = surname + " " + initials[(i / 10) % 5] + (i < 50 ? "" : std::to_string(i));
        // Every seventh card, starting with card 0, has no full_name key at all.
        if (i % 7 != 0)
            card["full_name"] = surname + " Пётр Петрович " + std::to_string(i);
        card["department"] = "Кафедра информационных систем";
        card["email"] = "teacher" + std::to_string(i) + "@pylo.example";
        card["phone"] = "+7 900 000-" + std::to_string(1000 + i);
        card["description"] = i % 5 == 0 ? "Доцент, кандидат технических наук." : "";
        card["photo_url"] = "https://cdn.pylo.example/media/teachers/" + std::to_string(i) + ".jpg";
        card["lessons_count"] = 10 + i % 90;
        card["groups_count"] = 1 + i % 12;
        teachers.push_back(std::move(card));
    }
    Json answer = Json::object();
    answer["teachers"] = std::move(teachers);
    return answer.dump();
}

// Everything the benchmarks share, prepared once. Members are initialised in the order they are
// declared: the directory has to exist before the storage takes its path, and since destruction
// runs backwards, it is removed after the storage member is gone.
struct World {
    QTemporaryDir dir;
    std::string week = weekText();
    std::string teachers = teachersText();
    std::shared_ptr<LocalStorageImpl> storage = std::make_shared<LocalStorageImpl>(dir.path());
    std::shared_ptr<Offline> net = std::make_shared<Offline>();
    std::shared_ptr<pylo::core::PyloApiClientImpl> client;
    std::unique_ptr<GetWeekScheduleUseCase> useCase;
    std::shared_ptr<ScheduleRepositoryImpl> schedule;
    std::shared_ptr<TeacherRepositoryImpl> teacherRepo;
    std::shared_ptr<SettingsRepositoryImpl> settings;

    World() {
        // The per-user database must be set up before the writes at the end of this constructor.
        storage->initDatabase(QStringLiteral("bench"));
        pylo::core::ApiClientOptions o;
        o.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:9"));
        // Never used: offline, no request leaves.
        o.security = std::make_shared<pylo::core::TransportSecurity>(QStringLiteral("127.0.0.1"), QStringList{},
                                                                     QStringLiteral("pylo.example"));
        client = std::make_shared<pylo::core::PyloApiClientImpl>(std::make_shared<NoTokens>(), o);
        const ServerAddresses addresses{QStringLiteral("https://api.pylo.example"),
                                        QStringLiteral("https://site.pylo.example"), QStringLiteral("https://pylo.example")};
        schedule = std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(client), storage);
        teacherRepo = std::make_shared<TeacherRepositoryImpl>(std::make_shared<TeacherApiServiceImpl>(client), net, storage,
                                                              addresses);
        settings = std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                            std::make_shared<AuthApiServiceImpl>(client), storage, net);
        useCase = std::make_unique<GetWeekScheduleUseCase>(schedule, teacherRepo, settings);
        // The writes are driven to completion one by one, so the first benchmark finds all of them
        // in place.
        driveSpinning(storage->setSetting(QStringLiteral("work_mode"), QStringLiteral("student")));
        driveSpinning(storage->setSetting(QStringLiteral("faculty_name"), kFaculty));
        driveSpinning(storage->setSetting(QStringLiteral("group_name"), kGroup));
        // The key joins faculty, group and week offset with underscores and ends in "_0" for the
        // current request of week 0. The database benchmark below builds the same string, so a
        // change to the format has to be made in both places.
        driveSpinning(storage->cacheSchedule(kFaculty + QStringLiteral("_") + kGroup + QStringLiteral("_0"),
                                             QString::fromStdString(week), 3600));
        // The teacher list is kept as an ordinary setting, which is why the database benchmark
        // reads it through getSetting.
        driveSpinning(storage->setSetting(QStringLiteral("cache_teachers_list"), QString::fromStdString(teachers)));
    }
};

// Benchmark functions receive nothing but their state, so they reach the shared world through this
// pointer. It is valid from the moment main sets it until main clears it, and world() doesn't
// check it.
World *g_world = nullptr;
World &world() { return *g_world; }

void BM_CachedWeekReadParsedMappedEnriched(benchmark::State &state) {
    World &w = world();
    int enriched = 0;
    for (auto _ : state) {
        // A left result is an error and a right one is the week, so the side is checked before
        // either value is read.
        const auto week = driveSpinning(w.useCase->get(0));
        if (week.isLeft())
            state.SkipWithError(week.leftValue().message().toUtf8().constData());
        else
            enriched = int(week.rightValue().days[0].lessons.value(0).teacherDisplayName.has_value());
        benchmark::DoNotOptimize(week);
    }
    state.counters["enriched"] = enriched;
}
BENCHMARK(BM_CachedWeekReadParsedMappedEnriched)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the teacher list parsed every time (a repository that has not read it before):
// the first read after a start or after the list changed.
void BM_CachedWeekReadFirstTeacherListRead(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        // Building the new repository and use case is kept out of the measured time. The storage,
        // the schedule and the settings stay the shared ones, so the teacher repository is what
        // differs from the benchmark above.
        state.PauseTiming();
        const ServerAddresses addresses{QStringLiteral("https://api.pylo.example"),
                                        QStringLiteral("https://site.pylo.example"), QStringLiteral("https://pylo.example")};
        auto teachers = std::make_shared<TeacherRepositoryImpl>(std::make_shared<TeacherApiServiceImpl>(w.client), w.net,
                                                                w.storage, addresses);
        GetWeekScheduleUseCase useCase(w.schedule, teachers, w.settings);
        state.ResumeTiming();
        benchmark::DoNotOptimize(driveSpinning(useCase.get(0)));
    }
}
BENCHMARK(BM_CachedWeekReadFirstTeacherListRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two reads of the operation on their own, for locating its time.
void BM_PartWeekRead(benchmark::State &state) {
    World &w = world();
    // Faculty and group are passed in directly, so this figure doesn't include looking them up in
    // the settings first.
    for (auto _ : state)
        benchmark::DoNotOptimize(driveSpinning(w.schedule->getWeekSchedule(kFaculty, kGroup, 0)));
}
BENCHMARK(BM_PartWeekRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PartTeacherListRead(benchmark::State &state) {
    World &w = world();
    // Uses the same teacher repository as the full operation, not a fresh one, so anything it
    // keeps between calls counts here too.
    for (auto _ : state)
        benchmark::DoNotOptimize(driveSpinning(w.teacherRepo->getTeachers()));
}
BENCHMARK(BM_PartTeacherListRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareParseOfBothTexts(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        // These are the very strings the world wrote to the database. Freeing the parsed trees at
        // the end of each pass is part of the time.
        Json week = Json::parse(w.week);
        Json teachers = Json::parse(w.teachers);
        benchmark::DoNotOptimize(week);
        benchmark::DoNotOptimize(teachers);
    }
}
BENCHMARK(BM_BareParseOfBothTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reads the operation makes: three settings, the week and the teacher list.
void BM_DatabaseReadsOfTheOperation(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        // Each read is awaited before the next begins, so the result is the plain sum of five
        // separate reads.
        for (const char *key : {"work_mode", "faculty_name", "group_name"})
            benchmark::DoNotOptimize(driveSpinning(w.storage->getSetting(QString::fromLatin1(key))));
        benchmark::DoNotOptimize(
            driveSpinning(w.storage->getCachedSchedule(kFaculty + QStringLiteral("_") + kGroup + QStringLiteral("_0"))));
        benchmark::DoNotOptimize(driveSpinning(w.storage->getSetting(QStringLiteral("cache_teachers_list"))));
    }
}
BENCHMARK(BM_DatabaseReadsOfTheOperation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Passes all results on to the console and also keeps the times, so main can work out the ratio
// after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Times by full benchmark name. They are in each benchmark's own unit, and all of those
    // registered here use milliseconds, so they can be added and divided without conversion.
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run> &runs) override {
        // Aggregates such as means are left out, and so are failed runs, which then count as
        // missing. If a benchmark is repeated under one name, the last repetition replaces the
        // earlier ones.
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv) {
    // Must exist before the world is built, because the world's constructor already drives
    // asynchronous storage writes through the event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built before any benchmark starts, so filling the database is not measured.
    auto w = std::make_unique<World>();
    g_world = w.get();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The database's worker ends with the event loop still there to hand it back.
    driveSpinning(w->storage->closeDatabase());
    // Cleared before the world is destroyed, so no pointer to a dead object remains. The reporter
    // has its own copies of the times and is still usable afterwards.
    g_world = nullptr;
    w.reset();
    const auto get = [&](const char *name) {
        // UseRealTime adds "/real_time" to the registered name, so a lookup by function name alone
        // would find nothing. A benchmark that was filtered out or failed yields 0.
        auto it = reporter.ms.find(std::string(name) + "/real_time");
        return it == reporter.ms.end() ? 0.0 : it->second;
    };
    const double whole = get("BM_CachedWeekReadParsedMappedEnriched");
    const double base = get("BM_BareParseOfBothTexts") + get("BM_DatabaseReadsOfTheOperation");
    const double first = get("BM_CachedWeekReadFirstTeacherListRead");
    // Prints nothing when a filter left out the operation or its base, which also prevents a
    // division by zero. With 30 ms for the operation and 12 + 8 ms for the base the line shows
    // 1.50.
    if (whole > 0 && base > 0)
        std::printf("ratio: %.2f (target: at most 2.00); with the teacher list parsed anew: %.2f\n", whole / base,
                    first / base);
    benchmark::Shutdown();
    return 0;
}
