// The live state of a lesson from its date and time texts and a given moment: which dates are
// readable, which lesson of today is next, the countdown to a start, the timeline status with
// its time left and progress, and the progress of a running lesson.
#include <QtTest>

#include <cmath>

#include "presentation/schedule/utils/lesson_status.h"

using namespace pylo::hub;

// Checks functions that judge a lesson against a given moment, never against the computer's clock,
// so each row has a fixed outcome. Rows build lessons with lesson() or threePairs() and moments
// with at(), all on the same default day unless a row moves one of them. Optional results are
// turned into a plain mark, -1, "-" or an invalid date, so that a table column can hold "none". A
// timeline status is compared in two parts: describe() flattens its flags and texts, while the
// progress is compared as a number.
Q_DECLARE_METATYPE(pylo::hub::Lesson)

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }

// The default date texts of lesson() and threePairs() name this same day. Change one alone and
// every row that relies on "today" shifts its meaning.
const QDate kDay(2025, 9, 1);
// Builds a moment in the computer's local time zone, the zone in which lesson times are read.
QDateTime at(int h, int m, int s = 0, QDate date = kDay) { return QDateTime(date, QTime(h, m, s)); }

// The text is copied into a QString, so a caller may pass the bytes of a temporary.
Lesson lesson(const char *time, const QString &date = T("1 сентября 2025")) {
    Lesson l;
    l.time = T(time);
    l.date = date;
    return l;
}

// Three pairs of one day, as the server lists them.
QList<Lesson> threePairs(const QString &date = T("1 сентября 2025")) {
    return {lesson("08:00-09:35", date), lesson("09:45-11:20", date), lesson("11:30-13:05", date)};
}

// Flags come in the fixed order current, past, next. With none set and both texts empty the result
// is "||", the form that neutral rows expect.
QString describe(const TimelineSlotStatusInfo &s) {
    QStringList flags;
    if (s.isCurrent)
        flags << QStringLiteral("current");
    if (s.isPast)
        flags << QStringLiteral("past");
    if (s.isNext)
        flags << QStringLiteral("next");
    return QStringLiteral("%1|%2|%3").arg(flags.join(u','), s.label, s.subtitle);
}
} // namespace

