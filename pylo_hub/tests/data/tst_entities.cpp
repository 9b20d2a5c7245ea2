// Entities are values: equal exactly when every field is equal (lists in order), hashed over the
// same fields; Lesson's copy replaces only the teacher's display name and photo.
#include <functional>

#include <QtTest>

#include "domain/entities/addon.h"
#include "domain/entities/admin_stats.h"
#include "domain/entities/app_release.h"
#include "domain/entities/auth_result.h"
#include "domain/entities/faculty.h"
#include "domain/entities/group.h"
#include "domain/entities/lesson.h"
#include "domain/entities/news_detail.h"
#include "domain/entities/news_item.h"
#include "domain/entities/schedule_week.h"
#include "domain/entities/subgroup_info.h"
#include "domain/entities/teacher_info.h"
#include "domain/entities/user.h"
#include "domain/entities/user_session.h"

using namespace pylo::hub;

namespace {
// The first part names the field for the failure text; the second changes a copy of the entity in
// place and returns nothing.
template <typename T> using Mutation = std::pair<const char *, std::function<void(T &)>>;

// Changing any one field makes another value with another hash; a copy is equal and hashes alike.
template <typename T> void everyFieldCounts(const char *entity, const T &base, const QList<Mutation<T>> &mutations) {
    // A failed QVERIFY2 returns from this helper only, not from the test slot that called it. The
    // rest of that entity's fields are then skipped, but the slot goes on to the next entity, and
    // the test still counts as failed.
    const T copy = base; // NOLINT(performance-unnecessary-copy-initialization): the copy is what is compared
    QVERIFY2(copy == base, entity);
    QVERIFY2(qHash(copy) == qHash(base), entity);
    // The loop sees only the fields it is given. A field added to an entity is not checked until
    // the list passed for that entity has an entry for it.
    for (const auto &[field, mutate] : mutations) {
        // Starting from a fresh copy keeps the changes from piling up, so a difference found below
        // comes from this one field. The mutation must set a value the base does not already hold,
        // or the next check fails.
        T other = base;
        mutate(other);
        // The joined text reads like "Lesson.number". It is kept in a variable because constData()
        // points into it and must stay valid while the two checks below use it.
        const QByteArray where = QByteArray(entity) + "." + field;
        QVERIFY2(other != base, where.constData());
        // Hash containers need only that equal values hash alike; this asks for more. If qHash
        // left the field out, both hashes would be the same and the omission would show here,
        // where the equality check alone would miss it.
        QVERIFY2(qHash(other) != qHash(base), where.constData());
    }
}

// Builds a new value on each call, so a test may change its own lesson freely and compare it with
// a fresh one. Other tests lean on details of it: two groups whose order can be swapped, a display
// name that can be cleared, and the photo address that copyWith_data repeats.
Lesson sampleLesson() {
    // The values are given by position, in the order in which the first test lists Lesson's
    // fields. Neighbouring texts such as the teacher's short name and display name could be
    // swapped and still compile.
    return Lesson{"101",
                  {"ИС-22"},
                  "02.09.2024",
                  "Понедельник",
                  "7",
                  1,
                  "Физика (Лек)",
                  "Иванов И.И.",
                  "Иванов Иван Иванович",
                  "https://example.test/p.jpg",
                  "08:00-09:35",
                  "Лекция",
                  {"ИС-21", "ИС-23"},
                  "ФИТ"};
}

// The three flags start false, so setting one to true is a real change, and the texts that the
// User checks reset start with a value. The same user also sits inside the AuthResult sample.
User sampleUser() {
    return User{42, "Иванов", "Иван Иванов", "Иван", "ivanov", false, false, "moodle.ivanov", false, "/a.png"};
}
} // namespace

