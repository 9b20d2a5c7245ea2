// A day's lessons become display rows: one group per taught pair in pair order, a break wherever
// whole pairs are missing between two taught ones, the break's length and size in Russian words,
// and the day of a week picked by index.
#include <QtTest>

#include "presentation/schedule/utils/timetable_slots.h"

using namespace pylo::hub;

// Checks how lesson lists turn into display slots, with a table of rows for each function under
// test. Short pair lists go through day() into lessons, buildScheduleDisplaySlots makes the slots,
// and layout() flattens them into one line, so a single expected string fixes the groups, the
// breaks and their order together. Duration texts, count texts and the lookup of a day are checked
// on their own. The tests share no state and can run in any order. The declaration here lets a
// Lesson travel inside the variants that carry table data.
Q_DECLARE_METATYPE(pylo::hub::Lesson)

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }

// Pair numbers and their time texts, e.g. {{1, "08:00-09:35"}, {4, "13:20-14:55"}}; each lesson's
// id is its position in the list and its date names the position too, so tests can see which
// lesson a break took its date from.
QList<Lesson> day(std::initializer_list<std::pair<qint64, const char *>> pairs) {
    // Ids count from 0 and dates from 1, as both are taken before the append: the second lesson
    // gets id "1" and the date "2 сентября 2025".
    QList<Lesson> out;
    for (const auto &[number, time] : pairs) {
        Lesson l;
        l.id = QString::number(out.size());
        l.number = number;
        l.time = T(time);
        l.date = T("%1 сентября 2025").arg(out.size() + 1);
        out.append(l);
    }
    return out;
}

// "G1[0] G2[1] B3-3(1 пара 09:35-11:30 1 ч 55 мин @1 сентября 2025) G4[2]": groups with the ids
// of their lessons, breaks with their span, count label, times, duration ("-" for none) and date.
QString layout(const QList<ScheduleDisplaySlot> &displayed) {
    QStringList rows;
    for (const ScheduleDisplaySlot &slot : displayed) {
        if (const auto *group = std::get_if<LessonGroupSlot>(&slot)) {
            QStringList ids;
            for (const Lesson &l : group->lessons)
                ids << l.id;
            // Ids are joined without a blank, since blanks separate the slots in the final line.
            rows << QStringLiteral("G%1[%2]").arg(group->number).arg(ids.join(u','));
        } else {
            // A slot that is not a group must be a break; std::get throws if it holds anything
            // else, which fails the test.
            const auto &b = std::get<CoffeeBreakSlot>(slot);
            // The five texts go in with one call, so a percent sign inside a time or date would
            // not be taken for a placeholder.
            rows << QStringLiteral("B%1-%2(%3 %4-%5 %6 @%7)")
                        .arg(b.fromPair)
                        .arg(b.toPair)
                        .arg(b.countLabel(), b.startTime, b.endTime, b.durationText.value_or(QStringLiteral("-")), b.date);
        }
    }
    return rows.join(u' ');
}
} // namespace

