/*
 * Checks how faculty, group and teacher JSON is read, written back and turned into domain objects.
 * The table-driven tests pick a model by its text name: base() supplies a valid sample and
 * readWrite() a function that parses an object and serialises it again, so one test body serves
 * all three. The mapper tests go a step further, to the name fallbacks of a teacher card and the
 * replacement of localhost addresses in its photo link. No server or file is involved; the input
 * is JSON text written here.
 */
#include <QtTest>

#include "data/models/faculty_group_models.h"
#include "data/models/teacher_info_model.h"
#include "model_test_support.h"
#include "platform/app_config.h"

using namespace pylo::hub;
using namespace model_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// These samples are complete and valid, so a test that alters one key knows that a failure comes
// from that key. The mapper tests also compare against their exact values.
const QByteArray kFaculty = R"({"id": 2, "name": "Факультет информатики"})";
const QByteArray kGroup = R"({"id": 31, "name": "ИС-21"})";
const QByteArray kTeacher = R"({"name": "Петров П.П.", "full_name": "Петров Пётр Петрович", "department": "Кафедра ИТ",
    "email": "petrov@pylo.test", "phone": "+7 900 000-00-00", "description": "Доцент",
    "photo_url": "https://cdn.test/p.jpg", "lessons_count": 40, "groups_count": 6})";

// Any name other than faculty or group gets the teacher sample, as in readWrite. A misspelt model
// name in a data row would therefore test the teacher without notice.
Json base(const QString &model) {
    if (model == u"faculty")
        return parse(kFaculty);
    if (model == u"group")
        return parse(kGroup);
    return parse(kTeacher);
}

// Joining both directions lets a rule state its expectation as JSON text. What fromJson rejects
// comes out of the returned function as an exception.
ReadWrite readWrite(const QString &model) {
    if (model == u"faculty")
        return [](const Json &j) { return FacultyModel::fromJson(j).toJson(); };
    if (model == u"group")
        return [](const Json &j) { return GroupModel::fromJson(j).toJson(); };
    return [](const Json &j) { return TeacherInfoModel::fromJson(j).toJson(); };
}

} // namespace

class TstCatalogueModels : public QObject {
    Q_OBJECT

private slots:
    void readingRules_data();
    void readingRules();
    void notAnObjectFails_data();
    void notAnObjectFails();
    void toJsonRoundTrip_data();
    void toJsonRoundTrip();
    void facultyAndGroupMappers();
    void teacherNames_data();
    void teacherNames();
    void teacherPhoto_data();
    void teacherPhoto();
    void addressesFromConfig();
};

void TstCatalogueModels::readingRules_data() {
    ruleColumns();
    for (const char *model : {"faculty", "group"}) {
        // Fractions are cut off, not rounded: 2.9 becomes 2. Digits inside a string are still a
        // string and are refused.
        rule(model, "id", "2.9", "2");
        rule(model, "id", "\"2\"", kThrows);
        rule(model, "id", kMissing, kThrows);
        rule(model, "id", "null", kThrows);
        rule(model, "name", kMissing, kThrows);
        rule(model, "name", "null", kThrows);
        rule(model, "name", "12", kThrows);
    }
    // Every teacher key may be missing or null; a present value must have its type.
    for (const char *key : {"name", "full_name", "department", "email", "phone", "description", "photo_url"}) {
        rule("teacher", key, kMissing, "null");
        rule("teacher", key, "null", "null");
        rule("teacher", key, "1", kThrows);
    }
    for (const char *key : {"lessons_count", "groups_count"}) {
        rule("teacher", key, kMissing, "null");
        // Counts follow the same cutting as ids, 3.9 to 3, but here a missing key is allowed and
        // is written back as null.
        rule("teacher", key, "3.9", "3");
        rule("teacher", key, "\"3\"", kThrows);
        rule("teacher", key, "false", kThrows);
    }
}

void TstCatalogueModels::readingRules() {
    QFETCH(QString, model);
    runRule(base(model), readWrite(model));
}

void TstCatalogueModels::notAnObjectFails_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("input");
    // Three models times four inputs make 12 rows. An array is not unwrapped even if it holds a
    // single object, and null fails as a whole document although a teacher accepts it for each
    // single key.
    for (const char *model : {"faculty", "group", "teacher"})
        for (const char *input : {"[{}]", "null", "\"x\"", "1.5"})
            QTest::addRow("%s:%s", model, input) << QString::fromLatin1(model) << QByteArray(input);
}