// Qt Test runs the private slots as tests, except copyWith_data, which fills the table that
// copyWith is run over. The class has no fields, so no test depends on what an earlier one left
// behind.
class EntitiesTest : public QObject {
    Q_OBJECT

private slots:
    void everyFieldCountsInEqualityAndHash();
    void listsCompareInOrder();
    void absentIsNotEmpty();
    void copyWith_data();
    void copyWith();
    void weeksOfEqualLessonsAreEqual();
    void cachedNewsDiffersFromFetched();
};

void EntitiesTest::everyFieldCountsInEqualityAndHash() {
    // Both ways of changing a list are covered: combinedWith grows from one entry to two, groups
    // shrinks from two to one. Of the optional texts, the display name and lesson type are reset
    // while the photo address gets another value, so presence and content both have to count.
    everyFieldCounts<Lesson>("Lesson", sampleLesson(),
                             {
                                 {"classroom", [](Lesson &v) { v.classroom = "102"; }},
                                 {"combinedWith", [](Lesson &v) { v.combinedWith.append("ИС-24"); }},
                                 {"date", [](Lesson &v) { v.date = "03.09.2024"; }},
                                 {"day", [](Lesson &v) { v.day = "Вторник"; }},
                                 {"id", [](Lesson &v) { v.id = "8"; }},
                                 {"number", [](Lesson &v) { v.number = 2; }},
                                 {"subject", [](Lesson &v) { v.subject = "Химия"; }},
                                 {"teacher", [](Lesson &v) { v.teacher = "Петров П.П."; }},
                                 {"teacherDisplayName", [](Lesson &v) { v.teacherDisplayName.reset(); }},
                                 {"teacherPhotoUrl", [](Lesson &v) { v.teacherPhotoUrl = "https://example.test/q.jpg"; }},
                                 {"time", [](Lesson &v) { v.time = "09:45-11:20"; }},
                                 {"lessonType", [](Lesson &v) { v.lessonType.reset(); }},
                                 {"groups", [](Lesson &v) { v.groups.removeLast(); }},
                                 {"faculty", [](Lesson &v) { v.faculty = "ФЭ"; }},
                             });

    // The day is kept in a variable because the week below is built from it too. Its one lesson
    // has number 1, so setting 3 in the lessons check is a change two levels down, seen only if
    // ScheduleDay compares and hashes its lessons by content.
    ScheduleDay day{"02.09.2024", "Пн", {sampleLesson()}};
    everyFieldCounts<ScheduleDay>("ScheduleDay", day,
                                  {
                                      {"date", [](ScheduleDay &v) { v.date = "2024-09-02"; }},
                                      {"dayName", [](ScheduleDay &v) { v.dayName = "Вт"; }},
                                      {"lessons", [](ScheduleDay &v) { v.lessons[0].number = 3; }},
                                  });
    // The week holds six equal days, and only the last one, index 5, loses its lessons. A
    // comparison or hash that looked at the number of days, or stopped early, would miss it. QList
    // copies share their data until one is written to, so clearing this list leaves the base week
    // as it was.
    everyFieldCounts<ScheduleWeek>("ScheduleWeek", ScheduleWeek{"02.09.2024", QList<ScheduleDay>(6, day)},
                                   {
                                       {"weekStart", [](ScheduleWeek &v) { v.weekStart = ""; }},
                                       {"days", [](ScheduleWeek &v) { v.days[5].lessons.clear(); }},
                                   });
    everyFieldCounts<Faculty>("Faculty", Faculty{1, "ФИТ"},
                              {{"id", [](Faculty &v) { v.id = 2; }}, {"name", [](Faculty &v) { v.name = "ФЭ"; }}});
    everyFieldCounts<Group>("Group", Group{1, "ИС-21"},
                            {{"id", [](Group &v) { v.id = 2; }}, {"name", [](Group &v) { v.name = "ИС-22"; }}});
    // Swapping the two subgroups keeps the same entries and the same count, so only their order
    // differs. A hash that merely added up its elements' hashes would come out equal and fail.
    everyFieldCounts<SubgroupInfo>("SubgroupInfo", SubgroupInfo{"ИС-21", {"ИС-21/1", "ИС-21/2"}},
                                   {
                                       {"baseName", [](SubgroupInfo &v) { v.baseName = "ИС-22"; }},
                                       {"subgroups", [](SubgroupInfo &v) { v.subgroups.swapItemsAt(0, 1); }},
                                   });
    // The first and third texts are the same, "Иванов И.И.", yet name and lookupName are changed
    // separately. An equality that compared one of them twice and forgot the other would therefore
    // be caught.
    everyFieldCounts<TeacherInfo>("TeacherInfo",
                                  TeacherInfo{"Иванов И.И.", "Иванов Иван", "Иванов И.И.", "Кафедра", "a@b.test", "+7",
                                              "Текст", "https://example.test/t.jpg", 10, 3},
                                  {
                                      {"name", [](TeacherInfo &v) { v.name.reset(); }},
                                      {"fullName", [](TeacherInfo &v) { v.fullName = "Иванов И."; }},
                                      {"lookupName", [](TeacherInfo &v) { v.lookupName = "Иванов"; }},
                                      {"department", [](TeacherInfo &v) { v.department.reset(); }},
                                      {"email", [](TeacherInfo &v) { v.email = "c@d.test"; }},
                                      {"phone", [](TeacherInfo &v) { v.phone.reset(); }},
                                      {"description", [](TeacherInfo &v) { v.description = ""; }},
                                      {"photoUrl", [](TeacherInfo &v) { v.photoUrl.reset(); }},
                                      {"lessonsCount", [](TeacherInfo &v) { v.lessonsCount = 0; }},
                                      {"groupsCount", [](TeacherInfo &v) { v.groupsCount.reset(); }},
                                  });
    // The two times stand the other way round than in NewsDetail: here the publishing time,
    // 1700000000, comes before the creation time, 1690000000. Both are plain numbers, so a mix-up
    // would still compile.
    everyFieldCounts<NewsItem>("NewsItem",
                               NewsItem{"n1", "Заголовок", "Автор", "Текст", "slug", 1700000000, 1690000000,
                                        "https://example.test/c.jpg", "published"},
                               {
                                   {"id", [](NewsItem &v) { v.id = "n2"; }},
                                   {"title", [](NewsItem &v) { v.title = "Другой"; }},
                                   {"authorName", [](NewsItem &v) { v.authorName = "Другой"; }},
                                   {"previewText", [](NewsItem &v) { v.previewText = ""; }},
                                   {"slug", [](NewsItem &v) { v.slug = "other"; }},
                                   {"publishedAt", [](NewsItem &v) { v.publishedAt.reset(); }},
                                   {"createdAt", [](NewsItem &v) { v.createdAt = 1; }},
                                   {"coverUrl", [](NewsItem &v) { v.coverUrl.reset(); }},
                                   {"status", [](NewsItem &v) { v.status = "draft"; }},
                               });
    // Here createdAt is the time that gets reset and publishedAt the one that gets another number,
    // the reverse of the NewsItem checks, so between them both kinds of change are tried on both
    // fields.
    everyFieldCounts<NewsDetail>("NewsDetail",
                                 NewsDetail{"n1", "Заголовок", "Автор", "<p>Текст</p>", 1690000000, 1700000000,
                                            "https://example.test/c.jpg", "published"},
                                 {
                                     {"id", [](NewsDetail &v) { v.id = "n2"; }},
                                     {"title", [](NewsDetail &v) { v.title = "Другой"; }},
                                     {"authorName", [](NewsDetail &v) { v.authorName = "Другой"; }},
                                     {"content", [](NewsDetail &v) { v.content = ""; }},
                                     {"createdAt", [](NewsDetail &v) { v.createdAt.reset(); }},
                                     {"publishedAt", [](NewsDetail &v) { v.publishedAt = 1; }},
                                     {"coverUrl", [](NewsDetail &v) { v.coverUrl.reset(); }},
                                     {"status", [](NewsDetail &v) { v.status.reset(); }},
                                 });
    everyFieldCounts<User>("User", sampleUser(),
                           {
                               {"id", [](User &v) { v.id = 43; }},
                               {"lastname", [](User &v) { v.lastname.reset(); }},
                               {"name", [](User &v) { v.name = "Пётр"; }},
                               {"firstname", [](User &v) { v.firstname = "Пётр"; }},
                               {"username", [](User &v) { v.username = ""; }},
                               {"isAdmin", [](User &v) { v.isAdmin = true; }},
                               {"isDeveloper", [](User &v) { v.isDeveloper = true; }},
                               {"moodleUsername", [](User &v) { v.moodleUsername.reset(); }},
                               {"isBanned", [](User &v) { v.isBanned = true; }},
                               {"avatar", [](User &v) { v.avatar.reset(); }},
                           });
    // Setting lastUsedAt to 0 and resetting createdAt are different kinds of change: the first
    // leaves a number in place, the second leaves no value at all.
    everyFieldCounts<UserSession>("UserSession",
                                  UserSession{5, "ПК", "desktop", "Firefox", "Linux", "127.0.0.1", 1700000000, 1690000000},
                                  {
                                      {"id", [](UserSession &v) { v.id = 6; }},
                                      {"deviceName", [](UserSession &v) { v.deviceName = "Ноутбук"; }},
                                      {"deviceType", [](UserSession &v) { v.deviceType = "mobile"; }},
                                      {"browser", [](UserSession &v) { v.browser.reset(); }},
                                      {"os", [](UserSession &v) { v.os = "Windows"; }},
                                      {"ip", [](UserSession &v) { v.ip.reset(); }},
                                      {"lastUsedAt", [](UserSession &v) { v.lastUsedAt = 0; }},
                                      {"createdAt", [](UserSession &v) { v.createdAt.reset(); }},
                                  });
    // One changed flag is enough for the nested user, since User's own fields have been gone
    // through above. What is checked here is that AuthResult takes the user into its equality and
    // hash.
    everyFieldCounts<AuthResult>("AuthResult", AuthResult{"access", "refresh", sampleUser()},
                                 {
                                     {"accessToken", [](AuthResult &v) { v.accessToken = "other"; }},
                                     {"refreshToken", [](AuthResult &v) { v.refreshToken.reset(); }},
                                     {"user", [](AuthResult &v) { v.user.isAdmin = true; }},
                                 });
    everyFieldCounts<AppRelease>(
        "AppRelease",
        AppRelease{"r1", "3.1.0", "26w30g", "Windows", "stable", "https://example.test/s.exe", "Изменения", "10"},
        {
            {"id", [](AppRelease &v) { v.id = "r2"; }},
            {"version", [](AppRelease &v) { v.version = "3.1.1"; }},
            {"buildNumber", [](AppRelease &v) { v.buildNumber = "26w31a"; }},
            {"platform", [](AppRelease &v) { v.platform = "Linux"; }},
            {"channel", [](AppRelease &v) { v.channel = "beta"; }},
            {"downloadUrl", [](AppRelease &v) { v.downloadUrl = ""; }},
            {"changelog", [](AppRelease &v) { v.changelog = ""; }},
            {"minOsVersion", [](AppRelease &v) { v.minOsVersion.reset(); }},
        });
    // The developer's id is text here, "42", while User holds its id as a number.
    everyFieldCounts<Addon>("Addon",
                            Addon{"a1", "Дополнение", "1.0", "Описание", "Автор", "https://example.test/i.png", "{}", 10,
                                  false, "approved", "addon", "42"},
                            {
                                {"id", [](Addon &v) { v.id = "a2"; }},
                                {"name", [](Addon &v) { v.name = "Другое"; }},
                                {"version", [](Addon &v) { v.version = "1.1"; }},
                                {"description", [](Addon &v) { v.description.reset(); }},
                                {"devName", [](Addon &v) { v.devName.reset(); }},
                                {"iconUrl", [](Addon &v) { v.iconUrl.reset(); }},
                                {"manifestJson", [](Addon &v) { v.manifestJson = "[]"; }},
                                {"downloads", [](Addon &v) { v.downloads = 11; }},
                                {"isActive", [](Addon &v) { v.isActive = true; }},
                                {"status", [](Addon &v) { v.status = "pending"; }},
                                {"slug", [](Addon &v) { v.slug.reset(); }},
                                {"devUserId", [](Addon &v) { v.devUserId = "43"; }},
                            });
    // The six counters start at 1 to 6, none of them zero, so setting 0 is a real change for each,
    // and no two share a value. The last update is plain text: moving it from 08:00 to 09:00 is
    // just another string.
    everyFieldCounts<AdminStats>("AdminStats", AdminStats{1, 2, 3, 4, 5, 6, "2024-09-02 08:00"},
                                 {
                                     {"users", [](AdminStats &v) { v.users = 0; }},
                                     {"activeSessions", [](AdminStats &v) { v.activeSessions = 0; }},
                                     {"pushSubs", [](AdminStats &v) { v.pushSubs = 0; }},
                                     {"scheduleRows", [](AdminStats &v) { v.scheduleRows = 0; }},
                                     {"addonsApproved", [](AdminStats &v) { v.addonsApproved = 0; }},
                                     {"newsPublished", [](AdminStats &v) { v.newsPublished = 0; }},
                                     {"lastUpdate", [](AdminStats &v) { v.lastUpdate = "2024-09-02 09:00"; }},
                                 });
}

