// The schedule's view models: the texts and statuses the cards, the navigator, the day selector,
// the grid and the timeline show for a moment; the ongoing-lesson notification rule; what the
// page shows for each state and width; which new states keep the cards they have.
#include <QtTest>

#include <ctime>

#include "frame_test_support.h"
#include "presentation/schedule/utils/timetable_slots.h"
#include "presentation/schedule/view/break_card_view.h"
#include "presentation/schedule/view/lesson_card_content.h"
#include "presentation/schedule/view/lesson_card_view.h"
#include "presentation/schedule/view/lesson_type_colors.h"
#include "presentation/schedule/view/schedule_page_content.h"
#include "presentation/schedule/view/schedule_page_model.h"
#include "presentation/schedule/view/schedule_view_texts.h"
#include "schedule_view_test_support.h"

using namespace pylo::hub;
using namespace schedule_view_test;

namespace {

// It is index 2 of the week that starts on Monday 2025-09-01. That is why the tests that build
// whole weeks put today's lessons in the third list and pass 2 as the active day.
const QDate kDay(2025, 9, 3); // a Wednesday
// Gives a local date-time. The format is strict: a text such as "9:45" does not parse, and Qt then
// fills the invalid time with midnight instead of failing, so a mistyped row would quietly test
// 00:00:00. Write both digits of each part. The day defaults to kDay; rows about time travel pass
// another one.
QDateTime at(const QString &hms, QDate day = kDay) {
    return QDateTime(day, QTime::fromString(hms, QStringLiteral("HH:mm:ss")));
}
QString iso(QDate day) { return day.toString(Qt::ISODate); }

// Fills in the services alone and leaves the other dependencies at their defaults. The sink is
// taken by value and moved on, so a caller that passes its own shared pointer keeps a handle and
// can count what the cards sent to it.
SchedulePageModel::Dependencies dependenciesOf(const TestClock &clock, std::shared_ptr<RecordingSink> sink) {
    SchedulePageModel::Dependencies deps;
    deps.services = services(clock, std::move(sink));
    return deps;
}

// A page's model at a width over a holder the test puts states into, its cards on a clock of
// their own and their notifications recorded. The holder is handed over by the test.
struct PageOverHolder {
    // The order of these members matters. They are built from top to bottom, and the model's
    // dependencies are made from the clock and the sink, so both must exist before it. They are
    // destroyed from bottom to top, so the model and its cards go while the clock, the sink and
    // the holder are still alive.
    TestClock clock;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    frame_test::PlacedSchedule bloc;
    SchedulePageModel model;

    // The width is set before a test hands over the holder, so the first state put into it is
    // already laid out for that width. The tests use 480 for the narrow page and 1280 for the
    // grid; the limit between them is 840.
    PageOverHolder(const QDateTime &now, double width) : clock(now), model(dependenciesOf(clock, sink)) {
        model.setWidth(width);
    }
};

// The offset ends up as the last number of the content key: day 1 with offset 2 gives "day_1_2",
// and the default offset gives "day_0_0" for a Monday. Fields not set here, such as the sync flag
// and the sync error, keep their defaults until a test changes them.
ScheduleLoaded loadedOf(const ScheduleWeek &week, int day, qint64 offset = 0) {
    ScheduleLoaded l;
    l.week = week;
    l.activeDayIndex = day;
    l.weekOffset = offset;
    return l;
}

} // namespace

// QtTest runs each private slot as a test, and a slot named like another with "_data" added
// supplies that one's rows. The class has no fields: each test builds its own clock and sink, so
// notification counts start at zero and the order of the tests does not matter.
class TstScheduleViewModels : public QObject {
    Q_OBJECT

private slots:
    void weekLabels_data() {
        // QFETCH needs the exact type of the column, and so does each value streamed into a row.
        // That is why the rows write qint64(0) and not a plain 0, which would be an int and stop
        // the run with a type error.
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << qint64(0) << "Текущая неделя";
        QTest::newRow("1") << qint64(1) << "Следующая неделя";
        QTest::newRow("-1") << qint64(-1) << "Предыдущая неделя";
        // Only the distances 0, 1 and -1 have words of their own. From 2 on the label is the
        // number without its sign, and the sign picks the ending: -10 gives "10 нед. назад".
        QTest::newRow("2") << qint64(2) << "2 нед. вперед";
        QTest::newRow("-2") << qint64(-2) << "2 нед. назад";
        QTest::newRow("10") << qint64(10) << "10 нед. вперед";
        QTest::newRow("-10") << qint64(-10) << "10 нед. назад";
    }
    void weekLabels() {
        QFETCH(qint64, offset);
        QFETCH(QString, label);
        QCOMPARE(weekLabel(offset), label);
    }

    void weekRanges_data() {
        QTest::addColumn<QString>("monday");
        // The expected text runs from the given day to the sixth day after it. The function takes
        // the day as Monday without being told the weekday. Texts it cannot read give an empty
        // range, not the text itself, unlike the day tile and the grid header below.
        QTest::addColumn<QString>("range");
        QTest::newRow("iso") << "2025-09-01"
                             << "01.09.2025 — 07.09.2025";
        QTest::newRow("dotted") << "01.09.2025"
                                << "01.09.2025 — 07.09.2025";
        QTest::newRow("words") << "1 сентября 2025 г."
                               << "01.09.2025 — 07.09.2025";
        // 32 August is one day past the 31st, so it counts as 1 September and the range is that of
        // the first row. The grid header treats an impossible month differently: "13.13.2025"
        // stays as it is.
        QTest::newRow("day beyond the month rolls over") << "32.08.2025"
                                                         << "01.09.2025 — 07.09.2025";
        // A date without a year is not enough here, since the range prints the year. The day tile
        // accepts the same short form because it shows just day and month.
        QTest::newRow("two parts") << "01.09"
                                   << "";
        QTest::newRow("a word") << "понедельник"
                                << "";
        QTest::newRow("no text") << ""
                                 << "";
        // 29 December plus six days is 4 January, so the two ends carry different years. An end
        // date built from the Monday's year would print 04.01.2025.
        QTest::newRow("over the new year") << "29.12.2025"
                                           << "29.12.2025 — 04.01.2026";
    }
    void weekRanges() {
        QFETCH(QString, monday);
        QFETCH(QString, range);
        QCOMPARE(weekRangeText(monday), range);
    }

