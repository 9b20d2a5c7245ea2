#pragma once

#include <optional>
#include <variant>

#include <QList>
#include <QString>

#include "domain/entities/lesson.h"
#include "domain/entities/schedule_week.h"

namespace pylo::hub {

// All lessons of one pair number, in the order in which they came (subgroups and parallel
// classes share a pair).
struct LessonGroupSlot {
    qint64 number = 0;
    QList<Lesson> lessons;
    friend bool operator==(const LessonGroupSlot &, const LessonGroupSlot &) = default;
};

// Whole pairs missing between two taught pairs: a window in the day.
struct CoffeeBreakSlot {
    qint64 fromPair = 0;                 // the first missing pair number
    qint64 toPair = 0;                   // the last missing pair number
    qint64 count = 0;                    // toPair - fromPair + 1, at least 1
    QString startTime;                   // the end of the pair before, as its time text writes it
    QString endTime;                     // the start of the pair after
    std::optional<QString> durationText; // none when the times cannot be read
    QString date;                        // the date text of the pair before, for the break cards' past/running/ahead
    QString countLabel() const;
    friend bool operator==(const CoffeeBreakSlot &, const CoffeeBreakSlot &) = default;
};

// One row of a day's list, grid column or timeline; views tell the kinds apart by type.
using ScheduleDisplaySlot = std::variant<LessonGroupSlot, CoffeeBreakSlot>;

// One group slot per taught pair number, ascending, with a break slot between two taught pairs
// whose numbers are not consecutive. Never a break before the first or after the last pair.
QList<ScheduleDisplaySlot> buildScheduleDisplaySlots(const QList<Lesson> &lessons);

// The length of the break from `start` to `end` ("09:35", "11:30") in words: "10 мин", "2 ч",
// "1 ч 55 мин"; none when either is unreadable or the end is not later than the start.
std::optional<QString> calculateDurationText(const QString &start, const QString &end);

// "1 пара", "3 пары", "5 пар", "11 пар", "21 пара".
QString getBreakCountText(qint64 n);

// The lessons of the day at `index`; an index outside the week's days is a day without lessons.
const QList<Lesson> &lessonsOfDay(const ScheduleWeek &week, qsizetype index);

} // namespace pylo::hub
