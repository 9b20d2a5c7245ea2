// The lenient reading of one lesson of a week answer, its strict fields, its JSON and text forms
// and its mapping to the entity.
#include <QtTest>

#include "data/models/lesson_model.h"

using namespace pylo::hub;
using pylo::core::Json;
using pylo::core::JsonTypeError;

namespace {
// Stands for an absent optional in the tables, so that a row can tell "no value" from an empty
// text: the row "empty group name is no group" expects "" for the group, not this marker.
const QString kNone = QStringLiteral("<none>");
QString cell(const std::optional<QString> &value) { return value.value_or(kNone); }

// Parsed anew on each call, so a test may change its copy freely. It has the required members and
// a teacher but no group, faculty, lesson type or timestamp; rows that don't patch those in expect
// them absent.
Json baseLesson() {
    return Json::parse(R"json({"id": 7, "classroom": "101", "date": "02.09.2024", "day": "Понедельник",
                           "number": 1, "subject": "Физика (Лек)", "teacher": "Иванов И.И.", "time": "08:00-09:35"})json");
}

// The base lesson with `patch`'s members set (null included) and `removed` keys taken out.
Json lessonWith(const QByteArray &patch, const QStringList &removed = {}) {
    // The patch goes in before the removals, so a key named in both ends up missing. A member that
    // is already there is overwritten in place, and a null in the patch is stored as null rather
    // than dropped, which lets rows test null and missing apart.
    Json lesson = baseLesson();
    const Json members = Json::parse(patch.toStdString());
    for (auto it = members.begin(); it != members.end(); ++it)
        lesson[it.key()] = it.value();
    for (const QString &key : removed)
        lesson.erase(key.toStdString());
    return lesson;
}
} // namespace

// Each `_data` slot fills the table for the slot of the same name, which then runs once per row.
// Columns are fetched by name, so renaming one means changing both slots.
class LessonModelTest : public QObject {
    Q_OBJECT

private slots:
    void lenientFields_data();
    void lenientFields();
    void strictFields_data();
    void strictFields();
    void idTruncatesRealNumbers();
    void toJsonKeepsKeysAndRoundTrips();
    void textForm();
    void copyWithReplacesOnlyMergeFields();
    void hostileNestingGivesNoName();
};

