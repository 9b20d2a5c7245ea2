#pragma once

#include <QList>
#include <QString>

#include "domain/entities/entity_hash.h"
#include "domain/entities/lesson.h"

namespace pylo::hub {

// One weekday of a timetable week.
struct ScheduleDay {
    QString date;    // the first lesson's date text, else "dd.MM.yyyy"
    QString dayName; // "Пн" ... "Сб"
    QList<Lesson> lessons;

    friend bool operator==(const ScheduleDay &, const ScheduleDay &) = default;
    friend size_t qHash(const ScheduleDay &d, size_t seed = 0) {
        return entity_hash::fields(seed, d.date, d.dayName, d.lessons);
    }
};

} // namespace pylo::hub
