/*
 * Reads a lesson's time text in layers: a split at the separator, then whole numbers, then
 * minutes, then seconds since midnight. A failure in one layer travels up as an empty optional.
 * The split returns views into the caller's text, so that text must outlive them. Hours and
 * minutes are not held to clock ranges: "25:70" reads as 1570 minutes.
 */
#include "presentation/schedule/utils/lesson_times.h"

namespace pylo::hub {

namespace {

// ASCII digits only, at most nine of them, so the seconds computed from it cannot overflow.
std::optional<qint64> readWholeNumber(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<std::pair<QStringView, QStringView>> firstTwoParts(QStringView text, QChar separator) {
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    const QStringView rest = text.mid(at + 1);
    // Without a second separator indexOf gives -1, and left(-1) keeps the whole rest.
    return std::pair{text.left(at), rest.left(rest.indexOf(separator))};
}

std::optional<qint64> parseTimeToMinutes(QStringView text) {
    const auto parts = firstTwoParts(text.trimmed(), u':');
    if (!parts)
        return std::nullopt;
    const auto hours = readWholeNumber(parts->first);
    const auto minutes = readWholeNumber(parts->second);
    if (!hours || !minutes)
        return std::nullopt;
    return *hours * 60 + *minutes;
}

std::optional<LessonTimes> readLessonTimes(QStringView timeText) {
    const auto parts = firstTwoParts(timeText, u'-');
    if (!parts)
        return std::nullopt;
    const auto start = parseTimeToMinutes(parts->first);
    const auto end = parseTimeToMinutes(parts->second);
    if (!start || !end)
        return std::nullopt;
    return LessonTimes{*start * 60, *end * 60};
}

std::optional<qint64> readLessonStart(QStringView timeText) {
    const auto parts = firstTwoParts(timeText, u'-');
    // The second half is never parsed: "08:00-x" gives 28800 here but none from readLessonTimes.
    const auto start = parts ? parseTimeToMinutes(parts->first) : std::nullopt;
    if (!start)
        return std::nullopt;
    return *start * 60;
}

qint64 secondsOfDay(const QDateTime &moment) {
    // Milliseconds are dropped, so 09:45:30.900 gives 35130.
    const QTime t = moment.toLocalTime().time();
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

} // namespace pylo::hub
