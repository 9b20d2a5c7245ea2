// The week answer becomes six days: the week window, the three date forms, the merge of the
// copies listed once per group, the weekday placement and bad input.
#include <QtTest>

#include "data/models/lesson_date_parser.h"
#include "data/models/schedule_week_response_mapper.h"

using namespace pylo::hub;
using pylo::core::Json;
using pylo::core::JsonTypeError;
namespace json = pylo::core::json;

namespace {
constexpr qint64 kNoValue = std::numeric_limits<qint64>::min();
// The smallest qint64 stands for "not given" in table columns, so no row can use that number as a
// real offset or timestamp.
std::optional<qint64> optInt(qint64 v) { return v == kNoValue ? std::nullopt : std::optional<qint64>(v); }

// A fixed zone three hours ahead of UTC on the dates used here, which makes the UTC rows below
// land on the far side of midnight.
const QTimeZone kMoscow("Europe/Moscow");
// Wednesday 4 September 2024.
LocalCalendar wednesday() { return {QDate(2024, 9, 4), kMoscow}; }

// Builds a valid lesson and lays the patch over it, so a row names only what differs. The patch
// comes last and may add members or replace any, the date and day included.
Json lesson(const QString &date, const QString &day, const QByteArray &patch = "{}") {
    // The raw string needs its own delimiter because the subject ends in a bracket and a quote,
    // which would close a plain one.
    Json l = Json::parse(R"json({"id": 1, "classroom": "101", "number": 1, "subject": "Физика (Лек)",
                                 "teacher": "Иванов И.И.", "time": "08:00-09:35"})json");
    l["date"] = date.toStdString();
    l["day"] = day.toStdString();
    const Json members = Json::parse(patch.toStdString());
    for (auto it = members.begin(); it != members.end(); ++it)
        l[it.key()] = it.value();
    return l;
}

// A null weekInfo leaves the member out of the answer altogether. Tables use the text "null" for
// that case.
Json answer(std::initializer_list<Json> lessons, const Json &weekInfo = nullptr) {
    Json a = Json::object();
    a["schedule"] = Json::array();
    for (const Json &l : lessons)
        a["schedule"].push_back(l);
    if (!weekInfo.is_null())
        a["week_info"] = weekInfo;
    return a;
}

// The offset is the caller's own and is separate from the one the answer may carry in week_info.
ScheduleWeek mapAnswer(const Json &a, std::optional<qint64> offset = std::nullopt,
                       const LocalCalendar &calendar = wednesday()) {
    return ScheduleWeekResponseMapper::toDomain(ScheduleWeekResponse::fromJson(a), offset, calendar);
}

QStringList dayDates(const ScheduleWeek &w) {
    QStringList out;
    for (const ScheduleDay &d : w.days)
        out << d.date;
    return out;
}

// Six dates from Monday to Saturday in the dotted form that the mapper gives to days without
// lessons.
QStringList dottedWeek(const QDate &monday) {
    QStringList out;
    for (int i = 0; i < 6; ++i)
        out << monday.addDays(i).toString(QStringLiteral("dd.MM.yyyy"));
    return out;
}

// Subjects per day, "-" for an empty day, e.g. "-|A,B|-|-|-|-".
QString layout(const ScheduleWeek &w) {
    QStringList days;
    for (const ScheduleDay &d : w.days) {
        QStringList subjects;
        for (const Lesson &l : d.lessons)
            subjects << l.subject;
        days << (subjects.isEmpty() ? QStringLiteral("-") : subjects.join(u','));
    }
    return days.join(u'|');
}
} // namespace

// The "_data" slots fill the tables for the slots they are named after. The others are single
// scenarios, and no test depends on another.
class WeekMapperTest : public QObject {
    Q_OBJECT

private slots:
    void weekWindow_data();
    void weekWindow();
    void keptByDate_data();
    void keptByDate();
    void dateForms_data();
    void dateForms();
    void mergesCopiesOfOneClass();
    void mergeKeepsDistinctClasses_data();
    void mergeKeepsDistinctClasses();
    void dayIndex_data();
    void dayIndex();
    void placesByDayTextOnly();
    void dayDatesAndNames();
    void readingFailures_data();
    void readingFailures();
    void modelForms();
    void badTextNeverCrashes_data();
    void badTextNeverCrashes();
    void largeWeeksStayLinear();
};