void EntitiesTest::listsCompareInOrder() {
    Lesson a = sampleLesson();
    Lesson b = a;
    // These are the sample's own two groups in reverse, so nothing but their order sets b apart
    // from a.
    b.groups = {"ИС-23", "ИС-21"};
    QVERIFY(a != b);
    // Two AdminStats with equal counters but other texts of the last update differ.
    QVERIFY((AdminStats{1, 2, 3, 4, 5, 6, "a"}) != (AdminStats{1, 2, 3, 4, 5, 6, "b"}));
    // Hash and equality agree, so sets of entities hold each value once.
    QSet<Lesson> set{a, b, sampleLesson()};
    // Three lessons go in: a and the fresh sample are equal and become one entry, while b stays
    // separate because of its group order, which leaves two.
    QCOMPARE(set.size(), 2);
}

// Absent and empty are different values, also for the hash (cache rows carry absent fields).
void EntitiesTest::absentIsNotEmpty() {
    TeacherInfo absent;
    TeacherInfo empty;
    // The email now holds a value, though an empty one; in the other object it holds none. All
    // other fields keep their defaults in both, so this alone must make the difference.
    empty.email = QString();
    QVERIFY(absent != empty);
    // The hash has to take in whether a value is present. Hashing an absent text as if it were an
    // empty one would give the same result twice.
    QVERIFY(qHash(absent) != qHash(empty));
    NewsItem zero;
    NewsItem none;
    // The same rule for numbers: a time of 0 is a given time, so absence must not be treated as 0.
    zero.publishedAt = 0;
    QVERIFY(zero != none);
    QVERIFY(qHash(zero) != qHash(none));
}