// QtTest calls each "_data" slot first to fill the table, then runs the slot of the same name once
// per row.
class TimetableSlotsTest : public QObject {
    Q_OBJECT

private slots:
    void slotSequence_data() {
        QTest::addColumn<QList<Lesson>>("lessons");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no lessons") << QList<Lesson>{} << QString();
        // The break runs from the end of pair 2 to the start of pair 4, 11:20 to 13:20, and takes
        // its date from the lesson before the gap, here the second.
        QTest::newRow("one missing pair") << day({{1, "08:00-09:35"}, {2, "09:45-11:20"}, {4, "13:20-14:55"}})
                                          << T("G1[0] G2[1] B3-3(1 пара 11:20-13:20 2 ч @2 сентября 2025) G4[2]");
        // Pairs 2, 3 and 4 are missing in a row and give one break, not three: 5 - 1 - 1 = 3
        // pairs.
        QTest::newRow("three missing pairs") << day({{1, "08:00-09:35"}, {5, "15:05-16:40"}})
                                             << T("G1[0] B2-4(3 пары 09:35-15:05 5 ч 30 мин @1 сентября 2025) G5[1]");
        QTest::newRow("five missing pairs") << day({{1, "08:00-09:35"}, {7, "18:30-20:05"}})
                                            << T("G1[0] B2-6(5 пар 09:35-18:30 8 ч 55 мин @1 сентября 2025) G7[1]");
        // The list is unsorted: pair 1 stands second, so it leads the output with id 1 and the
        // break carries the second lesson's date. Ids 0 and 2 share pair 3 in the order they came.
        QTest::newRow("arrival order kept within a pair")
            << day({{3, "11:30-13:05"}, {1, "08:00-09:35"}, {3, "11:30-13:05"}})
            << T("G1[1] B2-2(1 пара 09:35-11:30 1 ч 55 мин @2 сентября 2025) G3[0,2]");
        QTest::newRow("consecutive pairs, late start and early end make no break")
            << day({{2, "09:45-11:20"}, {3, "11:30-13:05"}}) << T("G2[0] G3[1]");
        // Pair 1 ends at 09:35 or 10:00 and pair 3 starts at 11:30 or 12:00; the lessons listed
        // first give 09:35 and 11:30.
        QTest::newRow("the first lesson of each pair decides the break's times")
            << day({{1, "08:00-09:35"}, {1, "08:00-10:00"}, {3, "11:30-13:05"}, {3, "12:00-13:05"}})
            << T("G1[0,1] B2-2(1 пара 09:35-11:30 1 ч 55 мин @1 сентября 2025) G3[2,3]");
        QTest::newRow("time text without a dash is both ends")
            << day({{1, " 09:35 "}, {3, "11:30-13:05"}})
            << T("G1[0] B2-2(1 пара 09:35-11:30 1 ч 55 мин @1 сентября 2025) G3[1]");
        QTest::newRow("blanks around the dash are trimmed")
            << day({{1, "08:00 - 09:35"}, {3, " 11:30 -13:05"}})
            << T("G1[0] B2-2(1 пара 09:35-11:30 1 ч 55 мин @1 сентября 2025) G3[1]");
        // The long dash is not the separator, so "—" is a whole time text of its own. The last "-"
        // before the date is layout's mark for no duration.
        QTest::newRow("unreadable times keep the texts, no duration")
            << day({{1, "утро"}, {3, "—"}}) << T("G1[0] B2-2(1 пара утро-— - @1 сентября 2025) G3[1]");
        QTest::newRow("empty time text") << day({{1, ""}, {3, ""}}) << T("G1[0] B2-2(1 пара - - @1 сентября 2025) G3[1]");
        // The gap holds 2^64 - 2 pairs, more than a qint64 can count, so the label stops at the
        // largest qint64. That number ends in 07 and takes the form "пар".
        QTest::newRow("pair numbers at the ends of the range do not overflow")
            << day({{std::numeric_limits<qint64>::min(), "08:00-09:35"},
                    {std::numeric_limits<qint64>::max(), "11:30-13:05"}})
            << T("G%1[0] B%2-%3(%4 пар 09:35-11:30 1 ч 55 мин @1 сентября 2025) G%5[1]")
                   .arg(std::numeric_limits<qint64>::min())
                   .arg(std::numeric_limits<qint64>::min() + 1)
                   .arg(std::numeric_limits<qint64>::max() - 1)
                   .arg(std::numeric_limits<qint64>::max())
                   .arg(std::numeric_limits<qint64>::max());
    }
    void slotSequence() {
        QFETCH(QList<Lesson>, lessons);
        QFETCH(QString, expected);
        QCOMPARE(layout(buildScheduleDisplaySlots(lessons)), expected);
    }