void WeekMapperTest::weekWindow_data() {
    QTest::addColumn<QByteArray>("weekInfo");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("weekStart");
    QTest::addColumn<QDate>("monday");

    const QDate wed(2024, 9, 4);
    // 4 September 2024 is a Wednesday, so its week starts on the 2nd, and offset 1 moves that by
    // seven days to the 9th.
    QTest::newRow("no week info, next week") << QByteArray("null") << qint64(1) << wed << "09.09.2024" << QDate(2024, 9, 9);
    QTest::newRow("no week info, no offset") << QByteArray("null") << kNoValue << wed << "02.09.2024" << QDate(2024, 9, 2);
    QTest::newRow("previous week") << QByteArray("null") << qint64(-1) << wed << "26.08.2024" << QDate(2024, 8, 26);
    // Weeks run from Monday to Sunday: Sunday the 8th goes back six days to the 2nd and not on to
    // the 9th.
    QTest::newRow("sunday belongs to the week before")
        << QByteArray("null") << qint64(0) << QDate(2024, 9, 8) << "02.09.2024" << QDate(2024, 9, 2);
    QTest::newRow("monday is its own week")
        << QByteArray("null") << qint64(0) << QDate(2024, 9, 2) << "02.09.2024" << QDate(2024, 9, 2);
    // Saturday 28 December belongs to the week of the 23rd; one week on is Monday the 30th, a week
    // that reaches into the new year.
    QTest::newRow("across a year") << QByteArray("null") << qint64(1) << QDate(2024, 12, 28) << "30.12.2024"
                                   << QDate(2024, 12, 30);
    // Neither the caller's 5 nor the answer's 3 moves a Monday that the answer names, and
    // weekStart keeps the spelling it came in.
    QTest::newRow("answer's monday wins over any offset")
        << QByteArray(R"({"monday": "2024-09-02", "offset": 3})") << qint64(5) << wed << "2024-09-02" << QDate(2024, 9, 2);
    QTest::newRow("dotted monday") << QByteArray(R"({"monday": "16.09.2024"})") << kNoValue << wed << "16.09.2024"
                                   << QDate(2024, 9, 16);
    // An empty text is still a text: weekStart shows it as it is, while the window is counted from
    // today with the answer's offset, 2 September less a week.
    QTest::newRow("empty monday: computer's date and the answer's offset")
        << QByteArray(R"({"monday": "", "offset": -1})") << kNoValue << wed << "" << QDate(2024, 8, 26);
    // A given 0 is not the same as no offset: it overrides the answer's 2 and keeps the current
    // week.
    QTest::newRow("given offset wins over the answer's")
        << QByteArray(R"({"offset": 2})") << qint64(0) << wed << "02.09.2024" << QDate(2024, 9, 2);
    // Two weeks from 2 September is the 16th. The week number and the Sunday are there to show
    // that they do not disturb this.
    QTest::newRow("answer's offset without a monday") << QByteArray(R"({"offset": 2, "week": 38, "sunday": "22.09.2024"})")
                                                      << kNoValue << wed << "16.09.2024" << QDate(2024, 9, 16);
    // Monday text is shown as it comes even when it cannot be read; the window falls back.
    QTest::newRow("words are not a monday form")
        << QByteArray(R"({"monday": "9 сентября 2024"})") << kNoValue << wed << "9 сентября 2024" << QDate(2024, 9, 2);
    QTest::newRow("monday that does not exist")
        << QByteArray(R"({"monday": "31.02.2025"})") << qint64(1) << wed << "31.02.2025" << QDate(2024, 9, 9);
    // Null is treated as absent, so weekStart is computed; compare the empty text above, which is
    // kept.
    QTest::newRow("null monday") << QByteArray(R"({"monday": null})") << kNoValue << wed << "02.09.2024"
                                 << QDate(2024, 9, 2);
}

void WeekMapperTest::weekWindow() {
    QFETCH(QByteArray, weekInfo);
    QFETCH(qint64, offset);
    QFETCH(QDate, today);
    QFETCH(QDate, monday);
    // First an answer without lessons, so that every day shows its computed date and the whole
    // window can be compared.
    const ScheduleWeek w = mapAnswer(answer({}, Json::parse(weekInfo.toStdString())), optInt(offset), {today, kMoscow});
    QTEST(w.weekStart, "weekStart");
    QCOMPARE(dayDates(w), dottedWeek(monday));

    // The window: a lesson on that Monday at 00:00 is in, one on the Monday before is out.
    const QString mondayText = monday.toString(QStringLiteral("dd.MM.yyyy"));
    // Both lessons have the same day text, so only the window can tell them apart. Their subjects
    // differ, which keeps them from being merged and shows which one stayed.
    const QString before = monday.addDays(-7).toString(QStringLiteral("dd.MM.yyyy"));
    const ScheduleWeek withLessons =
        mapAnswer(answer({lesson(mondayText, "пн", R"({"subject": "in"})"), lesson(before, "пн", R"({"subject": "out"})")},
                         Json::parse(weekInfo.toStdString())),
                  optInt(offset), {today, kMoscow});
    QCOMPARE(layout(withLessons), QStringLiteral("in|-|-|-|-|-"));
}

