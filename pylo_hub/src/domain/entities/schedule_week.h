#pragma once

#include <QList>
#include <QString>

#include "domain/entities/entity_hash.h"
#include "domain/entities/schedule_day.h"

namespace pylo::hub {

// One timetable week: always six days, Monday to Saturday.
struct ScheduleWeek {
    QString weekStart;
    QList<ScheduleDay> days;

    friend bool operator==(const ScheduleWeek &, const ScheduleWeek &) = default;
    friend size_t qHash(const ScheduleWeek &w, size_t seed = 0) { return entity_hash::fields(seed, w.weekStart, w.days); }
};

} // namespace pylo::hub