// Each row gives the two arguments and the two expected results. The columns are QVariant so that
// a cell can also say that there is no value, which a QString column could not tell apart from an
// empty text.
void EntitiesTest::copyWith_data() {
    QTest::addColumn<QVariant>("displayName"); // invalid: not given
    QTest::addColumn<QVariant>("photoUrl");
    QTest::addColumn<QVariant>("expectedDisplayName");
    QTest::addColumn<QVariant>("expectedPhotoUrl");

    const QVariant none;
    // This must stay the same as the photo address in sampleLesson(), since the rows that give no
    // photo expect that address to survive.
    const QVariant oldPhoto = QStringLiteral("https://example.test/p.jpg");
    QTest::newRow("no photo keeps the photo, name replaced")
        << QVariant("Иванов Иван") << none << QVariant("Иванов Иван") << oldPhoto;
    QTest::newRow("both replaced") << QVariant("Иванов Иван") << QVariant("https://example.test/n.jpg")
                                   << QVariant("Иванов Иван") << QVariant("https://example.test/n.jpg");
    // The display name is always the one given, even when none is given.
    QTest::newRow("no name clears the name") << none << none << none << oldPhoto;
    // QVariant("") is valid although its text is empty, so it arrives as a given photo and
    // replaces the old one. Only a missing photo falls back to the original's.
    QTest::newRow("empty photo is given") << QVariant("И") << QVariant("") << QVariant("И") << QVariant("");
}