    void durationText_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("expected"); // "-" for none
        QTest::newRow("hours and minutes") << T("09:35") << T("11:30") << T("1 ч 55 мин");
        QTest::newRow("minutes only") << T("09:35") << T("09:45") << T("10 мин");
        QTest::newRow("whole hours") << T("10:00") << T("12:00") << T("2 ч");
        QTest::newRow("one minute") << T("10:00") << T("10:01") << T("1 мин");
        // 8:05 to 09:10 is 65 minutes, written as 1 hour and 5 minutes; the hour may have one
        // digit.
        QTest::newRow("no leading zeros") << T("8:05") << T("09:10") << T("1 ч 5 мин");
        // Seconds are dropped, not rounded or subtracted: 10:00:59 counts as 10:00, which gives 30
        // minutes and not 29.
        QTest::newRow("blanks and seconds are tolerated") << T(" 10:00:59 ") << T("10:30") << T("30 мин");
        QTest::newRow("end equal to start") << T("10:00") << T("10:00") << T("-");
        // An earlier end is not read as running past midnight.
        QTest::newRow("end before start") << T("12:00") << T("10:00") << T("-");
        QTest::newRow("no colon") << T("1000") << T("12:00") << T("-");
        QTest::newRow("letters") << T("10:00") << T("12:ab") << T("-");
        QTest::newRow("empty") << QString() << T("12:00") << T("-");
        // Ordinary number parsing would take "+9" as 9; here an hour must be digits alone.
        QTest::newRow("sign is not a number") << T("+9:00") << T("12:00") << T("-");
        QTest::newRow("huge numbers do not overflow") << T("0:00") << T("999999999999:00") << T("-");
    }
    void durationText() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, expected);
        QCOMPARE(calculateDurationText(start, end).value_or(QStringLiteral("-")), expected);
    }

    void breakCount_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // The last two digits decide: 11 to 14 take "пар" whatever the last digit, so 111 differs
        // from 101 and 112 from 122.
        const std::pair<qint64, const char *> rows[] = {
            {1, "1 пара"},  {2, "2 пары"},     {3, "3 пары"},    {4, "4 пары"},    {5, "5 пар"},      {10, "10 пар"},
            {11, "11 пар"}, {12, "12 пар"},    {13, "13 пар"},   {14, "14 пар"},   {21, "21 пара"},   {22, "22 пары"},
            {25, "25 пар"}, {101, "101 пара"}, {111, "111 пар"}, {112, "112 пар"}, {122, "122 пары"}, {1011, "1011 пар"},
        };
        for (const auto &[n, text] : rows)
            QTest::addRow("%lld", static_cast<long long>(n)) << n << T(text);
    }
    void breakCount() {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(getBreakCountText(n), expected);
    }

    void dayByIndex_data() {
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("first") << qsizetype(0) << QStringList{T("mon")};
        QTest::newRow("last") << qsizetype(5) << QStringList{T("sat1"), T("sat2")};
        QTest::newRow("day without lessons") << qsizetype(2) << QStringList{};
        QTest::newRow("Sunday is outside the week") << qsizetype(6) << QStringList{};
        QTest::newRow("negative") << qsizetype(-1) << QStringList{};
    }
    void dayByIndex() {
        QFETCH(qsizetype, index);
        QFETCH(QStringList, ids);
        // Six empty days stand for Monday to Saturday, so the valid indexes are 0 to 5.
        ScheduleWeek week;
        for (int i = 0; i < 6; ++i)
            week.days.append(ScheduleDay{});
        const auto withId = [](const char *id) {
            Lesson l;
            l.id = T(id);
            return l;
        };
        week.days[0].lessons = {withId("mon")};
        week.days[5].lessons = {withId("sat1"), withId("sat2")};
        QStringList got;
        for (const Lesson &l : lessonsOfDay(week, index))
            got << l.id;
        QCOMPARE(got, ids);
        // Index 0 is valid in a full week but not in one without days, so the bound must come from
        // the list's real size.
        QVERIFY(lessonsOfDay(ScheduleWeek{}, 0).isEmpty());
    }
};

// Runs the tests with a core application and no GUI. The .moc include after it supplies the
// meta-object code for a Q_OBJECT class declared in a .cpp file; without it the test does not
// link.
QTEST_GUILESS_MAIN(TimetableSlotsTest)
#include "tst_timetable_slots.moc"
