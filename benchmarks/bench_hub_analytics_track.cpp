// 10,000 usage events recorded from the UI thread into a real analytics file: the caller's own
// time per track() call (the target is a median below 20 us), and whether every row was stored.
// Calls come in bursts of 100 per turn of the event loop, so the writes run alongside them as
// they would in the program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/repositories/analytics_repository_impl.h"
#include "data/repositories/device_profile_provider.h"
#include "platform/preferences_store.h"

#include "bench_event_loop.h"

using pylo::core::Json;
using namespace pylo::hub;

using pylo::bench::drive;

namespace {

// The secure store as a signed-in user's: it answers at once (the real keyring's round trip is
// paid off the caller's path, once per written batch).
class SignedInStore final : public pylo::core::SecureTokenStorage {
public:
    QCoro::Task<std::optional<QString>> getAccessToken() override { co_return QStringLiteral("token"); }
    QCoro::Task<std::optional<QString>> getRefreshToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> getUserId() override { co_return QStringLiteral("4242"); }
    QCoro::Task<void> saveTokens(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> clearTokens() override { co_return; }
    QCoro::Task<void> saveUserId(QString) override { co_return; }
};

void BM_TrackFromUiThread(benchmark::State &state) {
    constexpr int kCalls = 10000;
    constexpr int kBurst = 100;
    std::vector<double> samples;
    qint64 stored = 0;
    double drainMs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        AnalyticsDatabase::Options o;
        o.directory = dir.path();
        auto db = std::make_shared<AnalyticsDatabase>(o);
        auto prefs =
            std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        auto repo = std::make_shared<AnalyticsRepositoryImpl>(db, std::make_shared<DeviceProfileProvider>(),
                                                              std::make_shared<SignedInStore>(), prefs);
        // A launch as the program makes it: the session, the identifiers and the profile in place.
        drive(repo->startSession());
        drive(repo->flush());
        const qint64 before = drive(db->analyticsDao().countEvents());

        samples.clear();
        samples.reserve(kCalls);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) {
            Json props = Json::object();
            props["route"] = "/schedule";
            props["tab_index"] = i % 3;
            const auto t0 = std::chrono::steady_clock::now();
            auto recording = repo->track(QStringLiteral("screen_view"), std::move(props));
            const auto t1 = std::chrono::steady_clock::now();
            samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            if ((i + 1) % kBurst == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        drive(repo->flush());
        const auto end = std::chrono::steady_clock::now();
        drainMs = std::chrono::duration<double, std::milli>(end - start).count();
        stored = drive(db->analyticsDao().countEvents()) - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        drive(db->close());
    }
    std::sort(samples.begin(), samples.end());
    state.counters["calls"] = kCalls;
    state.counters["rows_stored"] = double(stored);
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p90_us"] = samples[samples.size() * 9 / 10];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
    state.counters["all_stored_ms"] = drainMs;
}
BENCHMARK(BM_TrackFromUiThread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) { return pylo::bench::runEventLoopBenchmarks(argc, argv); }