    // The range counts calendar days. Six days of seconds from the Monday's midnight end a day
    // early wherever the clocks go back between that midnight and the Sunday's: in Beirut they
    // go back at midnight from Saturday 25 to Sunday 26 October 2025, in Cairo at midnight from
    // Thursday 30 to Friday 31 October, so the sum ends at 23:00 on the Saturday before.
    // Berlin goes back at 03:00 on the Sunday, after the sum's end, and stays as a row.
    void weekRangeEndsOnTheRightDayWhenClocksChange_data() {
        // The zone is a QByteArray because it goes straight into the environment through qputenv.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("monday");
        QTest::addColumn<QString>("range");
        QTest::newRow("Beirut, dotted") << QByteArray("Asia/Beirut") << "20.10.2025"
                                        << "20.10.2025 — 26.10.2025";
        QTest::newRow("Beirut, iso") << QByteArray("Asia/Beirut") << "2025-10-20"
                                     << "20.10.2025 — 26.10.2025";
        QTest::newRow("Beirut, words") << QByteArray("Asia/Beirut") << "20 октября 2025 г."
                                       << "20.10.2025 — 26.10.2025";
        QTest::newRow("Cairo, dotted") << QByteArray("Africa/Cairo") << "27.10.2025"
                                       << "27.10.2025 — 02.11.2025";
        QTest::newRow("Cairo, iso") << QByteArray("Africa/Cairo") << "2025-10-27"
                                    << "27.10.2025 — 02.11.2025";
        QTest::newRow("Berlin, dotted") << QByteArray("Europe/Berlin") << "20.10.2025"
                                        << "20.10.2025 — 26.10.2025";
    }
    void weekRangeEndsOnTheRightDayWhenClocksChange() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, monday);
        QFETCH(QString, range);
        // Whether TZ was set is kept apart from its value, so that a variable that was absent is
        // removed again afterwards and not left behind as an empty one, which the C library may
        // read as a zone of its own.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library keeps the zone it last read. Without this call local times could still be
        // computed in the old zone although the variable has changed. The same call is needed
        // again after the variable is restored.
        tzset();
        // The zone must really change the clocks in that week, or the row proves nothing.
        const QDate first = QDate::fromString(range.left(10), QStringLiteral("dd.MM.yyyy"));
        // Midnight of the Monday is read in the new zone, as the start of the span over which the
        // offset must shrink.
        const QDateTime start(first, QTime(0, 0));
        // Noon on Sunday lies after the change in each row, Berlin's 03:00 included. When clocks
        // go back the offset shrinks: Beirut moves from 10800 to 7200 seconds east of UTC, so the
        // comparison holds. In a zone without a change, or one missing from the system's zone
        // data, the offsets are equal and the test fails instead of passing for nothing.
        const bool clocksGoBack = start.offsetFromUtc() > QDateTime(first.addDays(6), QTime(12, 0)).offsetFromUtc();
        // The text must be made while the row's zone is in force; it is only compared after the
        // restore.
        const QString shown = weekRangeText(monday);
        if (hadZone)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();
        // Both checks wait until TZ is back. A failing QVERIFY2 or QCOMPARE returns from the
        // function at once, so a check placed earlier would leave the row's zone in force for the
        // tests that follow.
        QVERIFY2(clocksGoBack, zone.constData());
        QCOMPARE(shown, range);
    }

    // The tile pads day and month to two digits and drops the year, so "2.9", "2.9.2025" and
    // "2025-09-02" all give "02.09". What cannot be read comes back unchanged, which keeps a
    // weekday name visible on the tile.
    void dayTileLabels_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("dotted") << "02.09.2025"
                                << "02.09";
        QTest::newRow("short dotted") << "2.9"
                                      << "02.09";
        QTest::newRow("short dotted with year") << "2.9.2025"
                                                << "02.09";
        QTest::newRow("words with year suffix") << "2 сентября 2025 г."
                                                << "02.09";
        QTest::newRow("words, month capitalised") << "2 Сентября 2025"
                                                  << "02.09";
        QTest::newRow("iso") << "2025-09-02"
                             << "02.09";
        QTest::newRow("a word") << "вторник"
                                << "вторник";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dayTileLabels() {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(dayTileLabel(text), label);
    }

    // The header spells the month out and does not pad the day: "01.09.2025" becomes "1 сентября
    // 2025 г.". Anything that is not a whole date in a known form is returned as it came.
    void gridHeaderDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("header");
        QTest::newRow("dotted") << "01.09.2025"
                                << "1 сентября 2025 г.";
        QTest::newRow("iso") << "2025-09-01"
                             << "1 сентября 2025 г.";
        QTest::newRow("december") << "31.12.2025"
                                  << "31 декабря 2025 г.";
        // The month picks a name out of twelve, so 13 has none and the text is shown unchanged; it
        // does not roll over into January as an overlong day does in the week range.
        QTest::newRow("month 13") << "13.13.2025"
                                  << "13.13.2025";
        QTest::newRow("a word") << "пн"
                                << "пн";
        QTest::newRow("day not a number") << "xx.09.2025"
                                          << "xx.09.2025";
        // The tail after the date makes this no plain ISO date. The row fixes that the header does
        // not cut off the time and show the rest as if the date alone had been given.
        QTest::newRow("iso date-time") << "2025-09-01T10:00"
                                       << "2025-09-01T10:00";
    }
    void gridHeaderDates() {
        QFETCH(QString, text);
        QFETCH(QString, header);
        QCOMPARE(gridHeaderDate(text), header);
    }

    // What a lesson card shows at a moment.
    void lessonCardAtAMoment_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("markedNext");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<int>("urgency"); // 2 imminent, 1 soon, 0 neither
        QTest::addColumn<double>("progress");
        // Rows with this date are about the time of day alone; the rows for other days fix that
        // the date is compared before the times.
        const QString today = iso(kDay);
        // From 09:45:00 to 10:38:53 are 53 minutes and 53 seconds, 3233 of the 5700 seconds of the
        // lesson. That leaves 2467 seconds, which is 41:07. The text counts down while the
        // progress counts up, both from the same second.
        QTest::newRow("running, minutes left") << today << "09:45-11:20" << at("10:38:53") << false << "running"
                                               << "До окончания: 41:07"
                                               << "" << 0 << 3233.0 / 5700.0;
        // Under a minute the text changes its form to plain seconds: 5700 less 5691 is 9.
        QTest::newRow("running, seconds left") << today << "09:45-11:20" << at("11:19:51") << false << "running"
                                               << "До окончания: 9 с."
                                               << "" << 0 << 5691.0 / 5700.0;
        // The start belongs to the lesson, so at 09:45:00 it runs with progress 0. The 5700
        // seconds left are an hour or more, so the hours are written as well: 01:35:00.
        QTest::newRow("running from its first second") << today << "09:45-11:20" << at("09:45:00") << false << "running"
                                                       << "До окончания: 01:35:00"
                                                       << "" << 0 << 0.0;
        // The lesson lasts 140 minutes, 8400 seconds. After 79 minutes and 51 seconds, 4791
        // seconds, 3609 are left. The row sits just above the hour, where minutes and seconds both
        // need their leading zero: 01:00:09.
        QTest::newRow("an hour and nine seconds left") << today << "09:00-11:20" << at("10:19:51") << false << "running"
                                                       << "До окончания: 01:00:09"
                                                       << "" << 0 << 4791.0 / 8400.0;
        // A lesson that is over goes back to progress 0 and does not stay at 1, so a view cannot
        // tell "over" from the progress and has to ask for the status.
        QTest::newRow("over today") << today << "09:45-11:20" << at("11:21:00") << false << "finished"
                                    << ""
                                    << "" << 0 << 0.0;
        // Close to the start the countdown shows minutes and seconds, and the card counts as
        // imminent but not also as soon. The two flags exclude each other, which is why one number
        // is enough for the column.
        QTest::newRow("next, four minutes") << today << "11:30-13:05" << at("11:26:00") << true << "upcoming"
                                            << ""
                                            << "Начнётся через 04:00" << 2 << 0.0;
        QTest::newRow("next, twenty minutes") << today << "11:30-13:05" << at("11:10:00") << true << "upcoming"
                                              << ""
                                              << "Начнётся через 20 мин" << 0 << 0.0;
        // Exactly fifteen minutes is already "soon", while twenty is neither. The text keeps the
        // form of whole minutes here; the change to minutes and seconds comes later, as the
        // four-minute row shows.
        QTest::newRow("next, fifteen minutes") << today << "11:30-13:05" << at("11:15:00") << true << "upcoming"
                                               << ""
                                               << "Начнётся через 15 мин" << 1 << 0.0;
        // The same moment as the four-minute row, without the mark. The card does not work out for
        // itself that it is next: without the option it shows neither countdown nor urgency.
        QTest::newRow("ahead but not the next") << today << "11:30-13:05" << at("11:26:00") << false << "upcoming"
                                                << ""
                                                << "" << 0 << 0.0;
        // The mark alone is not enough either. A lesson of a later day is neutral, not upcoming,
        // so a marked card shows no countdown and does not report itself as next.
        QTest::newRow("tomorrow") << iso(kDay.addDays(1)) << "09:45-11:20" << at("10:00:00") << true << "neutral"
                                  << ""
                                  << "" << 0 << 0.0;
        QTest::newRow("yesterday") << iso(kDay.addDays(-1)) << "09:45-11:20" << at("10:00:00") << false << "finished"
                                   << ""
                                   << "" << 0 << 0.0;
        QTest::newRow("unreadable date") << "скоро"
                                         << "09:45-11:20" << at("10:00:00") << false << "neutral"
                                         << ""
                                         << "" << 0 << 0.0;
        QTest::newRow("unreadable times") << today << "утром" << at("10:00:00") << true << "neutral"
                                          << ""
                                          << "" << 0 << 0.0;
        // The start and the end are both part of the lesson, so at that one second it runs with 0
        // seconds left. Its length is zero, and the progress must be 0 and not the result of
        // dividing by it.
        QTest::newRow("start equal to end") << today << "10:00-10:00" << at("10:00:00") << false << "running"
                                            << "До окончания: 0 с."
                                            << "" << 0 << 0.0;
        // At 10:00 the start at 11:20 is still ahead, and that decides before the end at 09:45 is
        // looked at. Such a lesson therefore counts as upcoming, not as finished.
        QTest::newRow("end before start") << today << "11:20-09:45" << at("10:00:00") << false << "upcoming"
                                          << ""
                                          << "" << 0 << 0.0;
    }
    void lessonCardAtAMoment() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QDateTime, now);
        QFETCH(bool, markedNext);
        QFETCH(QString, status);
        QFETCH(QString, remaining);
        QFETCH(QString, countdown);
        QFETCH(int, urgency);
        QFETCH(double, progress);

        TestClock clock(now);
        auto sink = std::make_shared<RecordingSink>();
        LessonCardOptions options;
        options.isNext = markedNext;
        LessonCardView card(services(clock, sink), lesson(date, time, 2), options);
        QCOMPARE(card.statusText(), status);
        QCOMPARE(card.remainingText(), remaining);
        // The mark counts only together with the status "upcoming". The rows "tomorrow" and
        // "unreadable times" are marked but neutral, so they expect false here; the rows with a
        // countdown expect true.
        QCOMPARE(card.isNext(), !countdown.isEmpty() || (markedNext && status == QStringLiteral("upcoming")));
        QCOMPARE(card.startCountdown(), countdown);
        QCOMPARE(card.startImminent(), urgency == 2);
        QCOMPARE(card.startSoon(), urgency == 1);
        // NaN compares false with everything, so the next check would fail on it too. This one
        // comes first to make the reason plain in the report.
        QVERIFY(!std::isnan(card.progress()));
        // One second of the longest lesson here is 1/8400, about 0.00012. The tolerance is far
        // below that, so being a single second off fails while rounding of the division passes.
        QVERIFY(qAbs(card.progress() - progress) < 1e-9);
        QCOMPARE(card.isRunning(), status == QStringLiteral("running"));
        QCOMPARE(card.isFinished(), status == QStringLiteral("finished"));
    }

    void lessonFaces_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("type");
        // Two options are tested side by side: this one picks the long or the short badge, the
        // next one decides whether groups are shown at all.
        QTest::addColumn<bool>("fullNames");
        QTest::addColumn<bool>("isTeacher");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("groupLine");
        QTest::newRow("short badge from the suffix") << "Физика (Лаб)"
                                                     << "Лабораторная" << false << false << QStringList{} << "Лаб"
                                                     << "";
        QTest::newRow("full badge") << "Физика"
                                    << "Лекция" << true << false << QStringList{} << "ЛЕКЦИЯ"
                                    << "";
        // With full names asked for, a lesson of no known kind has no badge text. The result is an
        // empty string, not a placeholder word.
        QTest::newRow("unknown type, full names: no badge") << "Физкультура"
                                                            << "" << true << false << QStringList{} << ""
                                                            << "";
        // A_1 and A_2 together make up the whole group, so the line says just "A". With A_1 and
        // A_3 in the next row the set has a gap and both names are listed.
        QTest::newRow("teacher mode merges subgroups") << "Физика"
                                                       << "Лекция" << false << true << QStringList{"A_1", "A_2"} << "Лек"
                                                       << "A";
        QTest::newRow("teacher mode, incomplete set") << "Физика"
                                                      << "Лекция" << false << true << QStringList{"A_1", "A_3"} << "Лек"
                                                      << "A_1, A_3";
        QTest::newRow("student mode shows no groups") << "Физика"
                                                      << "Лекция" << false << false << QStringList{"A_1", "A_2"} << "Лек"
                                                      << "";
    }
    void lessonFaces() {
        QFETCH(QString, subject);
        QFETCH(QString, type);
        QFETCH(bool, fullNames);
        QFETCH(bool, isTeacher);
        QFETCH(QStringList, groups);
        QFETCH(QString, badge);
        QFETCH(QString, groupLine);
        Lesson l = lesson(iso(kDay), QStringLiteral("09:45-11:20"), 2, subject);
        // The column holds a plain string, so an empty one stands for a lesson without a type. It
        // has to become nullopt, since a lesson with an empty type text would be a different case.
        l.lessonType = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
        l.groups = groups;
        LessonCardOptions options;
        options.showFullTypeNames = fullNames;
        options.isTeacher = isTeacher;
        const LessonCardFace face = describeLessonFace(l, options);
        QCOMPARE(face.typeLabel, badge);
        QCOMPARE(face.groupLine, groupLine);
        // The chip and the two times do not depend on the row: the pair number 2 becomes "2 ПАРА",
        // and "09:45-11:20" is split at its dash.
        QCOMPARE(face.pairChip, QStringLiteral("2 ПАРА"));
        QCOMPARE(face.startTime, QStringLiteral("09:45"));
        QCOMPARE(face.endTime, QStringLiteral("11:20"));
    }

    // A card's badge takes its kind's colour of the theme; a credit test takes the exam's, a
    // lesson of no known kind (or a number that is no kind) the theme's "other" colour.
    void lessonTypeColours_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("type");
        // The column holds the name of a property, not a colour. The test looks the value up by
        // that name, so a row stays readable and does not depend on the colours handed out below.
        QTest::addColumn<QString>("colour"); // the theme's value it takes
        QTest::newRow("lecture") << "Физика"
                                 << "Лекция"
                                 << "lectureColor";
        QTest::newRow("seminar") << "Физика"
                                 << "Семинар"
                                 << "practiceColor";
        // No type is given, so the suffix in brackets at the end of the subject has to decide the
        // kind.
        QTest::newRow("laboratory by suffix") << "Физика (Лаб)"
                                              << ""
                                              << "labColor";
        QTest::newRow("exam") << "Физика"
                              << "Экзамен"
                              << "examColor";
        QTest::newRow("credit test") << "Физика"
                                     << "Зачет"
                                     << "examColor";
        QTest::newRow("consultation") << "Физика"
                                      << "Консультация"
                                      << "consultColor";
        QTest::newRow("no known kind") << "Физкультура"
                                       << ""
                                       << "otherColor";
    }
    void lessonTypeColours() {
        QFETCH(QString, subject);
        QFETCH(QString, type);
        QFETCH(QString, colour);
        ThemeExtensionValues theme;
        // A colour of its own for each value, so that a wrong pick cannot pass.
        int hue = 0;
        // Ten values get the hues 30, 60 and so on up to 300. Hue must stay below 360, or QColor
        // gives an invalid colour; with this step there is room for one more value before the step
        // has to shrink.
        for (QColor *value :
             {&theme.lectureColor, &theme.practiceColor, &theme.labColor, &theme.examColor, &theme.consultColor,
              &theme.testColor, &theme.kusrColor, &theme.otherColor, &theme.textColor, &theme.accentColor})
            *value = QColor::fromHsv(hue += 30, 200, 200);
        // The theme is a gadget and not a QObject, so its property is read with readOnGadget from
        // the address of the value.
        const QMetaObject &meta = ThemeExtensionValues::staticMetaObject;
        const QColor expected =
            meta.property(meta.indexOfProperty(colour.toLatin1().constData())).readOnGadget(&theme).value<QColor>();
        // A mistyped property name has index -1, which reads as an invalid colour. Without this
        // check the row would fail later with a message that blames the colour choice.
        QVERIFY(expected.isValid());

        Lesson l = lesson(iso(kDay), QStringLiteral("09:45-11:20"), 2, subject);
        l.lessonType = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
        const LessonCardFace face = describeLessonFace(l, {});
        // The same rule is asked twice: here as a function with the kind itself, and below through
        // the object the views use, which gets the kind as a plain number from the card's
        // property.
        QCOMPARE(lessonTypeColor(face.type, theme), expected);
        // What the cards' views ask, with the number their card gives them.
        TestClock clock(at("08:00:00"));
        LessonCardView card(services(clock, std::make_shared<RecordingSink>()), l, {});
        const LessonTypeColors colours;
        QCOMPARE(colours.of(card.property("lessonType").toInt(), theme), expected);
        if (colour == QLatin1String("otherColor")) {
            // The view passes a number, and nothing in its type keeps it within the known kinds.
            // Numbers below and above the range must both fall back, not index past the end of a
            // table.
            QCOMPARE(colours.of(-1, theme), expected);
            QCOMPARE(colours.of(99, theme), expected);
        }
    }

    // Empty rooms and teachers, a time text without a dash: the card shows what it can.
    void aLessonWithMissingFieldsStillHasAFace() {
        Lesson l;
        l.date = QStringLiteral("когда-нибудь");
        l.time = QStringLiteral("09:35");
        const LessonCardFace face = describeLessonFace(l, {});
        // Without a dash the whole text is the start and the end stays empty, so the card still
        // shows the one time it knows.
        QCOMPARE(face.startTime, QStringLiteral("09:35"));
        QCOMPARE(face.endTime, QString());
        QCOMPARE(face.classroom, QString());
        QCOMPARE(face.teacherName, QString());
        // Neither the date nor the end can be read, so the live part equals a default one although
        // the lesson is marked as next: no status, countdown or progress is made up from half a
        // time.
        QCOMPARE(describeLessonLive(l, at("10:00:00"), true), LessonCardLive{});
    }

    // The running lesson's notification: once per minute of the application clock, with the
    // texts of the lesson; removed when the lesson ends and when the card goes.
    void theOngoingNotificationFollowsTheMinute() {
        // Ten seconds into a minute, so that the first two ticks stay within the minute in which
        // the card was made.
        TestClock clock(at("10:58:10"));
        auto sink = std::make_shared<RecordingSink>();
        {
            // The card notifies from its constructor, before any tick, because the lesson already
            // runs. That is the first of the counted notifications.
            LessonCardView card(services(clock, sink), lesson(iso(kDay), QStringLiteral("09:45-11:00"), 2), {});
            QVERIFY(card.followsEverySecond());
            QCOMPARE(sink->shown.size(), 1);
            for (const char *t : {"10:58:11", "10:58:59", "10:59:00", "10:59:30", "11:00:00"})
                clock.tickAt(at(QString::fromLatin1(t)));
            // One from the start at 10:58:10, one at 10:59:00 and one at 11:00:00. The ticks at
            // 10:58:11, 10:58:59 and 10:59:30 fall in minutes already shown. 11:00:00 still counts
            // as running, so nothing is cancelled yet.
            QCOMPARE(sink->shown.size(), 3);
            QCOMPARE(sink->cancelled, 0);
            // This refers to an entry in the sink's own list, so it is read completely before the
            // tick that makes the card notify again and adds to that list.
            const OngoingPair &pair = sink->shown.first();
            // The text names the time of the end, not the minutes left. It therefore stays right
            // between two notifications, while the end time passed next to it allows a running
            // countdown.
            QCOMPARE(pair.countdownText, QStringLiteral("До окончания 11:00"));
            QCOMPARE(pair.endTime, std::optional<QDateTime>(at("11:00:00")));
            // The notification uses the full name of the type although the card has default
            // options, which show the short badge.
            QCOMPARE(pair.typeLabel, QStringLiteral("ЛЕКЦИЯ"));
            QCOMPARE(pair.room, QStringLiteral("А-101"));
            QCOMPARE(pair.subject, QStringLiteral("Математический анализ"));
            QCOMPARE(pair.teacher, QStringLiteral("Иванов И. И."));
            QCOMPARE(pair.summaryText, QStringLiteral("ЛЕКЦИЯ по Математический анализ"));
            // The end counts to the second.
            clock.tickAt(at("11:00:01"));
            QCOMPARE(sink->cancelled, 1);
            clock.tickAt(at("11:02:00"));
            // A card that has already removed its notification must not do so again on later
            // ticks, or the counter would grow with each second after the lesson.
            QCOMPARE(sink->cancelled, 1);
            // Time travel back into the lesson shows it again, and the card going removes it.
            clock.tickAt(at("10:30:00"));
            QCOMPARE(sink->shown.size(), 4);
        }
        // Leaving the block destroys the card while its lesson runs, and its destructor takes the
        // notification away. The sink lives outside the block so that this last call can be
        // counted.
        QCOMPARE(sink->cancelled, 2);
    }

    void cardsOfOtherDaysNeitherTickNorNotify() {
        TestClock clock(at("10:00:00"));
        auto sink = std::make_shared<RecordingSink>();
        // Two reasons to stay off the one-second beat: a date that is readable but not today, and
        // a date that cannot be read. The first can change with a change of day, the second
        // cannot.
        LessonCardView tomorrow(services(clock, sink), lesson(iso(kDay.addDays(1)), QStringLiteral("09:45-11:20"), 2), {});
        LessonCardView unreadable(services(clock, sink), lesson(QStringLiteral("x"), QStringLiteral("09:45-11:20"), 2), {});
        QVERIFY(!tomorrow.followsEverySecond());
        QVERIFY(!unreadable.followsEverySecond());
        // Time travel to the lesson's day: the tick alone makes it run.
        clock.tickAt(at("10:00:00", kDay.addDays(1)));
        // No second beat was running for this card, so it must still hear of the change of day. If
        // it left the clock altogether, travelling to its day would leave it neutral.
        QVERIFY(tomorrow.isRunning());
        // Just one of the two cards notifies. The unreadable one has no day it could belong to, so
        // it stays neutral whatever the clock says.
        QCOMPARE(sink->shown.size(), 1);
        QCOMPARE(unreadable.statusText(), QStringLiteral("neutral"));
    }

    // A tick tells the view only what it changed, so a second re-evaluates the countdown's
    // bindings and nothing else, and a week step that turns a finished lesson into one ahead
    // leaves the bindings on running and next alone.
    void aTickSignalsOnlyTheChangedProperties_data() {
        // The lesson is on kDay from 09:45 to 11:20. The expected names are in alphabetical order
        // because the emitted ones are sorted before they are compared.
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("a second of the running lesson")
            << at("10:00:00") << at("10:00:01") << QStringList{"progressChanged", "remainingTextChanged"};
        // From the day after to the day before, the status goes from finished to neutral. The
        // lesson runs on neither day, so its texts stay empty, its progress stays 0, and none of
        // those signals may come.
        QTest::newRow("over, then ahead") << at("10:00:00", kDay.addDays(1)) << at("10:00:00", kDay.addDays(-1))
                                          << QStringList{"isFinishedChanged", "statusChanged"};
        // The step is two seconds because 11:20:00 itself still belongs to the lesson. The
        // remaining text goes from one second to empty and the progress from 5699/5700 to 0, so
        // both are signalled together with the status.
        QTest::newRow("the lesson ends") << at("11:19:59") << at("11:20:01")
                                         << QStringList{"isFinishedChanged", "isRunningChanged", "progressChanged",
                                                        "remainingTextChanged", "statusChanged"};
        QTest::newRow("a second of another day")
            << at("10:00:00", kDay.addDays(1)) << at("10:00:01", kDay.addDays(1)) << QStringList{};
    }
    void aTickSignalsOnlyTheChangedProperties() {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, changed);
        TestClock clock(from);
        LessonCardView card(services(clock, std::make_shared<RecordingSink>()),
                            lesson(iso(kDay), QStringLiteral("09:45-11:20"), 2), {});
        // A QSignalSpy can be neither copied nor moved, and the vector moves its elements when it
        // grows, so each spy sits behind a pointer.
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
        const QMetaObject &meta = LessonCardView::staticMetaObject;
        // Starting at the offset leaves out what the card inherits, such as QObject's destroyed
        // signal. A signal added to the class later is watched without a change here, so a new
        // property that is signalled too often makes this test fail.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            // Notify signals of the card carry no arguments. Slots, invokable methods and signals
            // with parameters are not property changes and are skipped.
            if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
                spies.emplace_back(QString::fromLatin1(method.name()), std::make_unique<QSignalSpy>(&card, method));
        }
        // If the filter above matched nothing, the row that expects no signals would pass without
        // proof. The bound makes sure that a good number of signals is really watched.
        QVERIFY(spies.size() > 10);
        clock.tickAt(to);
        QStringList emitted;
        for (const auto &[name, spy] : spies)
            if (!spy->isEmpty())
                emitted << name;
        // The spies are in order of declaration. Sorting makes the comparison independent of where
        // a signal stands in the class.
        emitted.sort();
        QCOMPARE(emitted, changed);
    }

    // A card of another day skips the ticks of a day that cannot change it, and still follows
    // every change of day: to its own day and away from it again, forwards and backwards; on
    // its own day it is a lesson of today.
    void aCardOfAnotherDayFollowsEachChangeOfDay() {
        TestClock clock(at("10:00:00"));
        auto sink = std::make_shared<RecordingSink>();
        // Made on kDay for a lesson of the day before, so it starts as finished and off the second
        // beat.
        LessonCardView yesterday(services(clock, sink), lesson(iso(kDay.addDays(-1)), QStringLiteral("09:45-11:20"), 2), {});
        // On its own day the card takes the 1 s beat as well.
        const auto expect = [&](const char *time, QDate day, const char *status, bool running) {
            // The checks are macros that return from the lambda, not from the test, so after a
            // failure the following steps still run and may report errors that result from the
            // first.
            clock.tickAt(at(QString::fromLatin1(time), day));
            QCOMPARE(yesterday.statusText(), QString::fromLatin1(status));
            QCOMPARE(yesterday.isRunning(), running);
            QCOMPARE(yesterday.followsEverySecond(), day == kDay.addDays(-1));
        };
        QCOMPARE(yesterday.statusText(), QStringLiteral("finished"));
        QVERIFY(!yesterday.followsEverySecond());
        expect("10:30:00", kDay, "finished", false);
        // Going back into the lesson makes the first notification; 12:00 on the same day removes
        // it. At 10:05 the second one comes, and the jump to the day after the lesson removes that
        // one too.
        expect("10:00:00", kDay.addDays(-1), "running", true);
        QVERIFY(!yesterday.remainingText().isEmpty());
        expect("12:00:00", kDay.addDays(-1), "finished", false);
        expect("10:05:00", kDay.addDays(-1), "running", true);
        // The day jumps past two midnights at once. The card must compare dates and not count
        // changes of day, since no tick fell on the day between.
        expect("10:05:00", kDay.addDays(1), "finished", false);
        QVERIFY(yesterday.remainingText().isEmpty());
        // Two days before the lesson it is neutral, and the last second of that day changes
        // nothing. A card that went on skipping ticks after this would miss the jump to its own
        // day in the next step.
        expect("10:00:00", kDay.addDays(-3), "neutral", false);
        expect("23:59:59", kDay.addDays(-3), "neutral", false);
        expect("10:10:00", kDay.addDays(-1), "running", true);
        // The notification went with each end of the running lesson and came back with it.
        QCOMPARE(sink->shown.size(), 3);
        // The third notification is still up, because the card is alive and its lesson runs at
        // 10:10. Its removal comes with the destructor, after this check.
        QCOMPARE(sink->cancelled, 2);
    }

    void breaksAtAMoment_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("past");
        QTest::addColumn<bool>("running");
        QTest::addColumn<double>("progress");
        const QString today = iso(kDay);
        // The status looks at whole minutes, but the progress takes the seconds: from 09:35:00 to
        // 10:00:59 are 1559 seconds out of 115 minutes, 6900 seconds.
        QTest::newRow("running, seconds ignored") << today << at("10:00:59") << false << true << 1559.0 / 6900.0;
        // The end minute still counts as running although its exact time has passed. 6940 of 6900
        // seconds would be more than 1, so the progress is capped there. A lesson card, in
        // contrast, ends one second after its end.
        QTest::newRow("in its end minute") << today << at("11:30:40") << false << true << 1.0;
        QTest::newRow("a minute after") << today << at("11:31:00") << true << false << 0.0;
        QTest::newRow("ahead") << today << at("09:34:00") << false << false << 0.0;
        // The start minute belongs to the break, with progress 0. One minute earlier the break is
        // neither past nor running, and its progress is 0 as well, so the progress alone does not
        // tell the two apart.
        QTest::newRow("at its start minute") << today << at("09:35:00") << false << true << 0.0;
        QTest::newRow("yesterday") << iso(kDay.addDays(-1)) << at("10:00:00") << true << false << 0.0;
        QTest::newRow("tomorrow") << iso(kDay.addDays(1)) << at("10:00:00") << false << false << 0.0;
        QTest::newRow("unreadable date") << "когда-то" << at("10:00:00") << false << false << 0.0;
    }
    void breaksAtAMoment() {
        QFETCH(QString, date);
        QFETCH(QDateTime, now);
        QFETCH(bool, past);
        QFETCH(bool, running);
        QFETCH(double, progress);
        // The break covers pair 3 alone: the first two numbers bound it and the third is the
        // count, as 2, 6 and 5 in the next test show. The count is given here and not derived, so
        // the numbers have to agree.
        CoffeeBreakSlot slot{3, 3, 1, QStringLiteral("09:35"), QStringLiteral("11:30"), QStringLiteral("1 ч 55 мин"), date};
        BreakCardView card(slot, now);
        QCOMPARE(card.isPast(), past);
        QCOMPARE(card.isRunning(), running);
        QVERIFY(qAbs(card.progress() - progress) < 1e-9);
        // The same duration is shown twice, as written within the times and in capitals on its
        // chip.
        QCOMPARE(card.timesText(), QStringLiteral("09:35 — 11:30 (1 ч 55 мин)"));
        QCOMPARE(card.countChip(), QStringLiteral("1 ПАРА"));
        QCOMPARE(card.durationChip(), QStringLiteral("1 Ч 55 МИН"));
    }

    void breakTextsWithoutDurationAndBreaksOfOneMinute() {
        // An end that cannot be read is still printed as it stands, and without a duration there
        // are no brackets and the chip is empty. Pairs 2 to 6 are five, which needs the other
        // plural: "5 ПАР", not "5 ПАРА".
        CoffeeBreakSlot slot{2, 6, 5, QStringLiteral("09:35"), QStringLiteral("??"), std::nullopt, iso(kDay)};
        BreakCardView card(slot, at("10:00:00"));
        QCOMPARE(card.timesText(), QStringLiteral("09:35 — ??"));
        QCOMPARE(card.durationChip(), QString());
        QCOMPARE(card.countChip(), QStringLiteral("5 ПАР"));
        // The start can be read but the end cannot, so there is no length to divide by and the
        // progress stays 0.
        QCOMPARE(breakProgressAt(slot, at("10:00:00")), 0.0);
        // Start and end in the same minute give a break that runs for that minute with a length of
        // zero. The progress must be 0 here, neither NaN nor the full bar that 30 seconds past the
        // start would suggest.
        const CoffeeBreakSlot sameMinute{3, 3, 1, QStringLiteral("10:00"), QStringLiteral("10:00"), std::nullopt, iso(kDay)};
        QVERIFY(breakStatusAt(sameMinute, at("10:00:30")).isRunning);
        QCOMPARE(breakProgressAt(sameMinute, at("10:00:30")), 0.0);
    }

    void endsOfTheDay_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("lastTime");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("endTime");
        const QString today = iso(kDay);
        // The day ends with the minute, like a break: at 13:05:59 it is still on, at 13:06:00 it
        // is over. The last lesson's own card is finished from 13:05:01 on, so for most of that
        // minute the two differ.
        QTest::newRow("during the end minute") << today << "11:30-13:05" << at("13:05:59") << false << "13:05";
        QTest::newRow("a minute later") << today << "11:30-13:05" << at("13:06:00") << true << "13:05";
        QTest::newRow("a past day") << iso(kDay.addDays(-1)) << "11:30-13:05" << at("08:00:00") << true << "13:05";
        QTest::newRow("a future day") << iso(kDay.addDays(1)) << "08:00-08:30" << at("23:00:00") << false << "08:30";
        // A text without a dash is shown as the end time, but it is no end that can be compared,
        // so the day does not finish even at 23:00.
        QTest::newRow("no dash") << today << "08:00" << at("23:00:00") << false << "08:00";
        QTest::newRow("unreadable date") << "x"
                                         << "08:00-08:30" << at("23:00:00") << false << "08:30";
    }
    void endsOfTheDay() {
        QFETCH(QString, date);
        QFETCH(QString, lastTime);
        QFETCH(QDateTime, now);
        QFETCH(bool, finished);
        QFETCH(QString, endTime);
        // Last means last in the list, not latest. In the rows with 08:00-08:30 the first lesson
        // ends later, at 09:35, yet the expected end is 08:30. The lists passed in have to be in
        // order already.
        const QList<Lesson> lessons{lesson(date, QStringLiteral("08:00-09:35"), 1), lesson(date, lastTime, 3)};
        QCOMPARE(isDayFinished(lessons, now), finished);
        QCOMPARE(lastLessonEndTime(lessons), endTime);
    }

    void timelineScrollTargets_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("target");
        QTest::newRow("running pair") << at("10:00:00") << 1;
        // 11:25 lies between the end of pair 2 at 11:20 and the start of pair 3 at 11:30, so the
        // target is the lesson ahead, index 2.
        QTest::newRow("between pairs: the next") << at("11:25:00") << 2;
        QTest::newRow("day over") << at("14:00:00") << -1;
        // The day is compared, not just the time: at 10:00 on another day nothing runs and there
        // is nowhere to scroll to.
        QTest::newRow("another day") << at("10:00:00", kDay.addDays(1)) << -1;
    }
    void timelineScrollTargets() {
        QFETCH(QDateTime, now);
        QFETCH(int, target);
        const QList<Lesson> lessons{lesson(iso(kDay), QStringLiteral("08:00-09:35"), 1),
                                    lesson(iso(kDay), QStringLiteral("09:45-11:20"), 2),
                                    lesson(iso(kDay), QStringLiteral("11:30-13:05"), 3)};
        // The target is optional, and -1 stands for none. A real index cannot be negative, so the
        // two do not mix.
        QCOMPARE(int(timelineScrollTarget(lessons, now).value_or(-1)), target);
    }

    // The rail line reaches 24 px into a following break row, 21 px into any other.
    void timelineRowsAndTheirRails() {
        TestClock clock(at("10:00:00"));
        auto sink = std::make_shared<RecordingSink>();
        // Pair 3 is left out on purpose. The gap between pairs 2 and 4 becomes a break row, and an
        // end row closes the list, so three lessons give five rows.
        const QList<Lesson> lessons{lesson(iso(kDay), QStringLiteral("08:00-09:35"), 1),
                                    lesson(iso(kDay), QStringLiteral("09:45-11:20"), 2),
                                    lesson(iso(kDay), QStringLiteral("13:35-15:10"), 4)};
        TimelineDayView day(services(clock, sink), QString(), lessons, {});
        QList<TimelineItem::Kind> kinds;
        QList<double> extents;
        for (TimelineItem *item : day.items()) {
            kinds << item->kind();
            extents << item->lineExtension();
        }
        using K = TimelineItem::Kind;
        QCOMPARE(kinds, (QList<K>{K::Lesson, K::Lesson, K::Break, K::Lesson, K::End}));
        // The extension depends on the row that follows. Only the second row has a break after it
        // and gets 24; the break itself is followed by a lesson and gets 21.
        QCOMPARE(extents, (QList<double>{21, 24, 21, 21, 21}));
        QVERIFY(day.items().at(0)->isPast());
        QVERIFY(day.items().at(1)->isCurrent());
        // At 10:00 pair 2 has run for 15 of its 95 minutes and has 80 left, written as 01:20:00.
        QCOMPARE(day.items().at(1)->subtitle(), QStringLiteral("01:20:00 до конца"));
        QVERIFY(qAbs(day.items().at(1)->progress() - 15.0 / 95.0) < 1e-9);
        QCOMPARE(day.scrollTargetIndex(), 1);
        QVERIFY(day.wantsScroll());
        // A tick moves the statuses; the scroll target follows but no new scroll is asked for.
        QSignalSpy scrolls(&day, &TimelineDayView::scrollRequested);
        // The view reports that it has scrolled. From then on the wish is spent, and a later tick
        // may move the target without pulling the list away from where the user left it.
        day.markScrolled();
        clock.tickAt(at("12:00:00"));
        QVERIFY(day.items().at(1)->isPast());
        QVERIFY(day.items().at(3)->isNext());
        // From 12:00 to 13:35 is 1 hour 35 minutes. The target is 3 and not 2, because it counts
        // rows and the break row comes before the lesson.
        QCOMPARE(day.items().at(3)->subtitle(), QStringLiteral("через 1 ч 35 мин"));
        QCOMPARE(day.scrollTargetIndex(), 3);
        QVERIFY(!day.wantsScroll());
        QCOMPARE(scrolls.count(), 0);
        // One minute after the last end, in line with the rule for the end of the day. At 15:10
        // the end row would not be finished yet.
        clock.tickAt(at("15:11:00"));
        QVERIFY(day.items().last()->dayFinished());
        QCOMPARE(day.items().last()->startText(), QStringLiteral("15:10"));
        // A different list asks for the scroll again.
        day.setLessons(lessons.mid(0, 2), {});
        QCOMPARE(scrolls.count(), 1);
    }

    // What the page shows for a state, a width and a mode.
    void pageContents_data() {
        // The number picks the state that the switch in the test builds. The offset is 2 in each
        // of them, which is why all the keys end in "_2".
        QTest::addColumn<int>("stateKind"); // 0 loading, 1 loaded, 2 error, 3 unconfigured, 4 work-mode error,
                                            // 5 placeholder, 6 empty week, 7 loaded on a day without lessons
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("timeline");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("chrome");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("selector");
        using K = ScheduleContentKind;
        QTest::newRow("loading") << 0 << 500.0 << 0 << false << int(K::Skeleton) << "loading_2" << true << true << false;
        // The last width at which the narrow page is shown. One more pixel gives the grid, which
        // shows the whole week and so needs neither mode menu nor day selector.
        QTest::newRow("839 wide: day list")
            << 1 << 839.0 << 0 << false << int(K::DayList) << "day_1_2" << true << true << true;
        QTest::newRow("840 wide: grid") << 1 << 840.0 << 0 << false << int(K::Grid) << "week_2" << true << false << false;
        // Width outranks both the mode and the timeline setting: with both set for a timeline the
        // wide page still shows the grid, under the same key as without them.
        QTest::newRow("wide ignores the timeline")
            << 1 << 1280.0 << 1 << true << int(K::Grid) << "week_2" << true << false << false;
        QTest::newRow("week list") << 1 << 500.0 << 1 << false << int(K::WeekList) << "week_2" << true << true << false;
        // The timeline of a day has a key of its own, so switching it on replaces the day's
        // content. The week's timeline shares "week_2" with the week list and the grid, so there
        // the key alone does not tell them apart; the kind does.
        QTest::newRow("day timeline") << 1 << 500.0 << 0 << true << int(K::DayTimeline) << "timeline_1_2" << true << true
                                      << true;
        QTest::newRow("week timeline") << 1 << 500.0 << 1 << true << int(K::WeekTimeline) << "week_2" << true << true
                                       << false;
        QTest::newRow("error") << 2 << 500.0 << 0 << false << int(K::Error) << "error_2" << true << true << false;
        QTest::newRow("unconfigured, narrow: nothing above")
            << 3 << 500.0 << 0 << false << int(K::Unconfigured) << "unconfigured_2" << false << false << false;
        QTest::newRow("unconfigured, wide")
            << 3 << 1280.0 << 0 << false << int(K::Unconfigured) << "unconfigured_2" << false << false << false;
        // The state is an ordinary error, told apart by its message alone. The content is the same
        // as for the unconfigured state, key included, but the navigator above it stays. A change
        // of that message has to be made where it is recognised too.
        QTest::newRow("work-mode error keeps the navigator")
            << 4 << 500.0 << 0 << false << int(K::Unconfigured) << "unconfigured_2" << true << true << false;
        QTest::newRow("placeholder") << 5 << 500.0 << 0 << false << int(K::Placeholder) << "empty_2" << true << true
                                     << false;
        // An empty week shares its key with the placeholder; again the kind tells them apart. It
        // has no day selector because there is no day to choose.
        QTest::newRow("empty week: no day selector")
            << 6 << 500.0 << 0 << false << int(K::EmptyWeek) << "empty_2" << true << true << false;
        // The week has lessons on its first two days, and the active day is 6, the Sunday. The
        // selector must stay, or the user could not get back to a day with lessons.
        QTest::newRow("day without lessons keeps the selector")
            << 7 << 500.0 << 0 << false << int(K::EmptyDay) << "day_6_2" << true << true << true;
    }
    void pageContents() {
        QFETCH(int, stateKind);
        QFETCH(double, width);
        QFETCH(int, mode);
        QFETCH(bool, timeline);
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(bool, chrome);
        QFETCH(bool, menu);
        QFETCH(bool, selector);
        // Monday has pair 1, Tuesday pairs 1 and 2. The loaded state shows day 1, the Tuesday.
        const ScheduleWeek lessons = week(QDate(2025, 9, 1), {{1}, {1, 2}});
        const ScheduleWeek none = week(QDate(2025, 9, 1), {});
        ScheduleState state;
        switch (stateKind) {
        case 0:
            state = ScheduleLoading{2};
            break;
        case 1:
            state = loadedOf(lessons, 1, 2);
            break;
        case 2:
            state = ScheduleError{QStringLiteral("Сервер не отвечает"), 2};
            break;
        case 3:
            state = ScheduleUnconfigured{2};
            break;
        case 4:
            state = ScheduleError{QStringLiteral("Режим работы не настроен"), 2};
            break;
        case 5: {
            ScheduleLoaded placeholder = loadedOf(none, 0, 2);
            placeholder.isPlaceholder = true;
            state = placeholder;
            break;
        }
        case 6:
            state = loadedOf(none, 0, 2);
            break;
        default:
            state = loadedOf(lessons, 6, 2);
            break;
        }
        // The two settings arrive as plain numbers and are turned into the mode and the wide flag
        // here. The content depends on these four values alone, so no model or clock is needed.
        const ScheduleContent content = describeScheduleContent(state, ScheduleMode(mode), isWideSchedule(width), timeline);
        QCOMPARE(int(content.kind), kind);
        QCOMPARE(content.key, key);
        QCOMPARE(content.showChrome, chrome);
        QCOMPARE(content.showModeMenu, menu);
        QCOMPARE(content.showDaySelector, selector);
    }

    void theSyncSnackShowsOncePerError_data() {
        // Errors are told apart by their text: n gives "Ошибка n", so equal numbers are the same
        // error and different ones are not.
        QTest::addColumn<int>("previous"); // -1 loading, else a loaded state with error n (0: none)
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first error") << 0 << 1 << true;
        // Each new loaded state carries the error along, so without this rule the snack would pop
        // up again with every update while the sync keeps failing.
        QTest::newRow("same error again") << 1 << 1 << false;
        QTest::newRow("another error") << 1 << 2 << true;
        // A loading state holds no error, so the one after it counts as new even if the same text
        // was shown before the loading began.
        QTest::newRow("error after loading") << -1 << 1 << true;
        QTest::newRow("no error") << 1 << 0 << false;
    }
    void theSyncSnackShowsOncePerError() {
        QFETCH(int, previous);
        QFETCH(int, next);
        QFETCH(bool, shown);
        // The return type is written out because the branches return different types, which a
        // lambda could not deduce by itself.
        const auto stateOf = [](int n) -> ScheduleState {
            if (n < 0)
                return ScheduleLoading{};
            ScheduleLoaded l;
            if (n > 0)
                l.syncError = QStringLiteral("Ошибка %1").arg(n);
            return l;
        };
        QCOMPARE(shouldShowSyncSnack(stateOf(previous), stateOf(next)), shown);
    }

    // A new state with the same identity keeps the cards (their timers and notification minute);
    // another day, week or mode makes new ones.
    void cardsSurviveStatesWithTheSameIdentity() {
        PageOverHolder page(at("10:00:00"), 480);
        // The names are bound to the members of the page and are no copies, so the model listens
        // to this very holder and its cards write into this very sink.
        auto &[clock, sink, bloc, model] = page;
        model.setScheduleBloc(&bloc);
        const ScheduleWeek w = week(QDate(2025, 9, 1), {{1}, {1, 2}, {1, 2, 4}});
        ScheduleLoaded shown = loadedOf(w, 2);
        // The first state arrives in the middle of a sync. The flag is the only difference to the
        // next one, which shows that the flag is no part of the identity.
        shown.isSyncing = true;
        bloc.put(shown);
        QCOMPARE(model.contentKind(), SchedulePageModel::ContentKind::DayList);
        QCOMPARE(model.rows()->count(), 4); // pair 1, pair 2, break, pair 4
        const QList<LessonCardView *> cards = model.rows()->allCards();
        QVERIFY(cards.at(1)->isRunning());
        QCOMPARE(sink->shown.size(), 1);
        // The spy is made after the first rows are in place, so their arrival is not counted. From
        // here on the count is the number of times the rows were replaced.
        QSignalSpy replaced(model.rows(), &ScheduleRowSet::rowsChanged);

        // The sync ends with the same week.
        shown.isSyncing = false;
        bloc.put(shown);
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(model.rows()->allCards(), cards);
        QCOMPARE(sink->cancelled, 0);

        // The week watch brings a changed room: same rows, the card shows the new room.
        ScheduleLoaded changed = shown;
        // Day 2, lesson 1 is Wednesday's pair 2, the one that runs at 10:00. Its card has to take
        // the new room while it keeps its notification.
        changed.week.days[2].lessons[1].classroom = QStringLiteral("Б-202");
        bloc.put(changed);
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(model.rows()->allCards().at(1), cards.at(1));
        QCOMPARE(cards.at(1)->classroom(), QStringLiteral("Б-202"));

        // Another day: new rows, and the running card's notification goes with it.
        ScheduleLoaded monday = changed;
        // The active day is part of the content key, so "day_2_0" becomes "day_0_0" and the rows
        // are replaced even though the week is the same.
        monday.activeDayIndex = 0;
        bloc.put(monday);
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(model.contentKey(), QStringLiteral("day_0_0"));
        QCOMPARE(sink->cancelled, 1);

        // The week mode lists the days with lessons under their headings.
        model.setMode(SchedulePageModel::Mode::Week);
        QStringList keys;
        for (ScheduleRow *row : model.rows()->rows())
            keys << row->key();
        QCOMPARE(keys, (QStringList{"week_heading_01.09.2025", "week_group_01.09.2025_1", "week_heading_02.09.2025",
                                    "week_group_02.09.2025_1", "week_group_02.09.2025_2", "week_heading_03.09.2025",
                                    "week_group_03.09.2025_1", "week_group_03.09.2025_2", "week_break_03.09.2025_3",
                                    "week_group_03.09.2025_4"}));
        // The change of mode replaces the rows once, not once per day or row.
        QCOMPARE(replaced.count(), 2);
    }

    // A row list keeps its places and their cards: a list that places its pairs differently
    // keeps the rows it still has and hands the places that wait its new rows (pair 6 takes the
    // place pair 3 left, with its card; a place makes a card only where it never had one), and
    // stepping back and forth between two lists makes nothing at all. The cards of the shown
    // rows follow the clock; the cards waiting in unused places do not.
    void rowPlacesAreReusedAcrossLists_data() {
        // Rows are matched by key, which holds the pair number, so two lessons of one pair share a
        // row and need two cards in it.
        QTest::addColumn<QList<qint64>>("first"); // a pair number twice: two lessons of that pair
        QTest::addColumn<QList<qint64>>("second");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("madeCards");
        QTest::newRow("same pairs") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3}
                                    << QStringList{"grid_group_1", "grid_group_2", "grid_group_3"} << false << 0;
        // Five rows become six. Pairs 1, 2, 4 and 5 keep theirs, pair 6 takes the place and the
        // card of pair 3, and the break gets a new place, which needs no card. So the rows change
        // but no card is made.
        QTest::newRow("pairs move") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 2, 4, 5, 6}
                                    << QStringList{"grid_group_1", "grid_group_2", "grid_break_3_3",
                                                   "grid_group_4", "grid_group_5", "grid_group_6"}
                                    << true << 0;
        QTest::newRow("shorter") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{2} << QStringList{"grid_group_2"} << true
                                 << 0;
        // Only pair 2 had a place, so pairs 1 and 3 need two new ones with a card each.
        QTest::newRow("longer") << QList<qint64>{2} << QList<qint64>{1, 2, 3}
                                << QStringList{"grid_group_1", "grid_group_2", "grid_group_3"} << true << 2;
        // The keys stay the same, so the rows are not replaced. Pair 1 gains a second card, which
        // has to be made; pair 2 loses one, which waits in its own row and is not handed to pair
        // 1.
        QTest::newRow("subgroups") << QList<qint64>{1, 2, 2} << QList<qint64>{1, 1, 2}
                                   << QStringList{"grid_group_1", "grid_group_2"} << false << 1;
        // Pairs 1 and 3 have a break between them, so both lists have three rows. Pair 2 takes the
        // place of the break, which never had a card, so one is made.
        QTest::newRow("a break becomes a pair") << QList<qint64>{1, 3} << QList<qint64>{1, 2, 3}
                                                << QStringList{"grid_group_1", "grid_group_2", "grid_group_3"} << true << 1;
        QTest::newRow("no lessons") << QList<qint64>{1, 2} << QList<qint64>{} << QStringList{} << true << 0;
    }
    void rowPlacesAreReusedAcrossLists() {
        QFETCH(QList<qint64>, first);
        QFETCH(QList<qint64>, second);
        QFETCH(QStringList, keys);
        QFETCH(bool, replaced);
        QFETCH(int, madeCards);
        // Indexed by pair number, from 1 to 6. The empty text fills index 0, which no pair uses,
        // and a row with pair 7 would read past the end.
        static const char *times[] = {
            "", "08:00-09:35", "09:45-11:20", "11:30-13:05", "13:35-15:10", "15:20-16:55", "17:05-18:40"};
        const auto dayOf = [](const QList<qint64> &pairs) {
            ScheduleDay day;
            day.date = kDay.toString(QStringLiteral("dd.MM.yyyy"));
            for (qint64 pair : pairs)
                day.lessons.append(
                    lesson(iso(kDay), QString::fromLatin1(times[pair]), pair, QStringLiteral("Предмет %1 (Лек)").arg(pair)));
            return day;
        };
        TestClock clock(at("10:00:00"));
        auto sink = std::make_shared<RecordingSink>();
        auto s = services(clock, sink);
        ScheduleRowSet set(s);
        const QList<ScheduleRowPlan> a = dayRowPlans(dayOf(first), QStringLiteral("grid"), std::nullopt);
        const QList<ScheduleRowPlan> b = dayRowPlans(dayOf(second), QStringLiteral("grid"), std::nullopt);
        // From an empty set to the first list the rows do change, so this is true. It also fills
        // the places from which the second list is served.
        QVERIFY(set.apply(a, {}));
        // Taken from the children of the set and not from its shown rows, so that cards waiting in
        // unused places would be included. A card of the second list that is not in here was made
        // for it.
        const QList<LessonCardView *> madeFirst = set.findChildren<LessonCardView *>();

        QCOMPARE(set.apply(b, {}), replaced);
        QStringList shownKeys;
        for (ScheduleRow *row : set.rows()) {
            QVERIFY(row->isActive());
            shownKeys << row->key();
        }
        QCOMPARE(shownKeys, keys);
        int made = 0;
        for (LessonCardView *card : set.allCards())
            made += madeFirst.contains(card) ? 0 : 1;
        QCOMPARE(made, madeCards);
        // One card per lesson, not per row: the subgroups row has two rows and three cards.
        QCOMPARE(set.allCards().size(), qsizetype(second.size()));
        // The reused cards show the new lessons.
        for (qsizetype i = 0; i < set.allCards().size(); ++i)
            QCOMPARE(set.allCards().at(i)->pairChip(), QStringLiteral("%1 ПАРА").arg(second.at(i)));
        const qsizetype places = set.rowCount();
        // Places are only added when the longer list needs them, so their number is that of the
        // longer list and not the sum of both.
        QCOMPARE(places, std::max(a.size(), b.size()));
        const qsizetype cards = set.findChildren<LessonCardView *>().size();

        // Back and forth: nothing new, and only the shown cards follow the clock.
        set.apply(a, {});
        set.apply(b, {});
        QCOMPARE(set.rowCount(), places);
        QCOMPARE(set.findChildren<LessonCardView *>().size(), cards);
        const QList<LessonCardView *> shown = set.allCards();
        for (LessonCardView *card : set.findChildren<LessonCardView *>()) {
            // A card that waits must be retired and off the clock. Otherwise it would still count
            // its old lesson and could notify for a pair nobody sees.
            QCOMPARE(card->isRetired(), !shown.contains(card));
            QCOMPARE(s->ticker().follows(card), shown.contains(card));
        }
        for (LessonCardView *card : shown)
            QVERIFY(card->followsEverySecond()); // lessons of today
        // With an empty second list nothing follows the second beat, and the timer itself has to
        // stop, not just run without listeners.
        QCOMPARE(s->ticker().beatIsRunning(), !shown.isEmpty());
    }

    // A sync that adds or drops a pair brings the shown day or week again: the rows that stay
    // keep their places and cards (the running lesson's notification is neither removed nor shown
    // again), the rows that go leave, and only the new rows enter, in the list's order.
    void aSyncThatAddsOrDropsAPairKeepsTheOtherRows_data() {
        QTest::addColumn<bool>("weekMode");
        QTest::addColumn<QList<QList<qint64>>>("pairs"); // per day from Monday, after the sync
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("entering");
        // Before the sync: Monday pair 1, Wednesday pairs 1, 2 and 4 (a break between 2 and 4).
        QTest::newRow("day: a pair added")
            << false << QList<QList<qint64>>{{1}, {}, {1, 2, 3, 4}}
            << QStringList{"day_group_1", "day_group_2", "day_group_3", "day_group_4"} << QStringList{"day_group_3"};
        QTest::newRow("day: the first pair dropped")
            << false << QList<QList<qint64>>{{1}, {}, {2, 4}} << QStringList{"day_group_2", "day_break_3_3", "day_group_4"}
            << QStringList{};
        // The break goes together with pair 4, since it only stood between two lessons. Nothing
        // enters, because the rows that stay were there before.
        QTest::newRow("day: the last pair dropped")
            << false << QList<QList<qint64>>{{1}, {}, {1, 2}} << QStringList{"day_group_1", "day_group_2"} << QStringList{};
        QTest::newRow("week: a pair added")
            << true << QList<QList<qint64>>{{1}, {}, {1, 2, 3, 4}}
            << QStringList{"week_heading_01.09.2025", "week_group_01.09.2025_1", "week_heading_03.09.2025",
                           "week_group_03.09.2025_1", "week_group_03.09.2025_2", "week_group_03.09.2025_3",
                           "week_group_03.09.2025_4"}
            << QStringList{"week_group_03.09.2025_3"};
        // A day without lessons has no heading in the week list, so the first pair of Tuesday
        // brings two rows: its heading and itself.
        QTest::newRow("week: a day gets a pair")
            << true << QList<QList<qint64>>{{1}, {5}, {1, 2, 4}}
            << QStringList{"week_heading_01.09.2025", "week_group_01.09.2025_1", "week_heading_02.09.2025",
                           "week_group_02.09.2025_5", "week_heading_03.09.2025", "week_group_03.09.2025_1",
                           "week_group_03.09.2025_2", "week_break_03.09.2025_3", "week_group_03.09.2025_4"}
            << QStringList{"week_heading_02.09.2025", "week_group_02.09.2025_5"};
        QTest::newRow("week: a day loses its pair")
            << true << QList<QList<qint64>>{{}, {}, {1, 2, 4}}
            << QStringList{"week_heading_03.09.2025", "week_group_03.09.2025_1", "week_group_03.09.2025_2",
                           "week_break_03.09.2025_3", "week_group_03.09.2025_4"}
            << QStringList{};
    }
    void aSyncThatAddsOrDropsAPairKeepsTheOtherRows() {
        QFETCH(bool, weekMode);
        QFETCH(QList<QList<qint64>>, pairs);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, entering);
        PageOverHolder page(at("10:00:00"), 480); // Wednesday's pair 2 runs
        auto &[clock, sink, bloc, model] = page;
        // The mode is set before the holder is handed over, so the first rows are already those of
        // the week and the map below does not hold rows of the day mode.
        if (weekMode)
            model.setMode(SchedulePageModel::Mode::Week);
        model.setScheduleBloc(&bloc);
        bloc.put(loadedOf(week(QDate(2025, 9, 1), {{1}, {}, {1, 2, 4}}), 2));
        // The content key must be the same after the sync. With another key the rows would be
        // replaced as a whole, and the checks below would test the wrong path.
        const QString identity = model.contentKey();
        QHash<QString, ScheduleRow *> before;
        QHash<QString, QList<LessonCardView *>> cardsBefore;
        for (ScheduleRow *row : model.rows()->rows()) {
            before.insert(row->key(), row);
            cardsBefore.insert(row->key(), row->cards());
        }
        QCOMPARE(sink->shown.size(), 1);
        // Taken before the sync and with the places that wait, because a waiting place can take a
        // new row and then tells so by its signal. A place made during the sync is not connected
        // in time; the loop below adds it by hand.
        const QList<ScheduleRow *> places = model.rows()->findChildren<ScheduleRow *>();
        QStringList entered;
        for (ScheduleRow *place : places)
            connect(place, &ScheduleRow::entered, this, [&entered, place] { entered << place->key(); });

        bloc.put(loadedOf(week(QDate(2025, 9, 1), pairs), 2));
        QCOMPARE(model.contentKey(), identity);
        QStringList shownKeys;
        for (ScheduleRow *row : model.rows()->rows()) {
            shownKeys << row->key();
            // A row made by this sync has entered; so has a waiting place it took.
            if (!places.contains(row) && !entered.contains(row->key()))
                entered << row->key();
            if (before.contains(row->key())) {
                // Compared by address: an equal row with the same key would not do, since a new
                // object would start its card, and with it the notification, again.
                QCOMPARE(row, before.value(row->key()));
                QCOMPARE(row->cards(), cardsBefore.value(row->key()));
            }
        }
        QCOMPARE(shownKeys, keys);
        // Names come in from the signals first and from the loop after that, so their order says
        // nothing about the list. The order of the rows themselves is checked by the keys.
        entered.sort();
        entering.sort();
        QCOMPARE(entered, entering);
        // The running card stayed: its notification was neither removed nor shown again.
        QCOMPARE(sink->cancelled, 0);
        QCOMPARE(sink->shown.size(), 1);
        // The model's rows are the places, in the list's order, and the places beyond it wait.
        for (int i = 0; i < model.rows()->rowCount(); ++i) {
            // Read through the role, the way a view gets it, and not from the list of shown rows.
            // The model holds more rows than are shown when places wait, so a view has to look at
            // whether a place is active.
            auto *place = model.rows()->data(model.rows()->index(i), ScheduleRowSet::RowRole).value<ScheduleRow *>();
            QCOMPARE(place->isActive(), i < keys.size());
            if (i < keys.size())
                QCOMPARE(place->key(), keys.at(i));
        }
    }

    // The timeline under a changed lesson list: the rows that stay keep their items and cards,
    // the list model inserts only the new rows and removes only the dropped ones, and the view is
    // asked to scroll again.
    void aTimelineKeepsTheRowsThatStay() {
        TestClock clock(at("10:00:00"));
        auto sink = std::make_shared<RecordingSink>();
        // Each subject carries its pair number, so a card that moved to another row with its old
        // lesson can be told apart.
        const auto pair = [](qint64 number, const char *time) {
            return lesson(iso(kDay), QString::fromLatin1(time), number, QStringLiteral("Предмет %1 (Лек)").arg(number));
        };
        QList<Lesson> lessons{pair(1, "08:00-09:35"), pair(2, "09:45-11:20"), pair(4, "13:35-15:10")};
        TimelineDayView day(services(clock, sink), QString(), lessons, {});
        QCOMPARE(sink->shown.size(), 1);
        QHash<QString, TimelineItem *> before;
        for (TimelineItem *item : day.items())
            before.insert(item->key(), item);
        // The starting point for the check further down: once pair 3 stands in place of the break,
        // the same item has to go from 24 to 21 without being made anew.
        QCOMPARE(before.value(QStringLiteral("timeline_group_2_0"))->lineExtension(), 24.0); // a break follows
        // These are made after the timeline, so the rows of the first list are not counted.
        QSignalSpy inserted(&day, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&day, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&day, &QAbstractItemModel::modelReset);
        QSignalSpy scrolls(&day, &TimelineDayView::scrollRequested);

        // Pair 3 fills the break.
        lessons.insert(2, pair(3, "11:30-13:05"));
        day.setLessons(lessons, {});
        QStringList keys;
        for (int i = 0; i < day.rowCount(); ++i) {
            auto *item = day.data(day.index(i), TimelineDayView::ItemRole).value<TimelineItem *>();
            QCOMPARE(item, day.items().at(i));
            keys << item->key();
            if (before.contains(item->key()))
                QCOMPARE(item, before.value(item->key()));
        }
        QCOMPARE(keys, (QStringList{"timeline_group_1_0", "timeline_group_2_0", "timeline_group_3_0", "timeline_group_4_0",
                                    "timeline_end"}));
        QCOMPARE(inserted.count(), 1);
        // The signal carries the parent, the first and the last row, so argument 1 is the first
        // new row. With one insertion and one removal the break is not turned into a lesson in
        // place: its row goes and a new one comes.
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(removed.count(), 1);
        // A reset would make the view drop its delegates and its scroll position, and the counts
        // above would then be worth nothing.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(day.items().at(2)->card()->pairChip(), QStringLiteral("3 ПАРА"));
        QCOMPARE(day.items().at(1)->lineExtension(), 21.0);
        // A tick never asks for this, but a changed list does, since the rows may have shifted
        // under the view.
        QCOMPARE(scrolls.count(), 1);
        QCOMPARE(sink->cancelled, 0);
        QCOMPARE(sink->shown.size(), 1);

        // The running pair goes: its card stops and removes its notification.
        lessons.removeAt(1);
        day.setLessons(lessons, {});
        QCOMPARE(sink->cancelled, 1);
        QCOMPARE(day.items().size(), 5); // pairs 1, 3 and 4 with a break between 1 and 3, the end
        QCOMPARE(day.items().at(0), before.value(QStringLiteral("timeline_group_1_0")));
        QCOMPARE(day.items().at(1)->key(), QStringLiteral("timeline_break_2_2"));
    }

    // Under a new identity the running lesson's card stops and starts again, and its
    // notification comes back; when a sync drops the pair before it, the row moves up with its
    // card, which keeps its notification. One card runs.
    void aRunningLessonMovedToAnotherPlaceKeepsOneNotification() {
        TestClock clock(at("10:00:00"));
        auto sink = std::make_shared<RecordingSink>();
        ScheduleRowSet set(services(clock, sink));
        // The day has no date of its own here. The cards take theirs from the lessons, and this is
        // enough to make pair 2 run.
        ScheduleDay day;
        day.lessons = {lesson(iso(kDay), QStringLiteral("08:00-09:35"), 1),
                       lesson(iso(kDay), QStringLiteral("09:45-11:20"), 2),
                       lesson(iso(kDay), QStringLiteral("11:30-13:05"), 3)};
        set.apply(dayRowPlans(day, QStringLiteral("day"), std::nullopt), {});
        QCOMPARE(sink->shown.size(), 1);
        QVERIFY(set.allCards().at(1)->isRunning());
        // The same rows under a new identity (another mode) within the same minute: the card
        // stops and starts again, and the notification is back.
        set.apply(dayRowPlans(day, QStringLiteral("day"), std::nullopt), {}, true);
        QCOMPARE(sink->cancelled, 1);
        QCOMPARE(sink->shown.size(), 2);

        LessonCardView *running = set.allCards().at(1);
        // Pair 1 leaves the front of the list, so the running card moves from index 1 to index 0.
        // Without the new-identity flag it is neither stopped nor started.
        day.lessons.removeFirst();
        set.apply(dayRowPlans(day, QStringLiteral("day"), std::nullopt), {});
        QCOMPARE(sink->cancelled, 1);
        QCOMPARE(sink->shown.size(), 2);
        QCOMPARE(set.allCards().at(0), running);
        QVERIFY(running->isRunning());
        QVERIFY(!set.allCards().at(1)->isRunning());

        // The next minute refreshes it once; the hidden card of the dropped pair stays quiet.
        clock.tickAt(at("10:01:00"));
        // Exactly one more. Two would mean that a second card also believes it shows the running
        // lesson.
        QCOMPARE(sink->shown.size(), 3);
        QCOMPARE(sink->cancelled, 1);
        // Clearing stops the shown cards, so the notification goes at once and not with the
        // destruction of the set. The tick after it proves that they no longer listen to the
        // clock.
        set.clear();
        QCOMPARE(sink->cancelled, 2);
        clock.tickAt(at("10:02:00"));
        QCOMPARE(sink->shown.size(), 3);
    }

    // The grid's next-lesson mark follows the application clock's day, also under time travel.
    void theGridMarksTheNextLessonOfTheClocksDay() {
        // Tuesday 2 September at 08:30, not kDay, so a mark that followed the real date or the
        // Wednesday of the other tests would land in a different column.
        PageOverHolder page(at("08:30:00", QDate(2025, 9, 2)), 1280);
        auto &[clock, sink, bloc, model] = page;
        model.setScheduleBloc(&bloc);
        // Tuesday has pairs 2 and 3 and both are ahead, so just the earlier one may be marked.
        // Monday's lessons are over, and Saturday's belongs to a later day.
        bloc.put(loadedOf(week(QDate(2025, 9, 1), {{1, 2}, {2, 3}, {}, {}, {}, {1}}), 1));
        QCOMPARE(model.contentKind(), SchedulePageModel::ContentKind::Grid);
        // Monday to Saturday. Days without lessons keep their column, as the three dashes below
        // show, so that the columns do not shift from week to week.
        QCOMPARE(model.gridDays().size(), 6);
        QStringList marks;
        QStringList empty;
        // Cards are asked in each column, so a second mark on another day would lengthen the list
        // and fail the comparison.
        for (GridDayView *day : model.gridDays()) {
            empty << (day->rows()->count() == 0 ? QStringLiteral("-") : QStringLiteral("+"));
            for (LessonCardView *card : day->rows()->allCards())
                if (card->isNext())
                    marks << day->dayName() + u' ' + card->startTime();
        }
        QCOMPARE(marks, QStringList{"Вт 09:45"});
        QCOMPARE(empty, (QStringList{"+", "+", "-", "-", "-", "+"}));
        QCOMPARE(model.gridDays().at(0)->headerDate(), QStringLiteral("1 сентября 2025 г."));
    }
};

// Runs with a core application and without a window system: the view models are plain objects and
// colours need no screen. The include after it holds the meta-object code, which a class with
// Q_OBJECT declared in a source file needs in that same file.
QTEST_GUILESS_MAIN(TstScheduleViewModels)
#include "tst_schedule_view_models.moc"