void LessonModelTest::lenientFields_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("group");
    // The model's list: names from `groups` in their order, then `group` if it isn't among them
    // yet.
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("combinedWith");
    QTest::addColumn<QString>("faculty");
    QTest::addColumn<QString>("lessonType");
    QTest::addColumn<QString>("teacher");
    // The entity's list puts `group` first and then the rest without repeating it. With groups Б,
    // А and group В the model holds Б, А, В and the entity В, Б, А.
    QTest::addColumn<QStringList>("entityGroups");

    const QStringList none;
    QTest::newRow("groups mix texts and objects, group last")
        << QByteArray(R"({"groups": ["Б", {"group_name": "А"}], "group": "В"})") << none << "В" << QStringList{"Б", "А", "В"}
        << none << kNone << kNone << "Иванов И.И." << QStringList{"В", "Б", "А"};
    QTest::newRow("a single text where a list belongs")
        << QByteArray(R"({"groups": "ИС-21"})") << none << kNone << QStringList{"ИС-21"} << none << kNone << kNone
        << "Иванов И.И." << QStringList{"ИС-21"};
    // All three mentions of ИС-21 fold into one, in the model and in the entity.
    QTest::newRow("repeated names once") << QByteArray(R"({"group": "ИС-21", "groups": ["ИС-21", "ИС-21"]})") << none
                                         << "ИС-21" << QStringList{"ИС-21"} << none << kNone << kNone << "Иванов И.И."
                                         << QStringList{"ИС-21"};
    QTest::newRow("group object with only a title")
        << QByteArray(R"({"group": {"title": "ИС-22"}})") << none << "ИС-22" << QStringList{"ИС-22"} << none << kNone
        << kNone << "Иванов И.И." << QStringList{"ИС-22"};
    // The first object skips its null `group_name` and takes `name` (Н) before `group` (Г). The
    // numbers 21 and 42 become text, while the blank text and the null give no name, leaving Н,
    // 21, 42.
    QTest::newRow("name keys in order, nulls skipped")
        << QByteArray(R"({"groups": [{"group_name": null, "name": "Н", "group": "Г"}, {"title": 21}, 42, "  ", null]})")
        << none << kNone << QStringList{"Н", "21", "42"} << none << kNone << kNone << "Иванов И.И."
        << QStringList{"Н", "21", "42"};
    QTest::newRow("scalar names trimmed, object names not")
        << QByteArray(R"({"groups": ["  ИС-21 ", {"name": " ИС-22 "}]})") << none << kNone << QStringList{"ИС-21", " ИС-22 "}
        << none << kNone << kNone << "Иванов И.И." << QStringList{"ИС-21", " ИС-22 "};
    // The field itself keeps the empty text, but neither list takes it in as a name.
    QTest::newRow("empty group name is no group")
        << QByteArray(R"({"group": {"name": ""}, "groups": ["ИС-21"]})") << none << "" << QStringList{"ИС-21"} << none
        << kNone << kNone << "Иванов И.И." << QStringList{"ИС-21"};
    QTest::newRow("combined_with not a list") << QByteArray(R"({"combined_with": "ИС-22"})") << none << kNone << none << none
                                              << kNone << kNone << "Иванов И.И." << none;
    // Unlike `groups`, this list keeps repeats: ИС-22 comes out twice.
    QTest::newRow("combined_with null falls back to combinedWith")
        << QByteArray(R"({"combined_with": null, "combinedWith": ["ИС-22", {"name": "ИС-23"}, "ИС-22"]})") << none << kNone
        << none << QStringList{"ИС-22", "ИС-23", "ИС-22"} << kNone << kNone << "Иванов И.И." << none;
    // An empty list is still an answer, so the other spelling is not consulted; null alone passes
    // on to it in the row above.
    QTest::newRow("combined_with wins over combinedWith")
        << QByteArray(R"({"combined_with": [], "combinedWith": ["ИС-22"]})") << none << kNone << none << none << kNone
        << kNone << "Иванов И.И." << none;
    // Missing and null both read as an empty text, not as an absent value, since the teacher is a
    // plain text in the model.
    QTest::newRow("teacher missing") << QByteArray("{}") << QStringList{"teacher"} << kNone << none << none << kNone << kNone
                                     << "" << none;
    QTest::newRow("teacher null") << QByteArray(R"({"teacher": null})") << none << kNone << none << none << kNone << kNone
                                  << "" << none;
    // The blank lesson-level name yields nothing, so the groups are searched in order: ИС-21 has
    // no faculty, ИС-22 supplies Факультет А.
    QTest::newRow("faculty from the second group")
        << QByteArray(
               R"({"faculty_name": "  ", "groups": [{"name": "ИС-21"}, {"name": "ИС-22", "faculty": "Факультет А"}]})")
        << none << kNone << QStringList{"ИС-21", "ИС-22"} << none << "Факультет А" << kNone << "Иванов И.И."
        << QStringList{"ИС-21", "ИС-22"};
    // Only the first non-null key is looked at: a blank faculty_name hides the lesson's faculty.
    QTest::newRow("blank faculty_name hides faculty")
        << QByteArray(R"({"faculty_name": "", "faculty": "Факультет Б"})") << none << kNone << none << none << kNone << kNone
        << "Иванов И.И." << none;
    QTest::newRow("null faculty_name passes to faculty")
        << QByteArray(R"({"faculty_name": null, "faculty": " Факультет Б "})") << none << kNone << none << none
        << "Факультет Б" << kNone << "Иванов И.И." << none;
    // The lesson's own faculty comes before that of its groups. The group object here has no name
    // key, so it adds nothing to the group lists.
    QTest::newRow("facultyName of the lesson") << QByteArray(R"({"facultyName": "ФИТ", "groups": [{"faculty": "Другой"}]})")
                                               << none << kNone << none << none << "ФИТ" << kNone << "Иванов И.И." << none;
    QTest::newRow("numeric faculty is its decimal text")
        << QByteArray(R"({"faculty": 12})") << none << kNone << none << none << "12" << kNone << "Иванов И.И." << none;
    QTest::newRow("lesson_type when lessonType is missing")
        << QByteArray(R"({"lesson_type": "Лекция"})") << none << kNone << none << none << kNone << "Лекция"
        << "Иванов И.И." << none;
    QTest::newRow("lessonType wins") << QByteArray(R"({"lessonType": "ПЗ", "lesson_type": "Лекция"})") << none << kNone
                                     << none << none << kNone << "ПЗ"
                                     << "Иванов И.И." << none;
    // Wrong types are read without an error here: an object for `groups` gives no names, true and
    // [] turn into their JSON text, and the 5 is not null, so it hides `combinedWith` and leaves
    // the list empty.
    QTest::newRow("lenient fields of any type")
        << QByteArray(R"({"groups": {"x": 1}, "group": true, "combined_with": 5, "faculty": [], "combinedWith": {}})")
        << none << "true" << QStringList{"true"} << none << "[]" << kNone << "Иванов И.И." << QStringList{"true"};
}