void WeekMapperTest::keptByDate_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<qint64>("dateTs");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("kept");

    // The week of Monday 2 September 2024; Monday 00:00 in Moscow is 1725224400.
    const qint64 monday = 1725224400;
    const QString msk = QStringLiteral("Europe/Moscow");
    QTest::newRow("iso") << "2024-09-03" << kNoValue << msk << true;
    QTest::newRow("dotted") << "03.09.2024" << kNoValue << msk << true;
    QTest::newRow("words with year mark") << "3 сентября 2024 г." << kNoValue << msk << true;
    // The unknown month makes this 5 January 2024, a readable date outside the week, so it is
    // dropped rather than kept as undated.
    QTest::newRow("unknown month counts as january") << "5 мартобря 2024" << kNoValue << msk << false;
    QTest::newRow("monday midnight") << "2024-09-02T00:00:00" << kNoValue << msk << true;
    QTest::newRow("sunday last second") << "2024-09-08T23:59:59" << kNoValue << msk << true;
    // The window is half open: Monday 00:00 is in and the next Monday 00:00 is out.
    QTest::newRow("next monday midnight") << "2024-09-09T00:00:00" << kNoValue << msk << false;
    QTest::newRow("sunday before") << "2024-09-01T23:59:59" << kNoValue << msk << false;
    // 20:59:59 UTC is 23:59:59 on Sunday in Moscow, the last second inside. The next row, one
    // second later, is already Monday.
    QTest::newRow("utc instant inside") << "2024-09-08T20:59:59Z" << kNoValue << msk << true;
    QTest::newRow("utc instant outside") << "2024-09-08T21:00:00Z" << kNoValue << msk << false;
    // 23:30 at -01:00 is 00:30 UTC on the 2nd, or 03:30 in Moscow, so a date text that says 1
    // September is inside.
    QTest::newRow("offset instant") << "2024-09-01 23:30-01:00" << kNoValue << msk << true;
    // In UTC this moment is still Sunday evening and stays. In Moscow it would be 01:00 on Monday
    // and would be dropped.
    QTest::newRow("zone decides local dates") << "2024-09-08T22:00:00Z" << kNoValue << "UTC" << true;
    // With neither a readable date nor a timestamp there is nothing to judge by, and the lesson is
    // kept rather than lost.
    QTest::newRow("unreadable date without dateTs") << "завтра" << kNoValue << msk << true;
    QTest::newRow("unreadable date, dateTs inside") << "завтра" << monday + 86400 << msk << true;
    // dateTs counts seconds. Seven days after Monday is the first moment outside, and the next
    // row, one second less, is the last inside.
    QTest::newRow("unreadable date, dateTs next monday") << "завтра" << monday + 7LL * 86400 << msk << false;
    QTest::newRow("unreadable date, dateTs sunday last second") << "завтра" << monday + 7LL * 86400 - 1 << msk << true;
    QTest::newRow("unreadable date, dateTs one second early") << "завтра" << monday - 1 << msk << false;
    // The timestamp is thirty days off but is not consulted, because the date text could be read.
    QTest::newRow("readable date wins over dateTs") << "03.09.2024" << monday + 30LL * 86400 << msk << true;
    // The largest qint64 in seconds does not fit once turned into milliseconds, so it has to be
    // rejected without wrapping round into the window.
    QTest::newRow("far-out dateTs") << "завтра" << std::numeric_limits<qint64>::max() << msk << false;
    // A day its month does not have is no date at all, so dateTs decides.
    QTest::newRow("31 February is no date") << "31.02.2025" << monday + 86400 << msk << true;
    QTest::newRow("31 February, dateTs outside") << "31.02.2025" << monday - 86400 << msk << false;
}

void WeekMapperTest::keptByDate() {
    QFETCH(QString, date);
    QFETCH(qint64, dateTs);
    QFETCH(QString, zone);
    QByteArray patch = "{}";
    // Without a value the member is absent from the lesson, which is the case the "without dateTs"
    // row needs.
    if (dateTs != kNoValue)
        patch = QByteArray(R"({"dateTs": )") + QByteArray::number(dateTs) + "}";
    // The answer names its Monday, so the window is fixed and only its zone varies from row to
    // row.
    const ScheduleWeek w = mapAnswer(answer({lesson(date, "Вторник", patch)}, Json::parse(R"({"monday": "2024-09-02"})")),
                                     std::nullopt, {QDate(2024, 9, 4), QTimeZone(zone.toLatin1())});
    QFETCH(bool, kept);
    // The day text puts the lesson on Tuesday whatever its date says, so index 1 is where a kept
    // one must appear.
    QCOMPARE(w.days[1].lessons.size(), kept ? 1 : 0);
    if (kept)
        QCOMPARE(w.days[1].date, date); // the server's own text
}

