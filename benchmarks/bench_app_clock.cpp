// The application clock is read by every visible lesson card on every frame and tick: `now` in
// each of its modes, against reading the system clock directly.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include "utils/app_clock.h"

#include "bench_event_loop.h"

using namespace pylo::core;

namespace {

std::unique_ptr<AppClock> clockIn(AppClock::Mode mode) {
    auto clock = std::make_unique<AppClock>(nullptr);
    if (mode == AppClock::Mode::Simulated)
        clock->setSimulatedTime(QDateTime(QDate(2026, 9, 7), QTime(8, 0)), 60);
    return clock;
}

void BM_SystemClock(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QDateTime::currentDateTime());
}
BENCHMARK(BM_SystemClock);

void BM_NowMicros(benchmark::State &state) {
    auto clock = clockIn(AppClock::Mode(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(clock->nowMicros());
}
BENCHMARK(BM_NowMicros)->Arg(int(AppClock::Mode::Real))->Arg(int(AppClock::Mode::Simulated));

void BM_NowDateTime(benchmark::State &state) {
    auto clock = clockIn(AppClock::Mode(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(clock->now());
}
BENCHMARK(BM_NowDateTime)->Arg(int(AppClock::Mode::Real))->Arg(int(AppClock::Mode::Simulated));

} // namespace

int main(int argc, char **argv) { return pylo::bench::runEventLoopBenchmarks(argc, argv); }