void LessonModelTest::lenientFields() {
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, removed);
    // Reading must not throw for a row of this table; the rows that must throw are in
    // strictFields.
    const LessonModel m = LessonModel::fromJson(lessonWith(patch, removed));
    QTEST(cell(m.group), "group");
    QTEST(m.groups, "groups");
    QTEST(m.combinedWith, "combinedWith");
    QTEST(cell(m.faculty), "faculty");
    QTEST(cell(m.lessonType), "lessonType");
    QTEST(m.teacher, "teacher");

    // The same row then goes through the mapper, which may reorder the groups but must carry the
    // other fields over unchanged.
    const Lesson l = LessonModelMapper::toDomain(m);
    QTEST(l.groups, "entityGroups");
    QTEST(l.teacher, "teacher");
    // The display name is filled from the teacher even when that is empty: the rows without a
    // teacher expect "" here, not the absent marker.
    QTEST(cell(l.teacherDisplayName), "teacher");
    QCOMPARE(l.teacherPhotoUrl, std::nullopt);
    QCOMPARE(l.combinedWith, m.combinedWith);
    QCOMPARE(l.faculty, m.faculty);
    QCOMPARE(l.lessonType, m.lessonType);
}

void LessonModelTest::strictFields_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<bool>("fails");

    // `teacher` is left out on purpose: missing or null is allowed for it, as lenientFields shows.
    // These seven keys give fourteen rows, one missing and one null for each.
    for (const char *key : {"id", "classroom", "date", "day", "number", "subject", "time"}) {
        QTest::addRow("%s missing", key) << QByteArray("{}") << QStringList{QString::fromLatin1(key)} << true;
        QTest::addRow("%s null", key) << QByteArray(R"({")") + key + R"(": null})" << QStringList{} << true;
    }
    QTest::newRow("id as text") << QByteArray(R"({"id": "12"})") << QStringList{} << true;
    QTest::newRow("number as text") << QByteArray(R"({"number": "1"})") << QStringList{} << true;
    // The value is a valid JSON number but far above the 64-bit limit of about 9.2e18. It has to
    // be refused before conversion, because casting such a real number to an integer is undefined
    // in C++.
    QTest::newRow("id beyond 64 bits") << QByteArray(R"({"id": 1e30})") << QStringList{} << true;
    QTest::newRow("classroom as number") << QByteArray(R"({"classroom": 101})") << QStringList{} << true;
    QTest::newRow("subject as list") << QByteArray(R"({"subject": ["Физика"]})") << QStringList{} << true;
    // Null is accepted for the teacher, but another type is not turned into text, unlike a numeric
    // faculty or group name.
    QTest::newRow("teacher as number") << QByteArray(R"({"teacher": 5})") << QStringList{} << true;
    QTest::newRow("lessonType as number") << QByteArray(R"({"lessonType": 3})") << QStringList{} << true;
    QTest::newRow("lesson_type as bool") << QByteArray(R"({"lesson_type": false})") << QStringList{} << true;
    QTest::newRow("is_combined as text") << QByteArray(R"({"is_combined": "yes"})") << QStringList{} << true;
    QTest::newRow("dateTs as text") << QByteArray(R"({"dateTs": "1725224400"})") << QStringList{} << true;
    QTest::newRow("date_ts as text") << QByteArray(R"({"date_ts": "1725224400"})") << QStringList{} << true;
    // This row and the next must read without an error: null in an optional field counts as not
    // given.
    QTest::newRow("is_combined null is false") << QByteArray(R"({"is_combined": null})") << QStringList{} << false;
    QTest::newRow("optional fields null") << QByteArray(R"({"dateTs": null, "lessonType": null, "group": null})")
                                          << QStringList{} << false;
}

