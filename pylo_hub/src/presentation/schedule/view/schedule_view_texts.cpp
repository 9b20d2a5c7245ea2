/*
 * Turns the date and time texts of weeks, days, lessons and breaks into the labels and states the
 * schedule shows. The date functions try one spelling after another and end in an empty result or
 * the unchanged text when none fits. The functions that judge a moment first compare calendar
 * dates and look at times only for today, in local time. Lessons are judged to the second, while
 * breaks and the end of the day are judged to the minute, so an end minute counts in full for the
 * latter two.
 */
#include "presentation/schedule/view/schedule_view_texts.h"

#include <algorithm>

#include <QRegularExpression>
#include <QTimeZone>

#include "core/utils/russian_calendar.h"
#include "data/models/lesson_date_parser.h"
#include "presentation/schedule/utils/lesson_status.h"
#include "presentation/schedule/utils/lesson_times.h"

namespace pylo::hub {

namespace {

// Pads with a zero on the left but never cuts: 7 gives "07", 100 stays "100".
QString twoDigits(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Keeps a failed conversion apart from a real zero, since toInt answers 0 for both; empty text
// counts as failed.
std::optional<int> wholeNumber(QStringView text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// An ISO date or date-time as the standard parser takes it, as a local calendar date.
std::optional<QDate> isoDate(const QString &text) {
    // The conversion to local time comes before the date is taken, so a moment written in another
    // zone names the day it falls on here.
    if (const auto iso = lesson_date::parseIso(text, QTimeZone::systemTimeZone()))
        return iso->dateTime.toLocalTime().date();
    return std::nullopt;
}

} // namespace

QString weekLabel(qint64 offset) {
    if (offset == 0)
        return QStringLiteral("Текущая неделя");
    if (offset == 1)
        return QStringLiteral("Следующая неделя");
    if (offset == -1)
        return QStringLiteral("Предыдущая неделя");
    if (offset > 0)
        return QString::number(offset) + QStringLiteral(" нед. вперед");
    // The offset is negative here, so it is negated to show a plain count: -2 gives "2 нед.
    // назад".
    return QString::number(-offset) + QStringLiteral(" нед. назад");
}

std::optional<QDate> weekMonday(const QString &mondayText) {
    // ISO goes first; text it does not take falls through to the dotted form and then to the form
    // with a month name.
    if (const auto iso = isoDate(mondayText))
        return iso;
    // "1 сентября 2025 г." has a single dot and splits into two parts, so it passes this branch
    // by; three parts that are not all numbers also go on to the words below.
    const QStringList dotted = mondayText.split(u'.');
    if (dotted.size() == 3) {
        const auto day = wholeNumber(dotted.at(0));
        const auto month = wholeNumber(dotted.at(1));
        const auto year = wholeNumber(dotted.at(2));
        // Calendar arithmetic from the first of January, so 32.08 is the first of September.
        if (day && month && year) {
            // Months roll over as well as days: month 13 of 2025 is January 2026.
            const QDate date = QDate(*year, 1, 1).addMonths(*month - 1).addDays(*day - 1);
            if (date.isValid())
                return date;
            return std::nullopt;
        }
    }
    QString words = mondayText;
    // Drops the year mark and the dots so that the third word is the bare year: "1 сентября 2025
    // г." becomes "1 сентября 2025".
    words.remove(QStringLiteral(" г")).remove(u'.');
    const QStringList parts = words.trimmed().split(u' ');
    if (parts.size() < 3)
        return std::nullopt;
    const auto month = lesson_date::genitiveMonthNumber(parts.at(1).toLower());
    const QString iso =
        parts.at(2) + u'-' + (month ? twoDigits(*month) : QStringLiteral("01")) + u'-' + parts.at(0).rightJustified(2, u'0');
    // Qt's ISO format wants two-digit months and days, hence the padding above: "1" and month 9
    // make "2025-09-01". Unlike the dotted form, a day beyond the month does not roll over here
    // but gives no date.
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString weekRangeText(const QString &mondayText) {
    const auto monday = weekMonday(mondayText);
    if (!monday)
        return {};
    const QString format = QStringLiteral("dd.MM.yyyy");
    return monday->toString(format) + QStringLiteral(" — ") + monday->addDays(6).toString(format);
}

QString dayTileLabel(const QString &dateText) {
    // The match guarantees a dot with digits on both sides, so the split below has at least two
    // parts. A year is not required, which lets "2.9" become "02.09".
    static const QRegularExpression leadingDigits(QStringLiteral("^\\d{1,2}\\.\\d{1,2}"));
    if (leadingDigits.match(dateText).hasMatch()) {
        const QStringList parts = dateText.split(u'.');
        return parts.at(0).rightJustified(2, u'0') + u'.' + parts.at(1).rightJustified(2, u'0');
    }
    static const QRegularExpression yearSuffix(QStringLiteral("\\s+г\\.?"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString words = dateText;
    words.remove(yearSuffix);
    const QStringList parts = words.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
        if (const auto month = lesson_date::genitiveMonthNumber(parts.at(1).toLower()))
            return parts.at(0).rightJustified(2, u'0') + u'.' + twoDigits(*month);
    }
    // Only a single word with a dash is tried as ISO, after the forms that carry a dot or a month
    // name.
    if (parts.size() == 1 && dateText.contains(u'-')) {
        if (const auto iso = isoDate(dateText))
            return twoDigits(iso->day()) + u'.' + twoDigits(iso->month());
    }
    return dateText;
}

QString gridHeaderDate(const QString &dateText) {
    static const QRegularExpression separators(QStringLiteral("[-.]"));
    const QStringList parts = dateText.split(separators);
    if (parts.size() != 3)
        return dateText;
    // A dash means the year comes first, a dot that the day does; the month is in the middle
    // either way.
    const bool isoOrder = dateText.contains(u'-');
    const QString &dayPart = isoOrder ? parts.at(2) : parts.at(0);
    const QString &yearPart = isoOrder ? parts.at(0) : parts.at(2);
    const auto day = wholeNumber(dayPart);
    const auto month = wholeNumber(parts.at(1));
    if (!day || !month || *month < 1 || *month > 12)
        return dateText;
    // Printing the parsed number drops a leading zero, so "01" shows as 1, while the year is
    // copied as written.
    return QString::number(*day) + u' ' + genitiveMonthName(*month) + u' ' + yearPart + QStringLiteral(" г.");
}

LessonStatus lessonStatusAt(const Lesson &lesson, const QDateTime &now) {
    const auto date = parseLessonDate(lesson.date);
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    // The date alone settles any other day, so a lesson of yesterday is finished even when its
    // time cannot be read.
    if (!date || *date > today)
        return LessonStatus::Neutral;
    if (*date < today)
        return LessonStatus::Finished;
    const auto times = readLessonTimes(lesson.time);
    if (!times)
        return LessonStatus::Neutral;
    // Both bounds belong to the lesson: it is running in its very first second and still at the
    // exact end second.
    const qint64 nowSecs = secondsOfDay(local);
    if (nowSecs < times->start)
        return LessonStatus::Upcoming;
    if (nowSecs > times->end)
        return LessonStatus::Finished;
    return LessonStatus::Running;
}

QString remainingTimeText(qint64 secondsLeft) {
    // Time already past the end counts as zero, giving "0 с." rather than negative parts. For 2467
    // seconds the parts are 0, 41 and 7, shown as "41:07".
    const qint64 left = std::max<qint64>(secondsLeft, 0);
    const qint64 hours = left / 3600;
    const qint64 minutes = left / 60 % 60;
    const qint64 seconds = left % 60;
    QString out = QStringLiteral("До окончания: ");
    if (hours > 0)
        out += twoDigits(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds);
    else if (minutes > 0)
        out += twoDigits(minutes) + u':' + twoDigits(seconds);
    else
        out += QString::number(seconds) + QStringLiteral(" с.");
    return out;
}

QString lessonRemainingText(const Lesson &lesson, const QDateTime &now) {
    if (lessonStatusAt(lesson, now) != LessonStatus::Running)
        return {};
    // Safe to dereference below: the Running status is only reached once this same time text has
    // been read.
    const auto times = readLessonTimes(lesson.time);
    return remainingTimeText(times->end - secondsOfDay(now));
}

BreakStatus breakStatusAt(const CoffeeBreakSlot &slot, const QDateTime &now) {
    const auto date = parseLessonDate(slot.date);
    if (!date)
        return {};
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    if (*date < today)
        return {true, false};
    if (*date > today)
        return {};
    const auto start = parseTimeToMinutes(slot.startTime);
    const auto end = parseTimeToMinutes(slot.endTime);
    if (!start || !end)
        return {};
    // Seconds are dropped on purpose of the minute rule: with an end of 11:30, a clock at 11:30:59
    // still compares 690 with 690 and the break is not past.
    const qint64 nowMinutes = local.time().hour() * 60 + local.time().minute();
    if (*end < nowMinutes)
        return {true, false};
    return {false, *start <= nowMinutes};
}

double breakProgressAt(const CoffeeBreakSlot &slot, const QDateTime &now) {
    const auto start = parseTimeToMinutes(slot.startTime);
    const auto end = parseTimeToMinutes(slot.endTime);
    if (!start || !end || *end == *start)
        return 0.0;
    // For 09:35 to 11:30 the length is 6900 seconds, so 10:00:00 gives 1500 / 6900, about 0.22.
    // The clamp holds 1 through the end minute, when breakStatusAt still reports running. The
    // slot's date is not looked at here.
    const double elapsed = static_cast<double>(secondsOfDay(now) - *start * 60);
    return std::clamp(elapsed / static_cast<double>((*end - *start) * 60), 0.0, 1.0);
}

QString breakTimesText(const CoffeeBreakSlot &slot) {
    QString out = slot.startTime + QStringLiteral(" — ") + slot.endTime;
    if (slot.durationText)
        out += QStringLiteral(" (") + *slot.durationText + u')';
    return out;
}

QString lastLessonEndTime(const QList<Lesson> &lessons) {
    if (lessons.isEmpty())
        return {};
    // Takes the list's last element, so the lessons must come in time order; "10:00-11:30" gives
    // "11:30".
    const QString &time = lessons.last().time;
    const QStringList parts = time.split(u'-');
    return parts.size() >= 2 ? parts.at(1).trimmed() : time;
}

bool isDayFinished(const QList<Lesson> &lessons, const QDateTime &now) {
    if (lessons.isEmpty())
        return false;
    const Lesson &last = lessons.last();
    const auto date = parseLessonDate(last.date);
    if (!date)
        return false;
    const QDateTime local = now.toLocalTime();
    if (*date != local.date())
        return *date < local.date();
    // Without a dash there is no end to compare with, so today's list counts as not over.
    const QStringList parts = last.time.split(u'-');
    if (parts.size() < 2)
        return false;
    const auto end = parseTimeToMinutes(parts.at(1));
    if (!end)
        return false;
    return *end < local.time().hour() * 60 + local.time().minute();
}

std::optional<qsizetype> timelineScrollTarget(const QList<Lesson> &lessons, const QDateTime &now) {
    // An empty `next` equals no index, so then no lesson is passed on as the next one. The first
    // current lesson wins, and the result is empty when there is neither a current nor a next one.
    const auto next = findNextLessonIndex(lessons, now);
    for (qsizetype i = 0; i < lessons.size(); ++i)
        if (getTimelineSlotStatus(lessons.at(i), now, next == i).isCurrent)
            return i;
    return next;
}

} // namespace pylo::hub