void TstCatalogueModels::notAnObjectFails() {
    QFETCH(QString, model);
    QFETCH(QByteArray, input);
    // All the inputs are valid JSON, so parse gets through them and the exception has to come from
    // the model's own check that it was given an object.
    QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, readWrite(model)(parse(input)));
}

void TstCatalogueModels::toJsonRoundTrip_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");
    // Shows three things at once: an unknown key is dropped, 2.5 is cut to 2, and the keys come
    // out in the model's order, id before name, whatever the input's order was.
    QTest::newRow("faculty") << u"faculty"_s << QByteArray(R"({"name": "Ф", "id": 2.5, "extra": 1})")
                             << QByteArray(R"({"id":2,"name":"Ф"})");
    QTest::newRow("group") << u"group"_s << kGroup << QByteArray(R"({"id":31,"name":"ИС-21"})");
    // Absent values are written as explicit nulls, so the output has all nine keys even for an
    // empty object.
    QTest::newRow("empty teacher") << u"teacher"_s << QByteArray("{}")
                                   << QByteArray(R"({"name":null,"full_name":null,"department":null,"email":null,)"
                                                 R"("phone":null,"description":null,"photo_url":null,"lessons_count":null,)"
                                                 R"("groups_count":null})");
    QTest::newRow("full teacher")
        << u"teacher"_s << kTeacher
        << QByteArray(R"({"name":"Петров П.П.","full_name":"Петров Пётр Петрович",)"
                      R"("department":"Кафедра ИТ","email":"petrov@pylo.test","phone":"+7 900 000-00-00",)"
                      R"("description":"Доцент","photo_url":"https://cdn.test/p.jpg",)"
                      R"("lessons_count":40,"groups_count":6})");
}

void TstCatalogueModels::toJsonRoundTrip() {
    QFETCH(QString, model);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    const Json out = readWrite(model)(parse(input));
    QCOMPARE(dump(out), QString::fromUtf8(written));
    // Reading the output again must change nothing. For the empty teacher this also shows that the
    // nulls just written are accepted as input.
    QCOMPARE(dump(readWrite(model)(out)), QString::fromUtf8(written));
}

void TstCatalogueModels::facultyAndGroupMappers() {
    QVERIFY(FacultyModelMapper::toDomain(FacultyModel::fromJson(parse(kFaculty))) ==
            (Faculty{2, u"Факультет информатики"_s}));
    QVERIFY(GroupModelMapper::toDomain(GroupModel::fromJson(parse(kGroup))) == (Group{31, u"ИС-21"_s}));
    QCOMPARE(GroupModel::fromJson(parse(kGroup)).toString(), u"GroupModel(id: 31, name: ИС-21)"_s);
}

// A missing or null full name falls back to the short name. The lookup name has no such fallback:
// it is the short name or nothing.
void TstCatalogueModels::teacherNames_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("name"); // "<none>" for absent
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("lookupName");
    QTest::newRow("both") << QByteArray(R"({"name": "Петров П.П.", "full_name": "Петров Пётр"})") << u"Петров П.П."_s
                          << u"Петров Пётр"_s << u"Петров П.П."_s;
    QTest::newRow("no full name") << QByteArray(R"({"name": "Петров П.П."})") << u"Петров П.П."_s << u"Петров П.П."_s
                                  << u"Петров П.П."_s;
    QTest::newRow("null full name") << QByteArray(R"({"name": "Петров П.П.", "full_name": null})") << u"Петров П.П."_s
                                    << u"Петров П.П."_s << u"Петров П.П."_s;
    QTest::newRow("no name") << QByteArray("{}") << u"<none>"_s << u"<none>"_s << u"<none>"_s;
    // The fallback works in one direction only. A full name alone does not fill the short name,
    // and the lookup name stays absent too.
    QTest::newRow("only full name") << QByteArray(R"({"full_name": "Петров Пётр"})") << u"<none>"_s << u"Петров Пётр"_s
                                    << u"<none>"_s;
}

void TstCatalogueModels::teacherNames() {
    QFETCH(QByteArray, input);
    QFETCH(QString, name);
    QFETCH(QString, fullName);
    QFETCH(QString, lookupName);
    const TeacherInfo card = TeacherInfoModelMapper::toDomain(TeacherInfoModel::fromJson(parse(input)), addresses());
    // Stands in for nullopt in the comparisons, so an absent name cannot be mistaken for one that
    // is present but empty.
    const QString none = u"<none>"_s;
    QCOMPARE(card.name.value_or(none), name);
    QCOMPARE(card.fullName.value_or(none), fullName);
    QCOMPARE(card.lookupName.value_or(none), lookupName);
}