void LessonModelTest::strictFields() {
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, removed);
    QFETCH(bool, fails);
    const Json lesson = lessonWith(patch, removed);
    if (fails)
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, LessonModel::fromJson(lesson));
    else
        QCOMPARE(LessonModel::fromJson(lesson).isCombined, false);
}

void LessonModelTest::idTruncatesRealNumbers() {
    // Truncation is toward zero, not rounding or flooring: 2.9 gives 2, and -1.5 gives -1 where
    // flooring would give -2.
    const LessonModel m = LessonModel::fromJson(lessonWith(R"({"id": 12.0, "number": 2.9, "date_ts": -1.5})"));
    QCOMPARE(m.id, 12);
    QCOMPARE(m.number, 2);
    QCOMPARE(m.dateTs, std::optional<qint64>(-1));
    // The entity's id is the text of the truncated integer, so 12.0 becomes "12" and not "12.0".
    QCOMPARE(LessonModelMapper::toDomain(m).id, QStringLiteral("12"));
    // dateTs wins over date_ts.
    QCOMPARE(LessonModel::fromJson(lessonWith(R"({"dateTs": 5, "date_ts": 6})")).dateTs, std::optional<qint64>(5));
    // A value that is not an object fails with the same error type as a bad field, so a caller can
    // handle both in one place.
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, LessonModel::fromJson(Json::array()));
}

void LessonModelTest::toJsonKeepsKeysAndRoundTrips() {
    const LessonModel m = LessonModel::fromJson(lessonWith(
        R"({"combined_with": ["ИС-23"], "dateTs": 1725224400, "lessonType": "Лекция", "is_combined": true,
            "group": "ИС-21", "groups": ["ИС-22"], "faculty": "ФИТ"})"));
    const Json out = m.toJson();
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    // The order matters as well as the names. The input had `dateTs` and `combined_with` after the
    // base members, so this order comes from toJson and not from the source.
    const std::vector<std::string> expected{"id",         "classroom",   "combined_with", "date",    "dateTs",
                                            "day",        "number",      "subject",       "teacher", "time",
                                            "lessonType", "is_combined", "group",         "groups",  "faculty"};
    QCOMPARE(keys, expected);
    // The first read already added ИС-21 from `group` to the list. The second read meets it in
    // both places and must not add it again, or the models would differ.
    QCOMPARE(LessonModel::fromJson(out), m);

    // Absent optionals are written as null instead of being left out, and null reads back as
    // absent, so a lesson without them also survives the round trip.
    LessonModel bare = LessonModel::fromJson(baseLesson());
    const Json bareOut = bare.toJson();
    QVERIFY(bareOut["dateTs"].is_null());
    QVERIFY(bareOut["group"].is_null());
    QVERIFY(bareOut["faculty"].is_null());
    QCOMPARE(LessonModel::fromJson(bareOut), bare);
}