// Each slot that has a "_data" partner runs once per row of that table; manyDates has no table and
// runs once.
class TimetableStatusTest : public QObject {
    Q_OBJECT

private slots:
    void parseDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid for none
        QTest::newRow("ISO date") << T("2025-09-01") << kDay;
        QTest::newRow("ISO date-time") << T("2025-09-01T10:00:00") << kDay;
        QTest::newRow("ISO date-time with a blank") << T("2025-09-01 23:59") << kDay;
        // The expected day is worked out through the local zone, so the row holds on any computer.
        // Three hours east of UTC, 22:30Z is already 01:30 on 2 September.
        QTest::newRow("ISO moment in UTC is read as a local date")
            << T("2025-09-01T22:30:00Z") << QDateTime(kDay, QTime(22, 30), QTimeZone::utc()).toLocalTime().date();
        // 01:00 at +05:00 is 20:00 UTC on 31 August, so in a zone such as UTC the expected day is
        // the one before the date written in the text.
        QTest::newRow("ISO with an offset")
            << T("2025-09-01T01:00:00+05:00") << QDateTime(kDay, QTime(1, 0), QTimeZone(5 * 3600)).toLocalTime().date();
        QTest::newRow("ISO day the month lacks") << T("2025-02-30") << QDate();
        QTest::newRow("dotted") << T("01.09.2025") << kDay;
        QTest::newRow("dotted without zeros") << T("1.9.2025") << kDay;
        QTest::newRow("dotted day the month lacks") << T("31.09.2025") << QDate();
        QTest::newRow("words") << T("1 сентября 2025") << kDay;
        QTest::newRow("words, month capitalised") << T("1 Сентября 2025") << kDay;
        QTest::newRow("words, upper case") << T("1 СЕНТЯБРЯ 2025") << kDay;
        // The year mark is a separate word after a blank. Written against the year, as in "2025г"
        // further down, it makes the year unreadable.
        QTest::newRow("words with a year mark") << T("2 сентября 2025 г.") << QDate(2025, 9, 2);
        QTest::newRow("every month") << T("31 декабря 2024") << QDate(2024, 12, 31);
        QTest::newRow("May") << T("9 мая 2025") << QDate(2025, 5, 9);
        QTest::newRow("unknown month is unreadable, not January") << T("1 foo 2025") << QDate();
        // Only the genitive form used in dates is known: "сентября" is read, "сентябрь" is not.
        QTest::newRow("nominative month is unreadable") << T("1 сентябрь 2025") << QDate();
        QTest::newRow("day the month lacks") << T("32 января 2025") << QDate();
        QTest::newRow("29 February of a leap year") << T("29 февраля 2024") << QDate(2024, 2, 29);
        QTest::newRow("29 February of another year") << T("29 февраля 2025") << QDate();
        QTest::newRow("two parts") << T("1 сентября") << QDate();
        QTest::newRow("empty") << QString() << QDate();
        QTest::newRow("day not a number") << T("x сентября 2025") << QDate();
        QTest::newRow("year not a number") << T("1 сентября 2025г") << QDate();
        // The second blank leaves an empty word where the month should be, and blanks are not
        // collapsed.
        QTest::newRow("double blank") << T("1  сентября 2025") << QDate();
        QTest::newRow("weekday name") << T("вторник") << QDate();
    }
    void parseDate() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // An absent result becomes an invalid QDate, and two invalid dates compare equal, so
        // unreadable rows need no branch.
        QCOMPARE(parseLessonDate(text).value_or(QDate()), expected);
        // The second reading is answered from what the first one found.
        QCOMPARE(parseLessonDate(text).value_or(QDate()), expected);
    }

    // Many distinct texts (a long session through many weeks) are still each read correctly.
    void manyDates() {
        // The second round asks for all 600 texts again, so an answer remembered, dropped or
        // replaced during the first round must still come out the same.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 600; ++i) {
                const QDate date = kDay.addDays(i);
                // Compares optionals, so an unread date fails here and is not mistaken for some
                // default date.
                QCOMPARE(parseLessonDate(date.toString(Qt::ISODate)), std::optional(date));
            }
        }
    }

    void nextLessonIndex_data() {
        QTest::addColumn<QList<Lesson>>("lessons");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("expected"); // -1 for none
        // While a lesson runs there is no next one, even though the 11:30 pair is still ahead.
        QTest::newRow("a lesson runs") << threePairs() << at(10, 0) << -1;
        QTest::newRow("running includes its start") << threePairs() << at(9, 45) << -1;
        // A lesson runs through its last moment: 11:20:00 still blocks, and one second later, in
        // the row for 11:20:01, the third pair is next.
        QTest::newRow("running includes its end") << threePairs() << at(11, 20) << -1;
        QTest::newRow("between pairs") << threePairs() << at(9, 40) << 1;
        QTest::newRow("just after the end") << threePairs() << at(11, 20, 1) << 2;
        QTest::newRow("before the day") << threePairs() << at(7, 0) << 0;
        QTest::newRow("after the day") << threePairs() << at(13, 10) << -1;
        // All starts lie ahead by date, but only lessons dated on the day of the moment can be
        // next.
        QTest::newRow("lessons of another day") << threePairs(T("2 сентября 2025")) << at(9, 40) << -1;
        QTest::newRow("ISO-dated lessons") << threePairs(T("2025-09-01")) << at(9, 40) << 1;
        QTest::newRow("dotted lessons") << threePairs(T("01.09.2025")) << at(9, 40) << 1;
        QTest::newRow("equal starts give the first")
            << QList<Lesson>{lesson("08:00-09:35"), lesson("11:30-13:05"), lesson("11:30-12:00")} << at(9, 40) << 1;
        // The result is an index into the list as given, not into a sorted one: the 09:45 lesson
        // stands third, hence 2.
        QTest::newRow("out of order, the earliest start wins")
            << QList<Lesson>{lesson("11:30-13:05"), lesson("13:20-14:55"), lesson("09:45-11:20")} << at(9, 0) << 2;
        // At 10:00 the first lesson would be running by its times alone. Its date is tomorrow, so
        // it does not block the 11:30 one.
        QTest::newRow("another day's running lesson does not count")
            << QList<Lesson>{lesson("09:00-11:00", T("2 сентября 2025")), lesson("11:30-13:05")} << at(10, 0) << 1;
        // Each of the first three fails in its own way: no times, an unreadable end, an unreadable
        // date. The third would otherwise win with its 09:50 start.
        QTest::newRow("unreadable times and dates are skipped")
            << QList<Lesson>{lesson("утро"), lesson("09:00-x"), lesson("09:50-11:00", T("когда-то")), lesson("12:00-13:00")}
            << at(9, 40) << 3;
        QTest::newRow("now given in UTC is read in local time") << threePairs() << at(9, 40).toUTC() << 1;
        QTest::newRow("no lessons") << QList<Lesson>{} << at(9, 40) << -1;
    }
    void nextLessonIndex() {
        QFETCH(QList<Lesson>, lessons);
        QFETCH(QDateTime, now);
        QFETCH(int, expected);
        const auto got = findNextLessonIndex(lessons, now);
        QCOMPARE(got ? int(*got) : -1, expected);
    }

    void timer_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text"); // "-" for none
        QTest::addColumn<bool>("imminent");
        QTest::addColumn<bool>("soon");
        // 4 minutes 59 seconds remain. Under five minutes the text counts minutes and seconds, and
        // only the imminent flag is set.
        QTest::newRow("seconds under five minutes")
            << T("11:30-13:05") << at(11, 25, 1) << T("Начнётся через 04:59") << true << false;
        QTest::newRow("last second") << T("11:30-13:05") << at(11, 29, 59) << T("Начнётся через 00:01") << true << false;
        // At exactly 300 seconds the text changes to whole minutes and the flag from imminent to
        // soon; the two are not set together in these rows.
        QTest::newRow("exactly five minutes")
            << T("11:30-13:05") << at(11, 25) << T("Начнётся через 5 мин") << false << true;
        QTest::newRow("fifteen minutes") << T("11:30-13:05") << at(11, 15) << T("Начнётся через 15 мин") << false << true;
        // 15 minutes 59 seconds remain. Whole minutes are cut, not rounded, and the soon flag
        // follows the cut value of 15.
        QTest::newRow("fifteen minutes and seconds is still soon")
            << T("11:30-13:05") << at(11, 14, 1) << T("Начнётся через 15 мин") << false << true;
        QTest::newRow("sixteen minutes") << T("11:30-13:05") << at(11, 14) << T("Начнётся через 16 мин") << false << false;
        QTest::newRow("59 minutes") << T("11:30-13:05") << at(10, 30, 1) << T("Начнётся через 59 мин") << false << false;
        QTest::newRow("one hour") << T("11:30-13:05") << at(10, 30) << T("Начнётся через 1 ч 0 мин") << false << false;
        QTest::newRow("hours and minutes")
            << T("11:30-13:05") << at(10, 10) << T("Начнётся через 1 ч 20 мин") << false << false;
        QTest::newRow("just under two hours")
            << T("11:30-13:05") << at(9, 30, 1) << T("Начнётся через 1 ч 59 мин") << false << false;
        // The countdown exists only for less than two hours: one second later, at 09:30:01, it
        // reads 1 hour 59 minutes.
        QTest::newRow("two hours ahead") << T("11:30-13:05") << at(9, 30) << T("-") << false << false;
        QTest::newRow("at the start") << T("11:30-13:05") << at(11, 30) << T("-") << false << false;
        QTest::newRow("after the start") << T("11:30-13:05") << at(12, 0) << T("-") << false << false;
        // The moment is three days before the lesson's date, yet the countdown is 15 minutes, so
        // callers must pick a lesson of the right day themselves.
        QTest::newRow("date is not looked at")
            << T("11:30-13:05") << at(11, 15, 0, kDay.addDays(-3)) << T("Начнётся через 15 мин") << false << true;
        // The start could be read, but a time text without an end gives no countdown.
        QTest::newRow("no dash") << T("11:30") << at(11, 15) << T("-") << false << false;
        QTest::newRow("unreadable start") << T("ab-13:05") << at(11, 15) << T("-") << false << false;
        QTest::newRow("empty") << QString() << at(11, 15) << T("-") << false << false;
    }
    void timer() {
        QFETCH(QString, time);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QFETCH(bool, imminent);
        QFETCH(bool, soon);
        // The byte array made by toUtf8 lives until the whole statement ends, so the pointer stays
        // valid while lesson() copies it.
        const auto info = getNextLessonTimerInfo(lesson(time.toUtf8().constData()), now);
        QCOMPARE(info ? info->text : QStringLiteral("-"), text);
        // Rows that expect no countdown carry false in both flag columns only as filler, so the
        // flags are looked at only when there is a result.
        if (info) {
            QCOMPARE(info->isImminent, imminent);
            QCOMPARE(info->isSoon, soon);
        }
    }

    void timelineStatus_data() {
        QTest::addColumn<Lesson>("subject");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("isNext");
        QTest::addColumn<QString>("expected"); // flags|label|subtitle
        QTest::addColumn<double>("progress");
        const Lesson second = lesson("09:45-11:20");
        // The lesson lasts 95 minutes. At 10:00, 15 have passed, giving progress 15/95, and 80 are
        // left, written 01:20:00.
        QTest::newRow("running") << second << at(10, 0) << false << T("current|СЕЙЧАС|01:20:00 до конца") << 15.0 / 95.0;
        QTest::newRow("running, isNext ignored")
            << second << at(10, 0) << true << T("current|СЕЙЧАС|01:20:00 до конца") << 15.0 / 95.0;
        QTest::newRow("at the start") << second << at(9, 45) << false << T("current|СЕЙЧАС|01:35:00 до конца") << 0.0;
        QTest::newRow("seconds left") << second << at(11, 19, 55) << false << T("current|СЕЙЧАС|00:00:05 до конца")
                                      << (5700.0 - 5.0) / 5700.0;
        // The end belongs to the lesson: it is still current with nothing left and full progress.
        // The following row, a minute later, is past.
        QTest::newRow("at the end") << second << at(11, 20) << false << T("current|СЕЙЧАС|00:00:00 до конца") << 1.0;
        QTest::newRow("after the end") << second << at(11, 21) << false << T("past||") << 1.0;
        QTest::newRow("next") << second << at(9, 0) << true << T("next|СЛЕДУЮЩАЯ|через 45 мин") << 0.0;
        QTest::newRow("next, imminent") << second << at(9, 42, 30) << true << T("next|СЛЕДУЮЩАЯ|через 02:30") << 0.0;
        // Exactly two hours remain, where the countdown has no text. The lesson keeps its flag and
        // label, and only the subtitle is empty.
        QTest::newRow("next, two hours or more ahead") << second << at(7, 45) << true << T("next|СЛЕДУЮЩАЯ|") << 0.0;
        QTest::newRow("now given in UTC") << second << at(10, 0).toUTC() << false << T("current|СЕЙЧАС|01:20:00 до конца")
                                          << 15.0 / 95.0;
        QTest::newRow("ahead, not next") << second << at(9, 0) << false << T("||") << 0.0;
        QTest::newRow("yesterday") << second << at(10, 0, 0, kDay.addDays(1)) << false << T("past||") << 1.0;
        // The date goes before the caller's isNext: a lesson of an earlier day is past even when
        // marked next. The row for tomorrow shows the same for a later day, which stays neutral.
        QTest::newRow("yesterday, marked next") << second << at(10, 0, 0, kDay.addDays(1)) << true << T("past||") << 1.0;
        QTest::newRow("tomorrow") << second << at(10, 0, 0, kDay.addDays(-1)) << true << T("||") << 0.0;
        QTest::newRow("unreadable date") << lesson("09:45-11:20", T("1 foo 2025")) << at(10, 0) << true << T("||") << 0.0;
        QTest::newRow("unreadable time today") << lesson("09:45") << at(10, 0) << true << T("||") << 0.0;
        // The date alone settles a lesson of an earlier day, so its time text need not be
        // readable.
        QTest::newRow("unreadable time yesterday is past")
            << lesson("утро") << at(10, 0, 0, kDay.addDays(1)) << false << T("past||") << 1.0;
        // A lesson of no length would divide 0 by 0. At its one moment it counts as finished, with
        // progress 1.
        QTest::newRow("start equals end, at that moment")
            << lesson("10:00-10:00") << at(10, 0) << false << T("current|СЕЙЧАС|00:00:00 до конца") << 1.0;
        QTest::newRow("start equals end, a second later")
            << lesson("10:00-10:00") << at(10, 0, 1) << false << T("past||") << 1.0;
        // 10:00 is after the end of 09:45, and that outweighs both the later start and the next
        // mark.
        QTest::newRow("end before start") << lesson("11:20-09:45") << at(10, 0) << true << T("past||") << 1.0;
        QTest::newRow("long lesson, hours of two digits")
            << lesson("00:00-23:59") << at(0, 0, 1) << false << T("current|СЕЙЧАС|23:58:59 до конца") << 1.0 / 86340.0;
    }
    void timelineStatus() {
        QFETCH(Lesson, subject);
        QFETCH(QDateTime, now);
        QFETCH(bool, isNext);
        QFETCH(QString, expected);
        QFETCH(double, progress);
        const TimelineSlotStatusInfo status = getTimelineSlotStatus(subject, now, isNext);
        QCOMPARE(describe(status), expected);
        // Checked apart from the comparison below so that a division by zero is reported as what
        // it is.
        QVERIFY2(!std::isnan(status.progress), "progress is a number");
        QCOMPARE(status.progress, progress);
        // Comparing the whole value also covers what describe() leaves out, and ties the named
        // constructor to the rows.
        if (expected == QStringLiteral("past||"))
            QCOMPARE(status, TimelineSlotStatusInfo::past());
        if (expected == QStringLiteral("||"))
            QCOMPARE(status, TimelineSlotStatusInfo::neutral());
    }

    void progress_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("expected");
        QTest::newRow("before") << T("09:45-11:20") << at(9, 0) << 0.0;
        QTest::newRow("at the start") << T("09:45-11:20") << at(9, 45) << 0.0;
        QTest::newRow("a second in") << T("09:45-11:20") << at(9, 45, 1) << 1.0 / 5700.0;
        // 10:32:30 is 2850 seconds into a lesson of 5700, exactly half.
        QTest::newRow("half way") << T("09:45-11:20") << at(10, 32, 30) << 0.5;
        QTest::newRow("at the end") << T("09:45-11:20") << at(11, 20) << 1.0;
        QTest::newRow("after") << T("09:45-11:20") << at(12, 0) << 1.0;
        QTest::newRow("another day: only the time of day counts")
            << T("09:45-11:20") << at(10, 32, 30, kDay.addDays(5)) << 0.5;
        QTest::newRow("unreadable") << T("09:45") << at(10, 0) << 0.0;
        // A lesson of no length gives 0 at its moment and 1 after it. The timeline status gives 1
        // at that same moment, so the two functions are not interchangeable here.
        QTest::newRow("start equals end, at it") << T("10:00-10:00") << at(10, 0) << 0.0;
        QTest::newRow("start equals end, after it") << T("10:00-10:00") << at(10, 0, 1) << 1.0;
        // 10:00 is before the start of 11:20, so progress is 0, although the timeline status of
        // such a lesson is already past.
        QTest::newRow("end before start") << T("11:20-09:45") << at(10, 0) << 0.0;
    }
    void progress() {
        QFETCH(QString, time);
        QFETCH(QDateTime, now);
        QFETCH(double, expected);
        // The lesson is dated 3 September while most moments are on the 1st, so a progress that
        // looked at the date would fail these rows.
        const double got = getLessonProgress(lesson(time.toUtf8().constData(), T("3 сентября 2025")), now);
        QVERIFY(!std::isnan(got));
        QCOMPARE(got, expected);
    }
};

// These are value checks with no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TimetableStatusTest)
#include "tst_timetable_status.moc"