void EntitiesTest::copyWith() {
    QFETCH(QVariant, displayName);
    QFETCH(QVariant, photoUrl);
    QFETCH(QVariant, expectedDisplayName);
    QFETCH(QVariant, expectedPhotoUrl);
    // Turns a table cell into an argument: an invalid variant becomes nullopt, a valid one an
    // optional holding its text, even when that text is empty. Testing for an empty string instead
    // would merge the last row with the ones that give no photo.
    auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };

    const Lesson original = sampleLesson();
    const Lesson copy = original.copyWith(opt(displayName), opt(photoUrl));
    // In the row without a name both sides are nullopt, so the sample's "Иванов Иван Иванович"
    // must be gone and not kept.
    QCOMPARE(copy.teacherDisplayName, opt(expectedDisplayName));
    QCOMPARE(copy.teacherPhotoUrl, opt(expectedPhotoUrl));
    // Every other field is copied unchanged, and the original stays as it was.
    Lesson restored = copy;
    // With the two replaceable fields put back, one comparison covers the other twelve. It can be
    // relied on because the first test shows that Lesson's equality takes in every one of them.
    restored.teacherDisplayName = original.teacherDisplayName;
    restored.teacherPhotoUrl = original.teacherPhotoUrl;
    QCOMPARE(restored, original);
    QCOMPARE(original, sampleLesson());
}

