// What the live views recompute every second: the next lesson of each day and, for every lesson
// of a full week, its timeline status, its countdown and its progress, with the week's dates
// written in each of the forms the server uses.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_fixture.h"
#include "data/models/schedule_week_response_mapper.h"
#include "presentation/schedule/utils/lesson_status.h"
#include "utils/json_read.h"

using pylo::core::Json;
using namespace pylo::hub;

namespace {

// The fixture's week (2 to 7 September 2024) as the schedule shows it on its Wednesday.
ScheduleWeek fixtureWeek() {
    const std::string raw = pylo::bench::readFixture("week_group_60.json");
    const LocalCalendar wednesday{QDate(2024, 9, 4), QTimeZone::systemTimeZone()};
    return ScheduleWeekResponseMapper::toDomain(ScheduleWeekResponse::fromJson(Json::parse(raw)), 0, wednesday);
}

enum class DateForm { Dotted, Words, Iso };

// The same week with every lesson's date rewritten in one form.
ScheduleWeek weekIn(DateForm form) {
    static const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    ScheduleWeek week = fixtureWeek();
    for (ScheduleDay &day : week.days) {
        for (Lesson &lesson : day.lessons) {
            const QDate date = QDate::fromString(lesson.date, QStringLiteral("dd.MM.yyyy"));
            if (form == DateForm::Words)
                lesson.date = QStringLiteral("%1 %2 %3")
                                  .arg(date.day())
                                  .arg(QString::fromUtf8(months[date.month() - 1]))
                                  .arg(date.year());
            else if (form == DateForm::Iso)
                lesson.date = date.toString(Qt::ISODate);
        }
    }
    return week;
}

void BM_WeekStatusTick(benchmark::State &state) {
    const ScheduleWeek week = weekIn(DateForm(state.range(0)));
    // Wednesday between the first two pairs: today has a next lesson with a countdown running.
    const QDateTime now(QDate(2024, 9, 4), QTime(9, 40, 17));
    qsizetype lessons = 0;
    int current = 0;
    for (auto _ : state) {
        lessons = 0;
        current = 0;
        for (const ScheduleDay &day : week.days) {
            const auto next = findNextLessonIndex(day.lessons, now);
            for (qsizetype i = 0; i < day.lessons.size(); ++i) {
                const Lesson &lesson = day.lessons.at(i);
                const TimelineSlotStatusInfo status = getTimelineSlotStatus(lesson, now, next == i);
                const auto timer = getNextLessonTimerInfo(lesson, now);
                const double progress = getLessonProgress(lesson, now);
                benchmark::DoNotOptimize(status);
                benchmark::DoNotOptimize(timer);
                benchmark::DoNotOptimize(progress);
                current += status.isNext ? 1 : 0;
                ++lessons;
            }
        }
    }
    state.counters["lessons"] = static_cast<double>(lessons);
    state.counters["next_marked"] = static_cast<double>(current);
}

} // namespace

BENCHMARK(BM_WeekStatusTick)->ArgName("dates_dotted0_words1_iso2")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