void WeekMapperTest::dateForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: no parsed date

    const QDateTime none;
    // A date or time with no zone of its own belongs to the zone handed to the parser, here
    // Moscow.
    auto local = [](int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), kMoscow);
    };
    auto utc = [](int y, int m, int d, int h, int min, int s = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
    };
    QTest::newRow("iso date") << "2024-09-02" << local(2024, 9, 2);
    // The same eight digits without hyphens are also an ISO date.
    QTest::newRow("iso compact") << "20240902" << local(2024, 9, 2);
    QTest::newRow("iso time") << "2024-09-02T08:00:00" << local(2024, 9, 2, 8);
    QTest::newRow("iso blank, minutes, Z") << "2024-09-02 08:00Z" << utc(2024, 9, 2, 8, 0);
    QTest::newRow("iso lower z after blank") << "2024-09-02T08:00 z" << utc(2024, 9, 2, 8, 0);
    QTest::newRow("iso offset") << "2024-09-02T08:00:00+03:00" << utc(2024, 9, 2, 5, 0);
    // The clock is an hour and a half behind UTC, so the offset is added: 08:00 becomes 09:30 UTC.
    QTest::newRow("iso offset compact") << "2024-09-02T0800-0130" << utc(2024, 9, 2, 9, 30);
    // A comma may set off the fraction, and ",250" is 250 milliseconds.
    QTest::newRow("iso fraction comma") << "2024-09-02T08:00:00,250" << local(2024, 9, 2, 8, 0, 0, 250);
    QTest::newRow("iso hours only") << "2024-09-02T08" << local(2024, 9, 2, 8);
    QTest::newRow("iso signed year") << "+002024-09-02" << local(2024, 9, 2);
    QTest::newRow("iso trailing text") << "2024-09-02 утром" << none;
    // The pattern must end at the very end of the text. A plain end-of-line anchor would let one
    // trailing newline pass.
    QTest::newRow("iso trailing newline") << "2024-09-02\n" << none;
    QTest::newRow("dotted") << "03.09.2024" << local(2024, 9, 3);
    QTest::newRow("dotted one digit") << "3.9.2024" << local(2024, 9, 3);
    QTest::newRow("dotted four parts") << "03.09.2024.1" << none;
    QTest::newRow("dotted with time") << "03.09.2024 08:00" << none;
    QTest::newRow("dotted not numbers") << "03.сен.2024" << none;
    QTest::newRow("words") << "2 сентября 2024 г." << local(2024, 9, 2);
    QTest::newRow("words without mark") << "2 СЕНТЯБРЯ 2024" << local(2024, 9, 2);
    // Words after the year are ignored, unlike in the ISO and dotted forms, where trailing text
    // makes the date unreadable.
    QTest::newRow("words with short mark and more") << "15 мая 2025 г понедельник" << local(2025, 5, 15);
    // This parser falls back to January for an unknown month, so a misspelt month gives a date and
    // not a failure.
    QTest::newRow("words unknown month") << "5 мартобря 2024" << local(2024, 1, 5);
    QTest::newRow("words too few") << "2 сентября" << none;
    QTest::newRow("words double blank") << "2  сентября 2024" << none;
    // A day that its month does not have is no date: never shifted into the next month.
    QTest::newRow("dotted 31 February") << "31.02.2025" << none;
    QTest::newRow("dotted 29 February, not leap") << "29.02.2023" << none;
    QTest::newRow("dotted 29 February, leap") << "29.02.2024" << local(2024, 2, 29);
    QTest::newRow("dotted month 13") << "01.13.2024" << none;
    QTest::newRow("dotted day 0") << "00.09.2024" << none;
    QTest::newRow("iso 31 February") << "2025-02-31" << none;
    QTest::newRow("iso month 13") << "2024-13-01" << none;
    // 24:00 is not read as midnight of the next day.
    QTest::newRow("iso hour 24") << "2024-09-02T24:00" << none;
    QTest::newRow("iso minute 60") << "2024-09-02T23:60" << none;
    QTest::newRow("words 31 February") << "31 февраля 2025 г." << none;
    // The fallback to January comes before the check of the day: January has 31 days, so this one
    // is valid.
    QTest::newRow("words 31 of unknown month is 31 January") << "31 мартобря 2025" << local(2025, 1, 31);
    // The year has more digits than a 64-bit number can hold and must be refused, not cut short.
    QTest::newRow("huge year") << "01.01.99999999999999999999" << none;
    QTest::newRow("empty") << "" << none;
}

