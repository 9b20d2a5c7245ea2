#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "domain/entities/lesson.h"
#include "presentation/schedule/utils/timetable_slots.h"

namespace pylo::hub {

// What the schedule's views show, worked out from their inputs and the moment they are given.
// Nothing here reads a clock: the views pass the application clock's time, so time travel moves
// every card, break and timeline row together.

// "Текущая неделя", "Следующая неделя", "Предыдущая неделя", "3 нед. вперед", "2 нед. назад".
QString weekLabel(qint64 offset);

// The Monday a week's start text names: an ISO date, "01.09.2025" (a day beyond the month rolls
// over as the calendar does) or "1 сентября 2025 г."; none for anything else.
std::optional<QDate> weekMonday(const QString &mondayText);

// "01.09.2025 — 07.09.2025": the Monday and the date six calendar days later (counted in days,
// not seconds, so a week whose clocks change ends on the right date); empty without a Monday.
QString weekRangeText(const QString &mondayText);

// A day tile's date: "02.09" from "02.09.2025", "2.9", "2 сентября 2025 г." or "2025-09-02";
// any other text unchanged.
QString dayTileLabel(const QString &dateText);

// A grid column's date: "1 сентября 2025 г." from "01.09.2025" or "2025-09-01"; any text that is
// not three numbers with a month from 1 to 12 unchanged.
QString gridHeaderDate(const QString &dateText);

// How a lesson stands at a moment: running (green), ahead today (blue), over (red), or neither
// (a later day, or a date or time that cannot be read).
enum class LessonStatus { Running, Upcoming, Finished, Neutral };
LessonStatus lessonStatusAt(const Lesson &lesson, const QDateTime &now);

// "До окончания: 41:07", "До окончания: 01:00:09", "До окончания: 9 с." for the seconds left.
QString remainingTimeText(qint64 secondsLeft);
// The running lesson's countdown to its end; empty when it is not running.
QString lessonRemainingText(const Lesson &lesson, const QDateTime &now);

// A break judged to the minute: past once its end minute is behind, running from its start
// minute through its end minute, otherwise neither (also for a date or time that does not read).
struct BreakStatus {
    bool isPast = false;
    bool isRunning = false;
    friend bool operator==(const BreakStatus &, const BreakStatus &) = default;
};
BreakStatus breakStatusAt(const CoffeeBreakSlot &slot, const QDateTime &now);
// How far a running break has come, in seconds, 0 to 1; 0 for unreadable times or a break that
// starts and ends in the same minute.
double breakProgressAt(const CoffeeBreakSlot &slot, const QDateTime &now);
// "09:35 — 11:30 (1 ч 55 мин)", the duration left out when it is unknown.
QString breakTimesText(const CoffeeBreakSlot &slot);

// The timeline's end of the day: the last lesson's end (the whole time text without a dash).
QString lastLessonEndTime(const QList<Lesson> &lessons);
// Whether the day is over by the last lesson of the list: its date before today, or today after
// its end minute (during the end minute it is not over yet).
bool isDayFinished(const QList<Lesson> &lessons, const QDateTime &now);
// The row the timeline brings into view: the running lesson, else the next one of today.
std::optional<qsizetype> timelineScrollTarget(const QList<Lesson> &lessons, const QDateTime &now);

} // namespace pylo::hub
