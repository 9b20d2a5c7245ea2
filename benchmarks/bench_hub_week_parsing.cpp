// A realistic week answer (67 lessons, lectures listed once per group) parsed and mapped to six
// days, against the bare nlohmann parse of the same compact bytes, as the schedule cache keeps them.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_fixture.h"
#include "data/models/schedule_week_response_mapper.h"
#include "utils/json_read.h"

using pylo::core::Json;
using namespace pylo::hub;

namespace {

const std::string &weekText() {
    static const std::string text = Json::parse(pylo::bench::readFixture("week_group_60.json")).dump();
    return text;
}

void BM_WeekBareParse(benchmark::State &state) {
    const std::string &text = weekText();
    for (auto _ : state) {
        Json parsed = Json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// What a cached week costs: bounded parse, typed reading, window, merge and day placement, with
// the computer's calendar read as the application reads it.
void BM_WeekParseAndMap(benchmark::State &state) {
    const std::string &text = weekText();
    qsizetype lessons = 0;
    for (auto _ : state) {
        const auto parsed = pylo::core::json::parseWithin(text);
        const ScheduleWeek week = ScheduleWeekResponseMapper::toDomain(ScheduleWeekResponse::fromJson(*parsed), 0);
        benchmark::DoNotOptimize(week);
        lessons = 0;
        for (const ScheduleDay &day : week.days)
            lessons += day.lessons.size();
    }
    state.counters["lessons_shown"] = static_cast<double>(lessons);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The reading and mapping alone, from an already parsed document.
void BM_WeekMapOnly(benchmark::State &state) {
    const Json parsed = Json::parse(weekText());
    for (auto _ : state) {
        const ScheduleWeek week = ScheduleWeekResponseMapper::toDomain(ScheduleWeekResponse::fromJson(parsed), 0);
        benchmark::DoNotOptimize(week);
    }
}

} // namespace

BENCHMARK(BM_WeekBareParse);
BENCHMARK(BM_WeekParseAndMap);
BENCHMARK(BM_WeekMapOnly);
BENCHMARK_MAIN();