void WeekMapperTest::dateForms() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = lesson_date::parse(text, kMoscow);
    // An invalid expected value stands for "no date", so presence is compared first and the
    // moments only when there is one.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed) {
        // The parser returns the moment twice, as milliseconds and as a QDateTime, and both must
        // name the same instant.
        QCOMPARE(parsed->instant.msecs, expected.toMSecsSinceEpoch());
        QCOMPARE(parsed->dateTime.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }
}

void WeekMapperTest::mergesCopiesOfOneClass() {
    const Json weekInfo = Json::parse(R"({"monday": "02.09.2024"})");
    // Four of the five lessons are one class taught to several groups. The chemistry lesson
    // between them checks that copies merge even when they do not follow one another.
    const ScheduleWeek w = mapAnswer(answer(
        {
            lesson("02.09.2024", "Понедельник", R"({"id": 1, "group": "ИС-21", "lessonType": "Лекция"})"),
            lesson("02.09.2024", "Понедельник", R"({"id": 2, "subject": "Химия", "group": "ИС-21"})"),
            lesson("02.09.2024", "Понедельник", R"({"id": 3, "group": "ИС-22", "faculty": "ФИТ", "lessonType": "ПЗ"})"),
            lesson("02.09.2024", "Понедельник", R"({"id": 4, "group": "ИС-21"})"),
            lesson("02.09.2024", "Понедельник",
                   R"({"id": 5, "group": "ИС-23", "groups": ["ИС-21", "", "ИС-24"], "combined_with": ["ИС-22", "ИС-25"],
                       "faculty": "Другой"})"),
        },
        weekInfo));
    // The merged class keeps the place of its first copy, before chemistry.
    QCOMPARE(layout(w), QStringLiteral("Физика (Лек),Химия|-|-|-|-|-"));
    const Lesson &merged = w.days[0].lessons[0];
    QCOMPARE(merged.id, QStringLiteral("1"));
    // Only the first copy's own group counts as the lesson's group; groups from later copies go to
    // combinedWith.
    QCOMPARE(merged.groups, QStringList{"ИС-21"});
    // Copy 3 adds ИС-22 and copy 4 adds nothing, as ИС-21 is the lesson's own group. Copy 5 adds
    // ИС-23 and ИС-24, skips the empty name and the known ИС-21 and ИС-22, then adds ИС-25.
    QCOMPARE(merged.combinedWith, (QStringList{"ИС-22", "ИС-23", "ИС-24", "ИС-25"}));
    // The first copy's type stays, though a later copy says "ПЗ".
    QCOMPARE(merged.lessonType, std::optional<QString>("Лекция"));
    // An absent faculty takes the first later one; a present one is kept.
    QCOMPARE(merged.faculty, std::optional<QString>("ФИТ"));

    // Here the first copy already has a faculty and a repeated name of its own, to show what a
    // merge must leave alone.
    const ScheduleWeek kept = mapAnswer(answer(
        {
            lesson("02.09.2024", "пн", R"({"group": "ИС-21", "faculty": "ФИТ", "combined_with": ["ИС-30", "ИС-30"]})"),
            lesson("02.09.2024", "пн", R"({"group": "ИС-22", "faculty": "Другой"})"),
        },
        weekInfo));
    QCOMPARE(kept.days[0].lessons[0].faculty, std::optional<QString>("ФИТ"));
    // The first copy's own repeats stay; later names are added once.
    QCOMPARE(kept.days[0].lessons[0].combinedWith, (QStringList{"ИС-30", "ИС-30", "ИС-22"}));
}

// Each row changes one part of what makes two lessons the same class, and one difference is enough
// to keep them apart.
void WeekMapperTest::mergeKeepsDistinctClasses_data() {
    QTest::addColumn<QByteArray>("secondPatch");
    QTest::addColumn<QString>("secondDate");
    QTest::newRow("teacher differs") << QByteArray(R"({"teacher": "Петров П.П."})") << "02.09.2024";
    QTest::newRow("classroom differs") << QByteArray(R"({"classroom": "102"})") << "02.09.2024";
    QTest::newRow("time differs") << QByteArray(R"({"time": "09:45-11:20"})") << "02.09.2024";
    // The delimiter j is needed because the subject's closing bracket and quote would end a plain
    // raw string.
    QTest::newRow("subject differs") << QByteArray(R"j({"subject": "Физика (ПЗ)"})j") << "02.09.2024";
    // The key takes the raw date text: the same day written another way is another class.
    QTest::newRow("date written differently") << QByteArray("{}") << "2024-09-02";
}