void LessonModelTest::textForm() {
    const LessonModel m = LessonModel::fromJson(lessonWith(R"({"group": "ИС-21", "combined_with": ["ИС-22", "ИС-23"]})"));
    // The patch has no `groups`, yet the list shows ИС-21, which was taken from `group` while
    // reading. Absent values print as null.
    QCOMPARE(m.toString(),
             QStringLiteral("LessonModel(id: 7, classroom: 101, combinedWith: [ИС-22, ИС-23], date: 02.09.2024, "
                            "dateTs: null, day: Понедельник, number: 1, subject: Физика (Лек), teacher: Иванов И.И., "
                            "time: 08:00-09:35, lessonType: null, isCombined: false, group: ИС-21, groups: [ИС-21], "
                            "faculty: null)"));
}

void LessonModelTest::copyWithReplacesOnlyMergeFields() {
    const LessonModel m = LessonModel::fromJson(lessonWith(R"({"group": "ИС-21", "faculty": "ФИТ"})"));
    // Both arguments replace the old values outright: nullopt clears the faculty ФИТ and does not
    // mean "keep it".
    const LessonModel c = m.copyWith({QStringLiteral("ИС-22")}, std::nullopt);
    QCOMPARE(c.combinedWith, QStringList{QStringLiteral("ИС-22")});
    QCOMPARE(c.faculty, std::nullopt);
    // Putting the two merge fields back must give the original again, which proves that no other
    // compared field changed.
    LessonModel back = c;
    back.combinedWith = m.combinedWith;
    back.faculty = m.faculty;
    QCOMPARE(back, m);
    QVERIFY(c != m);
}

// Names are never dumped from hostile nesting (a recursive dump overflows the stack); the rest
// of the lesson still reads. The value is built by moves: copying it would recurse as well.
void LessonModelTest::hostileNestingGivesNoName() {
    // Each pass moves the value so far into a new one-element array, giving 200000 levels around a
    // single text.
    auto nested = [] {
        Json v = "ИС-21";
        for (int i = 0; i < 200000; ++i) {
            Json outer = Json::array();
            outer.push_back(std::move(v));
            v = std::move(outer);
        }
        return v;
    };
    Json lesson = baseLesson();
    // The base has 8 members and 4 are added below, so 32 leaves room and the deep values stay
    // where they were put.
    lesson.get_ref<Json::object_t &>().reserve(32); // growing would copy the members
    lesson["groups"] = Json::array();
    lesson["groups"].push_back(nested());
    // A plain name beside the deep one shows that an unreadable entry is dropped by itself,
    // without losing its neighbours.
    lesson["groups"].push_back("ИС-22");
    lesson["faculty"] = nested();
    lesson["combined_with"] = Json::array();
    lesson["combined_with"].push_back(nested());
    lesson["group"] = Json::object();
    // Here the depth sits under a name key of an object, so the check must hold for names taken
    // from objects as well as for direct list entries.
    lesson["group"]["name"] = nested();

    const LessonModel m = LessonModel::fromJson(lesson);
    QCOMPARE(m.groups, QStringList{QStringLiteral("ИС-22")});
    QCOMPARE(m.combinedWith, QStringList{});
    QCOMPARE(m.faculty, std::nullopt);
    // With its name unreadable the group is absent, not an empty text.
    QCOMPARE(m.group, std::nullopt);
    QCOMPARE(m.subject, QStringLiteral("Физика (Лек)"));
    // Shallow containers still have their text form.
    QCOMPARE(LessonModel::fromJson(lessonWith(R"({"groups": [["ИС-21"]]})")).groups, QStringList{R"(["ИС-21"])"});
}

// Runs on a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(LessonModelTest)
#include "tst_lesson_model.moc"
