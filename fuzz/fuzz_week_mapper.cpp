// libFuzzer entry point over the week answer: any bytes either are no JSON (or nest too deep), end
// in a JsonTypeError, or map to a week of six days. Anything else (a crash, a hang, another
// exception, a broken week) is a bug.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <QSet>

#include "data/models/lesson_date_parser.h"
#include "data/models/schedule_week_response_mapper.h"
#include "utils/json_read.h"

using pylo::core::Json;
using pylo::core::JsonTypeError;
using namespace pylo::hub;

namespace {

const LocalCalendar &calendar() {
    static const LocalCalendar c{QDate(2024, 9, 4), QTimeZone("Europe/Moscow")};
    return c;
}

void check(bool ok) {
    if (!ok)
        std::abort();
}

void checkWeek(const ScheduleWeek &week) {
    check(week.days.size() == 6);
    static const QStringList names{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    for (int i = 0; i < 6; ++i) {
        const ScheduleDay &day = week.days[i];
        check(day.dayName == names[i]);
        check(day.lessons.isEmpty() || day.date == day.lessons.first().date);
        for (const Lesson &lesson : day.lessons) {
            check(ScheduleWeekResponseMapper::dayIndex(lesson.day) == i);
            check(QSet<QString>(lesson.groups.begin(), lesson.groups.end()).size() == lesson.groups.size());
            check(!lesson.groups.contains(QString()));
            // The labels are total functions of the lesson.
            (void)lesson.type();
            check(!lesson.fullTypeLabel().isEmpty());
            (void)lesson.displayTypeLabel(true);
            (void)lesson.displayTypeLabel(false);
            (void)lesson.cleanSubject();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    // The raw bytes are also a date text.
    (void)lesson_date::parse(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), calendar().timeZone);

    const auto document = pylo::core::json::parseWithin(text);
    if (!document)
        return 0;
    try {
        const ScheduleWeekResponse response = ScheduleWeekResponse::fromJson(*document);
        const ScheduleWeek week = ScheduleWeekResponseMapper::toDomain(response, std::nullopt, calendar());
        checkWeek(week);
        checkWeek(ScheduleWeekResponseMapper::toDomain(response, size > 0 ? qint64(data[0]) - 128 : 0, calendar()));
        check(week == ScheduleWeekResponseMapper::toDomain(response, std::nullopt, calendar()));

        // What toJson writes reads back; after one pass (names trimmed, empty group names gone) the
        // model is stable.
        const ScheduleWeekResponse once = ScheduleWeekResponse::fromJson(response.toJson());
        check(ScheduleWeekResponse::fromJson(once.toJson()) == once);
        check(qHash(ScheduleWeekResponse::fromJson(once.toJson())) == qHash(once));
        (void)response.toString();
    } catch (const JsonTypeError &) {
    }
    return 0;
}
