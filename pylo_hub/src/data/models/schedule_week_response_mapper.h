#pragma once

#include <optional>

#include "data/models/local_calendar.h"
#include "data/models/schedule_week_response.h"
#include "domain/entities/schedule_week.h"

namespace pylo::hub {

// Turns a week answer into six days, Monday to Saturday: keeps the lessons dated inside the week
// (or not dated at all), merges the copies the server lists once per group, and places each
// lesson by its weekday text. Never fails.
struct ScheduleWeekResponseMapper {
    // `weekOffset` is the offset the caller asked the server for; it only matters when the
    // answer names no readable Monday.
    static ScheduleWeek toDomain(const ScheduleWeekResponse &response, std::optional<qint64> weekOffset = std::nullopt,
                                 const LocalCalendar &calendar = LocalCalendar::system());

    // 0 for Monday ... 5 for Saturday; nothing for Sunday or an unknown text.
    static std::optional<int> dayIndex(const QString &dayText);
};

} // namespace pylo::hub