void WeekMapperTest::mergeKeepsDistinctClasses() {
    QFETCH(QByteArray, secondPatch);
    QFETCH(QString, secondDate);
    Json second = lesson(secondDate, "пн", secondPatch);
    // The second lesson gets another group, so a wrong merge would show up as ИС-22 in the first
    // one's combinedWith.
    second["group"] = "ИС-22";
    const ScheduleWeek w = mapAnswer(
        answer({lesson("02.09.2024", "пн", R"({"group": "ИС-21"})"), second}, Json::parse(R"({"monday": "02.09.2024"})")));
    QCOMPARE(w.days[0].lessons.size(), 2);
    QCOMPARE(w.days[0].lessons[0].combinedWith, QStringList{});
    QCOMPARE(w.days[0].lessons[1].groups, QStringList{"ИС-22"});
}

void WeekMapperTest::dayIndex_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("index"); // -1: dropped
    QTest::newRow("Понедельник") << "Понедельник" << 0;
    QTest::newRow("пн") << "пн" << 0;
    // Outer blanks and letter case do not matter.
    QTest::newRow("padded upper ПН") << "  ПН  " << 0;
    QTest::newRow("вторник") << "вторник" << 1;
    // The abbreviation may carry a full stop.
    QTest::newRow("Вт.") << "Вт." << 1;
    QTest::newRow("Среда") << "Среда" << 2;
    QTest::newRow("Четверг") << "Четверг" << 3;
    QTest::newRow("чт") << "чт" << 3;
    QTest::newRow("Пятница") << "Пятница" << 4;
    QTest::newRow("пт") << "пт" << 4;
    QTest::newRow("Суббота") << "Суббота" << 5;
    QTest::newRow("сб") << "сб" << 5;
    // The week has six days, so Sunday has no index and its lessons are left out.
    QTest::newRow("Воскресенье") << "Воскресенье" << -1;
    QTest::newRow("вс") << "вс" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("latin") << "Monday" << -1;
    // Starting with "по" is not enough for Monday.
    QTest::newRow("по without недел") << "по графику" << -1;
}

void WeekMapperTest::dayIndex() {
    QFETCH(QString, day);
    QFETCH(int, index);
    // An absent index becomes -1, which cannot be confused with a real day.
    QCOMPARE(ScheduleWeekResponseMapper::dayIndex(day).value_or(-1), index);
}

void WeekMapperTest::placesByDayTextOnly() {
    // Lesson A is dated on a Monday but says Tuesday, and Tuesday wins. B is a Sunday lesson and
    // disappears, although its date is inside the week. C has no readable date and still lands on
    // Saturday. F starts before E but is listed after it.
    const ScheduleWeek w = mapAnswer(answer(
        {
            lesson("02.09.2024", "вторник", R"({"subject": "A"})"),
            lesson("03.09.2024", "Воскресенье", R"({"subject": "B"})"),
            lesson("завтра", "Сб", R"({"subject": "C"})"),
            lesson("02.09.2024", "вт", R"({"subject": "D", "time": "10:00-11:35"})"),
            lesson("06.09.2024", "пт", R"({"subject": "E", "time": "12:00-13:35"})"),
            lesson("06.09.2024", "пт", R"({"subject": "F", "time": "08:00-09:35"})"),
        },
        Json::parse(R"({"monday": "2024-09-02"})")));
    // Order of first appearance within a day; nothing sorts by time.
    QCOMPARE(layout(w), QStringLiteral("-|A,D|-|-|E,F|C"));
    // Dropping the Sunday lesson must not add or remove a day.
    QCOMPARE(w.days.size(), 6);
}

