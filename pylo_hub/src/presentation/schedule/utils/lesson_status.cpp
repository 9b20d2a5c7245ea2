#include "presentation/schedule/utils/lesson_status.h"

#include <algorithm>

#include <QHash>
#include <QTimeZone>

#include "data/models/lesson_date_parser.h"
#include "presentation/schedule/utils/lesson_times.h"

namespace pylo::hub {

namespace {

// The zone an ISO text without an offset is read in, looked up once per run rather than for
// every text.
const QTimeZone &localZone() {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

// "1 сентября 2025" and longer ("2 сентября 2025 г."): the first three blank-separated parts.
std::optional<QDate> parseWords(QStringView text) {
    QStringView parts[3];
    qsizetype from = 0;
    for (QStringView &part : parts) {
        if (from > text.size())
            return std::nullopt;
        const qsizetype blank = text.indexOf(u' ', from);
        part = blank < 0 ? text.mid(from) : text.mid(from, blank - from);
        from = blank < 0 ? text.size() + 1 : blank + 1;
    }
    bool dayOk = false;
    bool yearOk = false;
    const int day = parts[0].toInt(&dayOk);
    const int year = parts[2].toInt(&yearOk);
    const auto month = lesson_date::genitiveMonthNumber(parts[1].toString().toLower());
    if (!dayOk || !yearOk || !month)
        return std::nullopt;
    const QDate date(year, *month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> readDate(const QString &text) {
    if (const auto iso = lesson_date::parseIso(text, localZone()))
        return iso->dateTime.toLocalTime().date();
    // Only the calendar date is wanted, so the dotted form is read where midnight always exists.
    if (const auto dotted = lesson_date::parseDotted(text, QTimeZone::utc()))
        return dotted->dateTime.date();
    return parseWords(text);
}

void appendTwoDigits(QString &out, qint64 v) {
    if (v < 10)
        out += u'0';
    out += QString::number(v);
}

} // namespace

// The live views read the same few date texts (one per day of the week) every second; reading
// one afresh costs far more than looking it up. Per thread, and forgotten when it grows, so a
// long session that scrolls through many weeks does not keep them all.
std::optional<QDate> parseLessonDate(const QString &text) {
    thread_local QHash<QString, std::optional<QDate>> known;
    if (const auto it = known.constFind(text); it != known.cend())
        return *it;
    if (known.size() >= 256)
        known.clear();
    const auto date = readDate(text);
    known.insert(text, date);
    return date;
}

std::optional<qsizetype> findNextLessonIndex(const QList<Lesson> &lessons, const QDateTime &now) {
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    const qint64 nowSecs = secondsOfDay(local);
    // A start this late is never a next lesson.
    qint64 earliest = 999999;
    std::optional<qsizetype> next;
    for (qsizetype i = 0; i < lessons.size(); ++i) {
        const Lesson &lesson = lessons.at(i);
        const auto date = parseLessonDate(lesson.date);
        if (!date || *date != today)
            continue;
        const auto times = readLessonTimes(lesson.time);
        if (!times)
            continue;
        if (times->start <= nowSecs && nowSecs <= times->end)
            return std::nullopt;
        if (nowSecs < times->start && times->start < earliest) {
            earliest = times->start;
            next = i;
        }
    }
    return next;
}

std::optional<NextLessonTimerInfo> getNextLessonTimerInfo(const Lesson &lesson, const QDateTime &now) {
    const auto start = readLessonStart(lesson.time);
    if (!start)
        return std::nullopt;
    const qint64 nowSecs = secondsOfDay(now);
    if (nowSecs >= *start)
        return std::nullopt;
    const qint64 left = *start - nowSecs;
    if (left >= 7200)
        return std::nullopt;
    const qint64 minutes = left / 60;
    QString text;
    text.reserve(32);
    text += QStringLiteral("Начнётся через ");
    if (minutes >= 60) {
        const qint64 hours = left / 3600;
        text += QString::number(hours);
        text += QStringLiteral(" ч ");
        text += QString::number(minutes - 60 * hours);
        text += QStringLiteral(" мин");
    } else if (minutes >= 5) {
        text += QString::number(minutes);
        text += QStringLiteral(" мин");
    } else {
        appendTwoDigits(text, minutes);
        text += u':';
        appendTwoDigits(text, left % 60);
    }
    const bool imminent = minutes < 5;
    return NextLessonTimerInfo{std::move(text), imminent, !imminent && minutes < 16};
}

TimelineSlotStatusInfo getTimelineSlotStatus(const Lesson &lesson, const QDateTime &now, bool isNext) {
    const auto date = parseLessonDate(lesson.date);
    if (!date)
        return TimelineSlotStatusInfo::neutral();
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    if (*date < today)
        return TimelineSlotStatusInfo::past();
    if (*date > today)
        return TimelineSlotStatusInfo::neutral();
    const auto times = readLessonTimes(lesson.time);
    if (!times)
        return TimelineSlotStatusInfo::neutral();
    const qint64 nowSecs = secondsOfDay(local);
    if (times->start <= nowSecs && nowSecs <= times->end) {
        const qint64 left = times->end - nowSecs;
        const qint64 length = times->end - times->start;
        // A lesson that starts and ends at the same minute is running only at that moment: it
        // is as far as it will ever get.
        const double progress =
            length == 0 ? 1.0
                        : std::clamp(static_cast<double>(nowSecs - times->start) / static_cast<double>(length), 0.0, 1.0);
        QString subtitle;
        subtitle.reserve(20);
        appendTwoDigits(subtitle, left / 3600);
        subtitle += u':';
        appendTwoDigits(subtitle, left / 60 % 60);
        subtitle += u':';
        appendTwoDigits(subtitle, left % 60);
        subtitle += QStringLiteral(" до конца");
        return {true, false, false, QStringLiteral("СЕЙЧАС"), std::move(subtitle), progress};
    }
    if (nowSecs > times->end)
        return TimelineSlotStatusInfo::past();
    if (!isNext)
        return TimelineSlotStatusInfo::neutral();
    QString subtitle;
    if (const auto timer = getNextLessonTimerInfo(lesson, local))
        subtitle = QString(timer->text).remove(QStringLiteral("Начнётся "));
    return {false, false, true, QStringLiteral("СЛЕДУЮЩАЯ"), subtitle, 0.0};
}

double getLessonProgress(const Lesson &lesson, const QDateTime &now) {
    const auto times = readLessonTimes(lesson.time);
    if (!times)
        return 0.0;
    const qint64 nowSecs = secondsOfDay(now);
    if (nowSecs <= times->start)
        return 0.0;
    if (nowSecs < times->end)
        return static_cast<double>(nowSecs - times->start) / static_cast<double>(times->end - times->start);
    return 1.0;
}

} // namespace pylo::hub
