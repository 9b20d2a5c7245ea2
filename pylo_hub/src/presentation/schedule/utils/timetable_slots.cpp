/*
 * Turns a day's lessons into display rows and words the breaks between them. Lessons are grouped
 * by pair number in a sorted map, and a walk over neighbouring entries adds a break row wherever
 * numbers are skipped. The times of a break come from the lessons on either side, and its duration
 * stays empty when they give no positive length.
 */
#include "presentation/schedule/utils/timetable_slots.h"

#include <limits>
#include <map>

#include "presentation/schedule/utils/lesson_times.h"

namespace pylo::hub {

namespace {

struct PairTimes {
    QString start;
    QString end;
};

// The first lesson's time text split at the dash; without a dash the whole text is both ends.
PairTimes extractTimes(const QList<Lesson> &lessons) {
    // Two empty strings, which calculateDurationText later reads as no duration.
    if (lessons.isEmpty())
        return {};
    const QStringView time = lessons.first().time;
    if (const auto parts = firstTwoParts(time, u'-'))
        return {parts->first.trimmed().toString(), parts->second.trimmed().toString()};
    const QString whole = time.trimmed().toString();
    return {whole, whole};
}

} // namespace

QString CoffeeBreakSlot::countLabel() const { return getBreakCountText(count); }

QList<ScheduleDisplaySlot> buildScheduleDisplaySlots(const QList<Lesson> &lessons) {
    QList<ScheduleDisplaySlot> rows;
    if (lessons.isEmpty())
        return rows;
    // Ordered by pair number; each pair keeps its lessons in arrival order.
    std::map<qint64, QList<Lesson>> byNumber;
    for (const Lesson &lesson : lessons)
        byNumber[lesson.number].append(lesson);

    for (auto it = byNumber.begin(); it != byNumber.end(); ++it) {
        rows.append(LessonGroupSlot{it->first, it->second});
        const auto next = std::next(it);
        if (next == byNumber.end())
            break;
        // Unsigned, so pair numbers far apart cannot overflow; the map keeps next above this.
        const quint64 gap = quint64(next->first) - quint64(it->first) - 1;
        if (gap == 0)
            continue;
        const PairTimes before = extractTimes(it->second);
        const PairTimes after = extractTimes(next->second);
        CoffeeBreakSlot gapSlot;
        gapSlot.fromPair = it->first + 1;
        gapSlot.toPair = next->first - 1;
        // The gap can exceed what qint64 holds when the numbers lie at opposite ends of its range,
        // so it is capped before the conversion.
        gapSlot.count = gap > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(gap);
        gapSlot.startTime = before.end;
        gapSlot.endTime = after.start;
        gapSlot.durationText = calculateDurationText(gapSlot.startTime, gapSlot.endTime);
        // A map entry exists only because a lesson was appended to it, so first() has an element.
        gapSlot.date = it->second.first().date;
        rows.append(std::move(gapSlot));
    }
    return rows;
}

std::optional<QString> calculateDurationText(const QString &start, const QString &end) {
    const auto from = parseTimeToMinutes(start);
    const auto to = parseTimeToMinutes(end);
    if (!from || !to || *to <= *from)
        return std::nullopt;
    // "09:35" and "11:30" are 575 and 690 minutes: total 115, so 1 hour and 55 minutes. Equal or
    // reversed times have already returned none, so the total is at least 1.
    const qint64 total = *to - *from;
    const qint64 hours = total / 60;
    const qint64 minutes = total % 60;
    if (hours == 0)
        return QStringLiteral("%1 мин").arg(minutes);
    if (minutes == 0)
        return QStringLiteral("%1 ч").arg(hours);
    return QStringLiteral("%1 ч %2 мин").arg(hours).arg(minutes);
}

QString getBreakCountText(qint64 n) {
    // The last digit picks the Russian plural form, except that 11 to 14 take the third one: 21
    // and 22 follow their last digit, while 11 and 12 give "пар", as does 0.
    const qint64 lastDigit = n % 10;
    const qint64 lastTwo = n % 100;
    if (lastDigit == 1 && lastTwo != 11)
        return QStringLiteral("%1 пара").arg(n);
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("%1 пары").arg(n);
    return QStringLiteral("%1 пар").arg(n);
}

const QList<Lesson> &lessonsOfDay(const ScheduleWeek &week, qsizetype index) {
    // The result is a reference, so the empty day needs storage that outlives the call. Otherwise
    // it points into `week`, which must outlive its use.
    static const QList<Lesson> none;
    if (index < 0 || index >= week.days.size())
        return none;
    return week.days.at(index).lessons;
}

} // namespace pylo::hub