void WeekMapperTest::dayDatesAndNames() {
    // Both lessons fall on the same Tuesday but spell the date differently, to see which text the
    // day takes.
    const ScheduleWeek w = mapAnswer(
        answer({lesson("2024-09-03", "Вт"), lesson("3 сентября 2024 г.", "Вт", R"({"subject": "X"})")}), std::nullopt);
    QCOMPARE(w.weekStart, QStringLiteral("02.09.2024"));
    // A day with lessons shows the date text of its first one, word for word; the other days show
    // the computed dotted date.
    QCOMPARE(dayDates(w), (QStringList{"02.09.2024", "2024-09-03", "04.09.2024", "05.09.2024", "06.09.2024", "07.09.2024"}));
    QStringList names;
    for (const ScheduleDay &d : w.days)
        names << d.dayName;
    // Names come from the day's place in the week and not from the lessons' own day texts.
    QCOMPARE(names, (QStringList{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб"}));

    // An answer without any members is still a whole week, counted from today.
    const ScheduleWeek empty = mapAnswer(Json::object(), std::nullopt);
    QCOMPARE(empty.days.size(), 6);
    QCOMPARE(dayDates(empty), dottedWeek(QDate(2024, 9, 2)));
    for (const ScheduleDay &d : empty.days)
        QVERIFY(d.lessons.isEmpty());
    // Equal answers give equal weeks.
    QCOMPARE(mapAnswer(answer({lesson("2024-09-03", "Вт")})), mapAnswer(answer({lesson("2024-09-03", "Вт")})));
}

void WeekMapperTest::readingFailures_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("fails");
    QTest::newRow("schedule not a list") << QByteArray(R"({"schedule": {}})") << true;
    QTest::newRow("schedule element not an object") << QByteArray(R"({"schedule": [1]})") << true;
    QTest::newRow("schedule element null") << QByteArray(R"({"schedule": [null]})") << true;
    QTest::newRow("week_info not an object") << QByteArray(R"({"week_info": []})") << true;
    QTest::newRow("monday a number") << QByteArray(R"({"week_info": {"monday": 20240902}})") << true;
    QTest::newRow("sunday a bool") << QByteArray(R"({"week_info": {"sunday": true}})") << true;
    QTest::newRow("offset a text") << QByteArray(R"({"week_info": {"offset": "1"}})") << true;
    QTest::newRow("week a text") << QByteArray(R"({"week_info": {"week": "38"}})") << true;
    // The first lesson is well formed and the second is not. The error is passed on instead of
    // skipping the bad lesson, so no partial week is returned.
    QTest::newRow("one malformed lesson fails the week")
        << QByteArray(R"({"schedule": [{"id": 1, "classroom": "1", "date": "d", "day": "пн", "number": 1,
                          "subject": "s", "time": "t"}, {"id": "2"}]})")
        << true;
    QTest::newRow("answer not an object") << QByteArray("[]") << true;
    QTest::newRow("everything missing") << QByteArray("{}") << false;
    QTest::newRow("nulls") << QByteArray(R"({"schedule": null, "week_info": null})") << false;
    // A real number is accepted where a whole one is expected, while a number written as text is
    // an error.
    QTest::newRow("real offset truncated") << QByteArray(R"({"week_info": {"offset": 1.9}})") << false;
}

void WeekMapperTest::readingFailures() {
    QFETCH(QByteArray, text);
    QFETCH(bool, fails);
    // Parsed outside the check for the exception, so a row must be valid JSON and can fail only in
    // reading the model.
    const Json a = Json::parse(text.toStdString());
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ScheduleWeekResponse::fromJson(a));
    } else {
        const ScheduleWeekResponse r = ScheduleWeekResponse::fromJson(a);
        // The rows that can be read carry no lessons, and the mapper must still make a full week
        // from them.
        QVERIFY(r.schedule.isEmpty());
        QCOMPARE(ScheduleWeekResponseMapper::toDomain(r, std::nullopt, wednesday()).days.size(), 6);
    }
}

void WeekMapperTest::modelForms() {
    // The offset is written as 1.0 and has to come back as the whole number 1.
    const Json a = answer({lesson("02.09.2024", "пн")}, Json::parse(R"({"monday": "02.09.2024", "offset": 1.0})"));
    const ScheduleWeekResponse r = ScheduleWeekResponse::fromJson(a);
    QCOMPARE(r.weekInfo, (WeekInfoModel{"02.09.2024", std::nullopt, std::nullopt, 1}));
    QCOMPARE(r.weekInfo->toString(),
             QStringLiteral("WeekInfoModel(monday: 02.09.2024, sunday: null, week: null, offset: 1)"));
    // Only the start and the end of the text are compared, which leaves the middle of the lesson's
    // own text out of this test.
    QVERIFY(r.toString().startsWith(QStringLiteral("ScheduleWeekResponse(schedule: [LessonModel(id: 1, ")));
    QVERIFY(r.toString().endsWith(QStringLiteral("faculty: null)], weekInfo: WeekInfoModel(monday: 02.09.2024, "
                                                 "sunday: null, week: null, offset: 1))")));
    const Json out = r.toJson();
    // Members are written in a fixed order with the schedule first, so the order of keys is part
    // of the result.
    QCOMPARE(out.begin().key(), std::string("schedule"));
    // Absent values are written as null and not left out.
    QCOMPARE(out["week_info"].dump(), std::string(R"({"monday":"02.09.2024","sunday":null,"week":null,"offset":1})"));
    // Reading back what was written must give an equal model, and at the end of the test an equal
    // hash too, as containers keyed by hash require.
    QCOMPARE(ScheduleWeekResponse::fromJson(out), r);
    QCOMPARE(ScheduleWeekResponse::fromJson(Json::object()).toJson().dump(),
             std::string(R"({"schedule":[],"week_info":null})"));
    QCOMPARE(qHash(r), qHash(ScheduleWeekResponse::fromJson(out)));
}