void TstCatalogueModels::teacherPhoto_data() {
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("expected");
    // What gets replaced is http or https, then localhost, a colon and at least one digit. The API
    // base takes the place of that part, and the path and query behind it stay as they are. The
    // unchanged rows each break one piece of this pattern.
    QTest::newRow("local port 8000") << u"http://localhost:8000/media/p.jpg"_s << u"https://api.test/media/p.jpg"_s;
    QTest::newRow("local https") << u"https://localhost:443/media/p.jpg?s=1"_s << u"https://api.test/media/p.jpg?s=1"_s;
    QTest::newRow("no port unchanged") << u"http://localhost/media/p.jpg"_s << u"http://localhost/media/p.jpg"_s;
    QTest::newRow("colon without digits") << u"http://localhost:/p.jpg"_s << u"http://localhost:/p.jpg"_s;
    QTest::newRow("other host unchanged") << u"https://cdn.test:8000/p.jpg"_s << u"https://cdn.test:8000/p.jpg"_s;
    QTest::newRow("loopback address unchanged") << u"http://127.0.0.1:8000/p.jpg"_s << u"http://127.0.0.1:8000/p.jpg"_s;
    QTest::newRow("case-sensitive") << u"http://LOCALHOST:8000/p.jpg"_s << u"http://LOCALHOST:8000/p.jpg"_s;
    QTest::newRow("other scheme unchanged") << u"ftp://localhost:21/p.jpg"_s << u"ftp://localhost:21/p.jpg"_s;
    // The match may sit anywhere; only the first one is replaced.
    QTest::newRow("inside a proxy address")
        << u"https://img.test/?u=http://localhost:8000/p.jpg"_s << u"https://img.test/?u=https://api.test/p.jpg"_s;
    QTest::newRow("first match only") << u"http://localhost:1/a?b=http://localhost:2/c"_s
                                      << u"https://api.test/a?b=http://localhost:2/c"_s;
    // An address without a port does not count as a match, so the search goes on and the later one
    // is replaced.
    QTest::newRow("first without port, second with")
        << u"http://localhost/a?b=https://localhost:9/c"_s << u"http://localhost/a?b=https://api.test/c"_s;
    // The port takes in every digit that follows, here 80801, with no limit on its value and no
    // need for a slash after it. What is left, p.jpg, is joined straight to the base.
    QTest::newRow("all digits of the port") << u"http://localhost:80801p.jpg"_s << u"https://api.testp.jpg"_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void TstCatalogueModels::teacherPhoto() {
    QFETCH(QString, photo);
    QFETCH(QString, expected);
    Json input = parse(kTeacher);
    // Only the photo differs from the full sample, so the checks on department and counts can use
    // the sample's values.
    input["photo_url"] = photo.toStdString();
    const TeacherInfo card = TeacherInfoModelMapper::toDomain(TeacherInfoModel::fromJson(input), addresses());
    QCOMPARE(card.photoUrl, std::optional<QString>(expected));
    // The rest of the card is carried over as read.
    QCOMPARE(card.department, std::optional<QString>(u"Кафедра ИТ"_s));
    QCOMPARE(card.lessonsCount, std::optional<qint64>(40));
    QCOMPARE(card.groupsCount, std::optional<qint64>(6));
}

void TstCatalogueModels::addressesFromConfig() {
    pylo::core::AppConfig config;
    config.apiBaseUrl = QUrl(u"https://127.0.0.1:8443/"_s);
    config.siteBaseUrl = QUrl(u"https://site.test"_s);
    // Two slashes at the end, to show that all of them are removed and not just one.
    config.webBaseUrl = QUrl(u"https://web.test//"_s);
    const ServerAddresses a = ServerAddresses::fromConfig(config);
    // Paths are appended directly, so no base keeps a trailing slash.
    QCOMPARE(a.apiBase, u"https://127.0.0.1:8443"_s);
    QCOMPARE(a.siteBase, u"https://site.test"_s);
    QCOMPARE(a.webBase, u"https://web.test"_s);
    // Uses the addresses built from the configuration instead of the fixed test ones. The
    // configured port 8443 belongs to the base and replaces the 8000 of the link.
    const TeacherInfo card = TeacherInfoModelMapper::toDomain(
        TeacherInfoModel::fromJson(parse(R"({"photo_url": "http://localhost:8000/media/p.jpg"})")), a);
    QCOMPARE(card.photoUrl, std::optional<QString>(u"https://127.0.0.1:8443/media/p.jpg"_s));
}

QTEST_GUILESS_MAIN(TstCatalogueModels)
#include "tst_catalogue_models.moc"
