#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "domain/entities/lesson.h"

namespace pylo::hub {

// The live state of the timetable, computed from a lesson's date and time texts and a moment the
// caller passes: these functions never read a clock, so time travel moves every view together.

// The countdown to a lesson that has not started yet.
struct NextLessonTimerInfo {
    QString text;            // "Начнётся через 45 мин"
    bool isImminent = false; // under 5 minutes left
    bool isSoon = false;     // 5 to 15 minutes left
    friend bool operator==(const NextLessonTimerInfo &, const NextLessonTimerInfo &) = default;
};

// The status of one lesson on the timeline.
struct TimelineSlotStatusInfo {
    bool isCurrent = false;
    bool isPast = false;
    bool isNext = false;
    QString label;         // "СЕЙЧАС", "СЛЕДУЮЩАЯ" or empty
    QString subtitle;      // time left or the countdown, or empty
    double progress = 0.0; // 0.0 ... 1.0, never NaN

    // Nothing to show: all flags off, no texts, no progress.
    static TimelineSlotStatusInfo neutral() { return {}; }
    // Over: only isPast, progress full.
    static TimelineSlotStatusInfo past() { return {false, true, false, {}, {}, 1.0}; }

    friend bool operator==(const TimelineSlotStatusInfo &, const TimelineSlotStatusInfo &) = default;
};

// The calendar date (local time) of a lesson's date text: an ISO date or date-time
// ("2025-09-01", "2025-09-01T10:00:00"), the dotted form the server also writes ("01.09.2025"),
// or day, Russian genitive month and year separated by blanks ("1 сентября 2025"). None for
// anything else, including a month name that is not one of the twelve and a day that the month
// does not have.
std::optional<QDate> parseLessonDate(const QString &text);

// The index of the lesson of `now`'s day that starts next (the earlier one on equal starts);
// none while any lesson of that day runs, and none when no lesson of that day is still ahead.
std::optional<qsizetype> findNextLessonIndex(const QList<Lesson> &lessons, const QDateTime &now);

// The countdown to the lesson's start from `now`'s time of day (its date is not looked at); none
// once it has started, when it is two hours or more ahead, or when its start cannot be read.
std::optional<NextLessonTimerInfo> getNextLessonTimerInfo(const Lesson &lesson, const QDateTime &now);

// Current, past, next or neutral for the timeline; `isNext` marks the lesson that
// findNextLessonIndex chose.
TimelineSlotStatusInfo getTimelineSlotStatus(const Lesson &lesson, const QDateTime &now, bool isNext = false);

// How far the lesson has come at `now`'s time of day (its date is not looked at): 0.0 before or
// at its start and for unreadable times, 1.0 from its end on.
double getLessonProgress(const Lesson &lesson, const QDateTime &now);

} // namespace pylo::hub