// Bad bytes end as "no JSON" or a type error, never a crash; the week text is parsed bounded.
void WeekMapperTest::badTextNeverCrashes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parses");
    // The groups member holds a list inside a list, an unexpected shape that must still pass
    // through reading and mapping.
    const QByteArray good = QByteArray(R"({"schedule": [{"id": 1, "classroom": "1", "date": "02.09.2024", "day": "пн",
                                          "number": 1, "subject": "s", "time": "t", "groups": [["a"]]}]})");
    QTest::newRow("whole") << good << true;
    QTest::newRow("truncated") << good.left(good.size() / 2) << false;
    // The brackets are balanced, so this is valid JSON and is refused only for its depth. A
    // recursive reader could run out of stack on it.
    QTest::newRow("deep arrays") << QByteArray(300000, '[') + QByteArray(300000, ']') << false;
    // The deep value sits between ordinary members, so the limit must hold at any place, and the
    // whole text is refused rather than just that member.
    QTest::newRow("deep inside an object")
        << QByteArray(R"({"schedule": [], "x": )") + QByteArray(100000, '[') + QByteArray(100000, ']') + R"(, "y": 1})"
        << false;
    // A thousand brackets inside a string add no depth, so counting brackets without regard to
    // quotes would fail here.
    QTest::newRow("deep brackets inside a string are text")
        << QByteArray(R"({"schedule": [], "week_info": {"monday": ")") + QByteArray(1000, '[') + R"("}})" << true;
    QTest::newRow("garbage") << QByteArray("\xff\xfe{\"schedule\"") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void WeekMapperTest::badTextNeverCrashes() {
    QFETCH(QByteArray, text);
    // The view does not own its bytes; text stays alive for the whole call.
    const auto parsed = json::parseWithin(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    QTEST(parsed.has_value(), "parses");
    if (parsed) {
        // Text that parses is also mapped, so no later stage may throw on it either.
        const ScheduleWeek w = mapAnswer(*parsed, 0);
        QCOMPARE(w.days.size(), 6);
    }
}

// Thousands of copies of one class, two for each group: one lesson with every other group once;
// an absurd offset never overflows the calendar.
void WeekMapperTest::largeWeeksStayLinear() {
    Json a = Json::object();
    // Room for more members than the two set here, so adding week_info later does not make the
    // object grow and move the large list.
    a.get_ref<Json::object_t &>().reserve(4);
    a["schedule"] = Json::array();
    constexpr int copies = 4000;
    // All 4000 lessons are equal until the loop below gives them groups, so they count as copies
    // of one class.
    for (int i = 0; i < copies; ++i)
        a["schedule"].push_back(lesson("02.09.2024", "пн", "{}"));
    for (int i = 0; i < copies; ++i) {
        // Appended, not "G" + ...: GCC 12 at -O3 warns of an impossible length in that insert.
        std::string group(1, 'G');
        // The remainder by 2000 names the groups G0 to G1999 and then the same ones again, so each
        // group occurs twice.
        group += std::to_string(i % (copies / 2));
        a["schedule"][static_cast<size_t>(i)]["group"] = group;
    }
    // The answer has a readable Monday, so this offset, the largest qint64, must have no effect on
    // the window.
    a["week_info"] = Json::parse(R"({"monday": "02.09.2024", "offset": 9223372036854775807})");
    const ScheduleWeek w = mapAnswer(a, std::nullopt);
    QCOMPARE(w.days[0].lessons.size(), 1);
    // 2000 different groups less the lesson's own, G0, leaves 1999, with every repeat dropped.
    QCOMPARE(w.days[0].lessons[0].combinedWith.size(), copies / 2 - 1);

    // An absurd offset with no Monday still gives a week (clamped far away, nothing kept).
    a["week_info"] = Json::parse(R"({"offset": -9223372036854775807})");
    // Now the offset does count. Multiplied by seven days it would overflow, so the date has to be
    // held within range.
    const ScheduleWeek far = mapAnswer(a, std::nullopt);
    QCOMPARE(far.days.size(), 6);
    // The lessons of September 2024 are far outside such a window, so Monday is empty.
    QVERIFY(far.days[0].lessons.isEmpty());
}

// The mapper needs no GUI, so a core application is enough to run these tests.
QTEST_GUILESS_MAIN(WeekMapperTest)
#include "tst_week_mapper.moc"
