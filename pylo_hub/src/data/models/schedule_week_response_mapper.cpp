/*
 * Builds the six-day week from a server answer in three passes. It first fixes the Monday that
 * bounds the week, then filters the lessons by time and merges copies in order of first
 * appearance, and last sorts the merged lessons into days by their weekday text. Merging comes
 * before the placement, so each day receives lessons whose group lists are already complete.
 * Unreadable dates lead to fallbacks instead of errors.
 */
#include "data/models/schedule_week_response_mapper.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include <QHash>
#include <QSet>

#include "core/utils/russian_calendar.h"
#include "data/models/lesson_date_parser.h"

namespace pylo::hub {

namespace {

constexpr qint64 kWeekMsecs = 7LL * 24 * 3600 * 1000;
// Far beyond any real timetable; keeps offset × 7 days inside the calendar's range.
constexpr qint64 kMaxWeekOffset = 1'000'000;

// Day and month with two digits, the year in plain decimal digits.
QString dottedDate(const QDate &date) {
    // 5 March 2024 becomes "05.03.2024".
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

// A sum can overflow only when both operands have the same sign, so the sign of b alone tells
// which limit to return.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 out = 0;
    if (qAddOverflow(a, b, &out))
        return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return out;
}

// The server's Monday wins if it reads as an ISO or a dotted date, and it is taken as given
// without a check that it is a Monday. Otherwise the week is counted from today, and only then
// does the offset matter.
QDateTime mondayOf(const ScheduleWeekResponse &response, qint64 offset, const LocalCalendar &calendar) {
    if (response.weekInfo && response.weekInfo->monday && !response.weekInfo->monday->isEmpty()) {
        const QString &text = *response.weekInfo->monday;
        auto parsed = lesson_date::parseIso(text, calendar.timeZone);
        if (!parsed)
            parsed = lesson_date::parseDotted(text, calendar.timeZone);
        if (parsed)
            return parsed->dateTime;
    }
    const QDate today = calendar.today.isValid() ? calendar.today : QDate::currentDate();
    const qint64 weeks = std::clamp(offset, -kMaxWeekOffset, kMaxWeekOffset);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. For Wednesday 13 March 2024 and offset 1
    // the shift is -2 + 7 = 5 days, giving Monday 18 March. The clamp above keeps the
    // multiplication from overflowing.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1) + weeks * 7);
    return QDateTime(monday, QTime(0, 0), calendar.timeZone);
}

// The group and faculty are left out on purpose of the key, since copies of one lesson differ in
// them.
QString mergeKey(const LessonModel &l) {
    const QChar sep = QLatin1Char('_');
    return l.date + sep + l.time + sep + l.subject + sep + l.classroom + sep + l.teacher;
}

// A stored lesson and the names it must not be offered again: its group, its groups and what
// its combined list already holds.
struct MergeSlot {
    LessonModel lesson;
    QSet<QString> known;
};

// Adds the later copy's names to the stored lesson, skipping empty and known ones. If the stored
// lesson has group A and the copy has group B, the combined list becomes [B]; a third copy for B
// adds nothing.
void mergeInto(MergeSlot &slot, const LessonModel &later) {
    QStringList combined = slot.lesson.combinedWith;
    auto offer = [&](const QString &name) {
        if (name.isEmpty() || slot.known.contains(name))
            return;
        slot.known.insert(name);
        combined.append(name);
    };
    if (later.group)
        offer(*later.group);
    for (const QString &name : later.groups)
        offer(name);
    for (const QString &name : later.combinedWith)
        offer(name);
    // The first non-empty faculty is kept; a later copy only fills a gap.
    std::optional<QString> faculty =
        slot.lesson.faculty && !slot.lesson.faculty->isEmpty() ? slot.lesson.faculty : later.faculty;
    slot.lesson = slot.lesson.copyWith(std::move(combined), std::move(faculty));
}

} // namespace

// Matches by prefix, ignoring case and outer blanks. "понедельник" does not begin with "пн", so
// such days need two entries, while "вт" and "ср" also cover their full names.
std::optional<int> ScheduleWeekResponseMapper::dayIndex(const QString &dayText) {
    const QString day = dayText.toLower().trimmed();
    struct Prefix {
        const char16_t *text;
        int index;
    };
    static constexpr std::array kPrefixes{
        Prefix{u"пн", 0},      Prefix{u"понедел", 0}, Prefix{u"вт", 1},     Prefix{u"ср", 2}, Prefix{u"чт", 3},
        Prefix{u"четверг", 3}, Prefix{u"пт", 4},      Prefix{u"пятниц", 4}, Prefix{u"сб", 5}, Prefix{u"суббот", 5},
    };
    for (const Prefix &p : kPrefixes) {
        if (day.startsWith(QStringView(p.text)))
            return p.index;
    }
    return std::nullopt;
}

ScheduleWeek ScheduleWeekResponseMapper::toDomain(const ScheduleWeekResponse &response, std::optional<qint64> weekOffset,
                                                  const LocalCalendar &calendar) {
    // The caller's offset comes first, then the server's, then 0 for the current week.
    const qint64 offset =
        weekOffset ? *weekOffset : (response.weekInfo && response.weekInfo->offset ? *response.weekInfo->offset : 0);
    const QDateTime monday = mondayOf(response, offset, calendar);
    const qint64 mondayMs = monday.toMSecsSinceEpoch();
    // Strictly after one second before Monday 00:00 and strictly before one second after
    // Sunday 23:59:59, i.e. before the next Monday 00:00.
    const lesson_date::Instant lower{saturatingAdd(mondayMs, -1000), 0};
    const lesson_date::Instant upper{saturatingAdd(mondayMs, kWeekMsecs), 0};

    QList<MergeSlot> merged;
    QHash<QString, qsizetype> slotOfKey;
    merged.reserve(response.schedule.size());
    slotOfKey.reserve(response.schedule.size());
    for (const LessonModel &lesson : response.schedule) {
        std::optional<lesson_date::Instant> at;
        // The date text takes precedence over the timestamp. With neither readable, the instant
        // stays unset and the lesson passes the filter below.
        if (auto parsed = lesson_date::parse(lesson.date, calendar.timeZone))
            at = parsed->instant;
        else if (lesson.dateTs)
            at = lesson_date::fromUnixSeconds(*lesson.dateTs);
        if (at && !(*at > lower && *at < upper))
            continue;

        QString key = mergeKey(lesson);
        if (auto it = slotOfKey.constFind(key); it != slotOfKey.constEnd()) {
            mergeInto(merged[*it], lesson);
            continue;
        }
        // The first copy's own names are marked as known, so later copies cannot list them as
        // combined groups.
        MergeSlot slot{lesson, {}};
        if (lesson.group)
            slot.known.insert(*lesson.group);
        for (const QString &name : lesson.groups)
            slot.known.insert(name);
        for (const QString &name : lesson.combinedWith)
            slot.known.insert(name);
        // The size before the append is the index the new slot will get, so this line must come
        // first. Slots are never removed, which keeps the stored indexes valid.
        slotOfKey.insert(key, merged.size());
        merged.append(std::move(slot));
    }

    std::array<QList<Lesson>, 6> lessonsOfDay;
    std::array<QString, 6> firstDate;
    for (const MergeSlot &slot : std::as_const(merged)) {
        // Sunday lessons pass the time filter but have no index, so they are left out here, as are
        // lessons with unknown weekday text.
        const auto index = dayIndex(slot.lesson.day);
        if (!index)
            continue;
        // Must run before the append, since an empty list marks the day's first lesson.
        if (lessonsOfDay[*index].isEmpty())
            firstDate[*index] = slot.lesson.date;
        lessonsOfDay[*index].append(LessonModelMapper::toDomain(slot.lesson));
    }

    const QDate mondayDate = monday.date();
    QList<ScheduleDay> days;
    days.reserve(6);
    for (int i = 0; i < 6; ++i) {
        // The date is settled before the list is moved out on the next line. A day without lessons
        // gets its date counted from Monday.
        QString date = lessonsOfDay[i].isEmpty() ? dottedDate(mondayDate.addDays(i)) : firstDate[i];
        days.append(ScheduleDay{std::move(date), shortDayName(i + 1), std::move(lessonsOfDay[i])});
    }

    // The server's text is passed on unchanged, even if it could not be read as a date.
    QString weekStart = response.weekInfo && response.weekInfo->monday ? *response.weekInfo->monday : dottedDate(mondayDate);
    return ScheduleWeek{std::move(weekStart), std::move(days)};
}

} // namespace pylo::hub