void EntitiesTest::weeksOfEqualLessonsAreEqual() {
    // Each call puts the week together from new lists and lessons, so the weeks compared below are
    // equal by content and not because one was copied from the other.
    auto build = [] {
        QList<ScheduleDay> days;
        // The six days share one date and one lesson and differ only in their names, which is
        // enough here since whole weeks are compared.
        for (const char *name : {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб"})
            days.append(ScheduleDay{"02.09.2024", QString::fromUtf8(name), {sampleLesson()}});
        return ScheduleWeek{"02.09.2024", days};
    };
    QCOMPARE(build(), build());
    QCOMPARE(qHash(build()), qHash(build()));
    ScheduleWeek other = build();
    // Only the third day's lesson changes, and only in its display name, from "Иванов Иван
    // Иванович" to "Иванов И.И."; the photo is not given and so stays. The difference has to carry
    // from the lesson through the day up to the week.
    other.days[2].lessons[0] = other.days[2].lessons[0].copyWith(QStringLiteral("Иванов И.И."));
    QVERIFY(other != build());
}

// Items read back from the cache have no creation time and no status.
void EntitiesTest::cachedNewsDiffersFromFetched() {
    // The cover is absent from the start, so both items agree on it and the two resets below are
    // the only differences.
    const NewsItem fetched{"n1", "Заголовок", "Автор", "Текст", "slug", 1700000000, 1690000000, std::nullopt, "published"};
    NewsItem cached = fetched;
    cached.createdAt.reset();
    cached.status.reset();
    // Both items have the id "n1" and the same texts, yet they are not equal: equality never goes
    // by id alone. Code that wants to know whether two items are the same article has to compare
    // their ids.
    QVERIFY(cached != fetched);
}

// Supplies main() with a QCoreApplication, so the test runs without a display. The moc output is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(EntitiesTest)
#include "tst_entities.moc"
