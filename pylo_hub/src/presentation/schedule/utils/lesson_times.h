#pragma once

#include <optional>
#include <utility>

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace pylo::hub {

// A lesson's time text is its start and end as hours and minutes joined by a dash
// ("09:45-11:20"). Every timetable function reads it through these helpers, so a slot, a
// countdown and a status never disagree about what a text means.

// The first two parts of `text` split at `separator` ("08:00-09:35-x" at "-" gives "08:00" and
// "09:35"); none when there are fewer than two.
std::optional<std::pair<QStringView, QStringView>> firstTwoParts(QStringView text, QChar separator);

// "09:35" -> 575. The text is trimmed and split at ":"; the first two parts are the hours and the
// minutes (whole numbers, blanks around them allowed). Fewer than two parts or a part that is not
// a number give none; nothing is thrown.
std::optional<qint64> parseTimeToMinutes(QStringView text);

// The start and the end of a lesson in seconds since midnight.
struct LessonTimes {
    qint64 start = 0;
    qint64 end = 0;
    friend bool operator==(const LessonTimes &, const LessonTimes &) = default;
};

// Both halves of a time text, or none when it has no dash or either half is unreadable.
std::optional<LessonTimes> readLessonTimes(QStringView timeText);

// Only the start, for the countdowns that do not look at the end; the text still needs its dash.
std::optional<qint64> readLessonStart(QStringView timeText);

// The time of day of a moment in local time, in seconds since midnight.
qint64 secondsOfDay(const QDateTime &moment);

} // namespace pylo::hub
