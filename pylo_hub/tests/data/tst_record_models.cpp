/*
 * Reads JSON records into models, writes them back and maps them to domain objects, checking which
 * missing, null or mistyped fields get a default and which are refused. Most checks are tables: a
 * function ending in _data adds the rows, and the function of the same name runs once for each
 * row. Rows pick a model by a short name; base() turns it into a valid record and readWrite() into
 * a function that parses and serialises, so one test body serves several models. The remaining
 * tests deal with one model at a time: download addresses, ids of mixed type, deep equality,
 * nesting depth and the body of a request.
 */
#include <QtTest>

#include "data/models/addon_model.h"
#include "data/models/admin_stats_model.h"
#include "data/models/dev_models.h"
#include "data/models/release_record_model.h"
#include "model_test_support.h"

using namespace pylo::hub;
using namespace model_test;
using namespace Qt::Literals::StringLiterals;

// Has no fields, so the tests share nothing but the constant records below and can run alone or in
// any order.
class TstRecordModels : public QObject {
    Q_OBJECT

private slots:
    void readingRules_data();
    void readingRules();
    void notAnObjectFails_data();
    void notAnObjectFails();
    void toJsonRoundTrip_data();
    void toJsonRoundTrip();
    void releaseDownloadUrl_data();
    void releaseDownloadUrl();
    void addonIds_data();
    void addonIds();
    void addonEqualityIsDeep();
    void hostileNestingIsRefused();
    void devAddonRequest();
    void adminStatsMapper();
};

namespace {

// A release with all its fields present. The reading rules change one field at a time, and the
// address test overwrites the two ids and the file name, so the rest must stay valid.
const QByteArray kRelease = R"({"id": "rel1", "collectionId": "col9", "collectionName": "releases", "version": "3.2.0",
    "build_number": "26w40a", "platform": "Windows", "channel": "stable", "file": "PyloHubSetup.exe",
    "changelog": "- Новое", "min_os_version": "10.0.19041"})";
// Both ids are numbers here. Other tests replace them with text, null or nested values, which the
// model accepts as well.
const QByteArray kAddon = R"({"id": 42, "name": "Таймер", "version": "2.1", "description": "Обратный отсчёт",
    "dev_name": "Dev", "icon_url": "https://cdn.test/i.png", "manifest_json": "{}", "downloads": 17,
    "is_active": true, "status": "approved", "slug": "timer", "dev_user_id": 9})";
const QByteArray kStats = R"({"users": 120, "active_sessions": 40, "push_subs": 7, "schedule_rows": 9000,
    "addons_approved": 3, "news_published": 12, "last_update": "2024-03-01 10:00"})";

// The last line answers for any name not listed above it, which is how "list" gets its record with
// an empty array.
Json base(const QString &model) {
    if (model == u"release")
        return parse(kRelease);
    if (model == u"addon")
        return parse(kAddon);
    if (model == u"stats")
        return parse(kStats);
    return parse(R"({"addons": []})");
}

// Returns the whole path from JSON to model and back as one function, so a test sees defaults and
// conversions in the written result. As in base(), "list" is handled by the last line, and a
// misspelt model name would end up there too.
ReadWrite readWrite(const QString &model) {
    if (model == u"release")
        return [](const Json &j) { return ReleaseRecordModel::fromJson(j).toJson(); };
    if (model == u"addon")
        return [](const Json &j) { return AddonModel::fromJson(j).toJson(); };
    if (model == u"stats")
        return [](const Json &j) { return AdminStatsModel::fromJson(j).toJson(); };
    if (model == u"empty")
        return [](const Json &j) { return DevEmptyResponse::fromJson(j).toJson(); };
    return [](const Json &j) { return DevMyAddonsResponse::fromJson(j).toJson(); };
}

} // namespace

// Each row names a model, a field, the JSON placed there and the JSON expected back, or a failure.
// Only one field differs from a valid record, so a failure can be traced to that field.
void TstRecordModels::readingRules_data() {
    ruleColumns();
    // Nine required texts with three rows each. Missing, null and a number are all refused, since
    // a release has no default for any of them.
    for (const char *key :
         {"id", "collectionId", "collectionName", "version", "build_number", "platform", "channel", "file", "changelog"}) {
        rule("release", key, kMissing, kThrows);
        rule("release", key, "null", kThrows);
        rule("release", key, "1", kThrows);
    }
    // The one optional field of a release: when missing it is written back as null, but a number
    // is still refused. Optional does not mean that the type is ignored.
    rule("release", "min_os_version", kMissing, "null");
    rule("release", "min_os_version", "10", kThrows);

    // The id is kept as whatever JSON it was, so text and even an object come back unchanged.
    rule("addon", "id", kMissing, "null");
    rule("addon", "id", R"("a-1")", R"("a-1")");
    rule("addon", "id", R"({"k": [1, 2]})", R"({"k": [1, 2]})");
    rule("addon", "name", kMissing, kThrows);
    rule("addon", "name", "null", kThrows);
    rule("addon", "name", "7", kThrows);
    // Missing and null both become "1.0", while the number 2 is refused and not turned into text.
    rule("addon", "version", kMissing, R"("1.0")");
    rule("addon", "version", "null", R"("1.0")");
    rule("addon", "version", "2", kThrows);
    for (const char *key : {"description", "dev_name", "icon_url", "manifest_json", "status", "slug"}) {
        rule("addon", key, kMissing, "null");
        rule("addon", key, "{}", kThrows);
    }
    rule("addon", "downloads", kMissing, "0");
    rule("addon", "downloads", "null", "0");
    // Fractions are cut off, not rounded: 3.7 becomes 3. A number inside a text is refused.
    rule("addon", "downloads", "3.7", "3");
    rule("addon", "downloads", "\"3\"", kThrows);
    rule("addon", "is_active", kMissing, "false");
    rule("addon", "is_active", "null", "false");
    rule("addon", "is_active", "\"yes\"", kThrows);
    rule("addon", "dev_user_id", kMissing, "null");
    rule("addon", "dev_user_id", R"("u9")", R"("u9")");

    // The six counters follow the same rules as the downloads of an addon, for example 12.7
    // becomes 12.
    for (const char *key : {"users", "active_sessions", "push_subs", "schedule_rows", "addons_approved", "news_published"}) {
        rule("stats", key, kMissing, "0");
        rule("stats", key, "null", "0");
        rule("stats", key, "12.7", "12");
        rule("stats", key, "\"12\"", kThrows);
    }
    rule("stats", "last_update", kMissing, "null");
    rule("stats", "last_update", "5", kThrows);

    // Missing and null both give an empty list. The refusals below cover a value that is no list,
    // an element that is no object, and an element without the required name.
    rule("list", "addons", kMissing, "[]");
    rule("list", "addons", "null", "[]");
    rule("list", "addons", R"({"name": "a"})", kThrows);
    rule("list", "addons", "[1]", kThrows);
    rule("list", "addons", "[{}]", kThrows);
    // The elements are read by the addon's own rules, so each is written back with all its fields
    // and defaults. Their order is kept.
    rule("list", "addons", R"([{"name": "a"}, {"name": "b", "id": 2}])",
         R"([{"id":null,"name":"a","version":"1.0","description":null,"dev_name":null,"icon_url":null,"manifest_json":null,)"
         R"("downloads":0,"is_active":false,"status":null,"slug":null,"dev_user_id":null},)"
         R"({"id":2,"name":"b","version":"1.0","description":null,"dev_name":null,"icon_url":null,"manifest_json":null,)"
         R"("downloads":0,"is_active":false,"status":null,"slug":null,"dev_user_id":null}])");
}

void TstRecordModels::readingRules() {
    QFETCH(QString, model);
    runRule(base(model), readWrite(model));
}

// Five models with four inputs each, 20 rows. The third input is a JSON text that happens to
// contain braces, which is not the same as an object.
void TstRecordModels::notAnObjectFails_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("input");
    for (const char *model : {"release", "addon", "stats", "list", "empty"})
        for (const char *input : {"[]", "null", "\"{}\"", "0"})
            QTest::addRow("%s:%s", model, input) << QString::fromLatin1(model) << QByteArray(input);
}

// This holds even for the empty response, which takes nothing from its input but still requires an
// object.
void TstRecordModels::notAnObjectFails() {
    QFETCH(QString, model);
    QFETCH(QByteArray, input);
    QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, readWrite(model)(parse(input)));
}

void TstRecordModels::toJsonRoundTrip_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("release") << u"release"_s << kRelease
                             << QByteArray(
                                    R"({"id":"rel1","collectionId":"col9","collectionName":"releases",)"
                                    R"("version":"3.2.0","build_number":"26w40a","platform":"Windows","channel":"stable",)"
                                    R"("file":"PyloHubSetup.exe","changelog":"- Новое","min_os_version":"10.0.19041"})");
    QTest::newRow("addon") << u"addon"_s << kAddon
                           << QByteArray(
                                  R"({"id":42,"name":"Таймер","version":"2.1","description":"Обратный отсчёт",)"
                                  R"("dev_name":"Dev","icon_url":"https://cdn.test/i.png","manifest_json":"{}",)"
                                  R"("downloads":17,"is_active":true,"status":"approved","slug":"timer","dev_user_id":9})");
    // Only the required name is given, and all twelve fields are written. A reader of the output
    // can count on each key being there.
    QTest::newRow("minimal addon") << u"addon"_s << QByteArray(R"({"name": "x"})")
                                   << QByteArray(
                                          R"({"id":null,"name":"x","version":"1.0","description":null,"dev_name":null,)"
                                          R"("icon_url":null,"manifest_json":null,"downloads":0,"is_active":false,)"
                                          R"("status":null,"slug":null,"dev_user_id":null})");
    // Combines a fraction that is cut off, an explicit null and counters that are missing.
    QTest::newRow("stats") << u"stats"_s << QByteArray(R"({"last_update": null, "users": 12.7})")
                           << QByteArray(R"({"users":12,"active_sessions":0,"push_subs":0,"schedule_rows":0,)"
                                         R"("addons_approved":0,"news_published":0,"last_update":null})");
    // Fields the model does not know are dropped, so nothing of the input is left.
    QTest::newRow("empty response") << u"empty"_s << QByteArray(R"({"ok": true, "id": 5})") << QByteArray("{}");
}

void TstRecordModels::toJsonRoundTrip() {
    QFETCH(QString, model);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    const Json out = readWrite(model)(parse(input));
    // Compares the serialised text, so the order of the keys is checked along with the values.
    QCOMPARE(dump(out), QString::fromUtf8(written));
    // Feeding the output back in must not change it any more: the defaults and conversions of the
    // first pass are themselves valid input.
    QCOMPARE(dump(readWrite(model)(out)), QString::fromUtf8(written));
}

// Each row gives the two ids and the file name of a release together with the address expected
// from them. An empty expectation means that no address may be built.
void TstRecordModels::releaseDownloadUrl_data() {
    QTest::addColumn<QString>("collectionId");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    const QString files = u"https://site.test/api/files/"_s;
    QTest::newRow("plain") << u"col9"_s << u"rel1"_s << u"PyloHubSetup.exe"_s << files + u"col9/rel1/PyloHubSetup.exe"_s;
    // Encoding "?" and "=" keeps them part of the name; left as they are, they would begin a
    // query.
    QTest::newRow("query in the name") << u"col9"_s << u"rel1"_s << u"setup.exe?download=evil"_s
                                       << files + u"col9/rel1/setup.exe%3Fdownload%3Devil"_s;
    QTest::newRow("fragment in the name") << u"col9"_s << u"rel1"_s << u"setup.exe#x"_s
                                          << files + u"col9/rel1/setup.exe%23x"_s;
    // The slashes become %2F, so the whole name stays one path segment and cannot lead out of the
    // record's folder.
    QTest::newRow("path in the name") << u"col9"_s << u"rel1"_s << u"../../../evil/setup.exe"_s
                                      << files + u"col9/rel1/..%2F..%2F..%2Fevil%2Fsetup.exe"_s;
    QTest::newRow("backslash and blank") << u"col9"_s << u"rel1"_s << u"a\\b c.exe"_s
                                         << files + u"col9/rel1/a%5Cb%20c.exe"_s;
    QTest::newRow("absolute name") << u"col9"_s << u"rel1"_s << u"https://evil.test/x.exe"_s
                                   << files + u"col9/rel1/https%3A%2F%2Fevil.test%2Fx.exe"_s;
    // The ids are encoded like the file name, since they come from the same record.
    QTest::newRow("hostile ids") << u"../c"_s << u"r?1"_s << u"s.exe"_s << files + u"..%2Fc/r%3F1/s.exe"_s;
    // No encoding of a bare dot segment survives URL parsing: no address at all.
    QTest::newRow("dot-dot file") << u"col9"_s << u"rel1"_s << u".."_s << QString();
    QTest::newRow("dot collection") << u"."_s << u"rel1"_s << u"s.exe"_s << QString();
    // An empty part would leave out a segment of the path, so it is answered like the dot
    // segments.
    QTest::newRow("empty record id") << u"col9"_s << u""_s << u"s.exe"_s << QString();
}

void TstRecordModels::releaseDownloadUrl() {
    QFETCH(QString, collectionId);
    QFETCH(QString, id);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    Json input = parse(kRelease);
    input["collectionId"] = collectionId.toStdString();
    input["id"] = id.toStdString();
    input["file"] = file.toStdString();
    const ReleaseRecordModel model = ReleaseRecordModel::fromJson(input);
    const AppRelease release = ReleaseRecordModelMapper::toDomain(model, addresses());
    QCOMPARE(release.downloadUrl, expected);
    if (!expected.isEmpty()) {
        // Parses the finished address again, because what counts is how a URL parser understands
        // it and not only how the text looks.
        const QUrl url(release.downloadUrl);
        QCOMPARE(url.host(), u"site.test"_s);
        QVERIFY(!url.hasQuery() && !url.hasFragment());
        // The path "/api/files/col9/rel1/s.exe" splits into six parts, counting the empty one
        // before the first slash. A slash that was not encoded would give more.
        QCOMPARE(url.path(QUrl::FullyEncoded).split(u'/').size(), 6);
        // Skips that empty first part and checks each remaining segment in decoded form, where a
        // hidden dot segment would show.
        for (const QString &segment : url.path(QUrl::FullyEncoded).split(u'/').mid(1)) {
            const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
            QVERIFY(decoded != u"." && decoded != u"..");
        }
        // The last segment decodes back to exactly the stored name.
        QCOMPARE(QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).section(u'/', -1).toUtf8()), file);
    }
    // Built for each row, also for those without an address: a name that cannot be encoded empties
    // the address but does not stop the rest of the release from being mapped.
    const AppRelease expectedRelease{id,          u"3.2.0"_s, u"26w40a"_s,  u"Windows"_s,
                                     u"stable"_s, expected,   u"- Новое"_s, u"10.0.19041"_s};
    QVERIFY(release == expectedRelease);
}

// An empty byte array stands for a field that is left out altogether, which is a different case
// from the JSON null in the third row.
void TstRecordModels::addonIds_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("devUserId");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<QString>("expectedDev"); // "<none>" for absent
    QTest::newRow("numbers") << QByteArray("42") << QByteArray("9") << u"42"_s << u"9"_s;
    QTest::newRow("texts") << QByteArray(R"("a-42")") << QByteArray(R"("u9")") << u"a-42"_s << u"u9"_s;
    QTest::newRow("dev null") << QByteArray("42") << QByteArray("null") << u"42"_s << u"<none>"_s;
    QTest::newRow("missing") << QByteArray() << QByteArray() << u""_s << u"<none>"_s;
    // This number is 2^53 + 1, which a double cannot represent; passing through one would turn it
    // into 9007199254740992. The id must therefore be converted as an integer.
    QTest::newRow("big number") << QByteArray("9007199254740993") << QByteArray("-1") << u"9007199254740993"_s << u"-1"_s;
}

void TstRecordModels::addonIds() {
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, devUserId);
    QFETCH(QString, expectedId);
    QFETCH(QString, expectedDev);
    Json input = parse(R"({"name": "Таймер"})");
    // Empty input is skipped, which leaves the key absent from the record.
    if (!id.isEmpty())
        input["id"] = parse(id);
    if (!devUserId.isEmpty())
        input["dev_user_id"] = parse(devUserId);
    const Addon addon = AddonModelMapper::toDomain(AddonModel::fromJson(input));
    // The two ids differ when missing: the addon's own id becomes an empty text, the developer's
    // id stays absent.
    QCOMPARE(addon.id, expectedId);
    QCOMPARE(addon.devUserId.value_or(u"<none>"_s), expectedDev);
    // Defaults of the other fields.
    QCOMPARE(addon.version, u"1.0"_s);
    QCOMPARE(addon.downloads, 0);
    QCOMPARE(addon.isActive, false);

    // Does not depend on the row. It maps a record with all fields set and compares the whole
    // result, to catch values that end up in the wrong field.
    const Addon full = AddonModelMapper::toDomain(AddonModel::fromJson(parse(kAddon)));
    const Addon expectedFull{u"42"_s, u"Таймер"_s, u"2.1"_s, u"Обратный отсчёт"_s, u"Dev"_s,   u"https://cdn.test/i.png"_s,
                             u"{}"_s, 17,          true,     u"approved"_s,        u"timer"_s, u"9"_s};
    QVERIFY(full == expectedFull);
}

void TstRecordModels::addonEqualityIsDeep() {
    const AddonModel a = AddonModel::fromJson(parse(R"({"name": "x", "id": {"a": 1, "b": [1, 2]}, "dev_user_id": 42})"));
    // The keys stand in another order and the number is written as 42.0. Neither changes the
    // meaning, so the models must be equal, and equal models must also have equal hashes to work
    // as keys in a hash container.
    const AddonModel reordered =
        AddonModel::fromJson(parse(R"({"name": "x", "id": {"b": [1, 2], "a": 1}, "dev_user_id": 42.0})"));
    QVERIFY(a == reordered);
    QCOMPARE(qHash(a), qHash(reordered));
    // Unlike the keys of an object, the elements of a list have an order that counts.
    const AddonModel listOrder =
        AddonModel::fromJson(parse(R"({"name": "x", "id": {"a": 1, "b": [2, 1]}, "dev_user_id": 42})"));
    QVERIFY(a != listOrder);
    // The text "42" and the number 42 would look alike in the mapped addon, but the models keep
    // them apart.
    const AddonModel textId =
        AddonModel::fromJson(parse(R"({"name": "x", "id": {"a": 1, "b": [1, 2]}, "dev_user_id": "42"})"));
    QVERIFY(a != textId);
    QVERIFY(AddonModel::fromJson(parse(R"({"name": "x", "id": 1})")) !=
            AddonModel::fromJson(parse(R"({"name": "x", "id": 1.5})")));

    const DevMyAddonsResponse list = DevMyAddonsResponse::fromJson(parse(R"({"addons": [{"name": "x", "id": 1}]})"));
    QCOMPARE(list.addons().size(), 1);
    // The list compares its elements by the addon's own equality, so 1 and 1.0 match here as well.
    QVERIFY(list == DevMyAddonsResponse::fromJson(parse(R"({"addons": [{"id": 1.0, "name": "x"}]})")));
    QVERIFY(list != DevMyAddonsResponse::fromJson(parse(R"({"addons": []})")));
    // The response holds nothing of what it was read from, so any two of them are equal.
    QVERIFY(DevEmptyResponse::fromJson(parse(R"({"a": 1})")) == DevEmptyResponse::fromJson(parse("{}")));
    QCOMPARE(list.toString(), u"DevMyAddonsResponse(addons: [AddonModel(id: 1, name: x, version: 1.0, description: null, "
                              u"devName: null, iconUrl: null, manifestJson: null, downloads: 0, isActive: false, "
                              u"status: null, slug: null, devUserId: null)])"_s);
}

void TstRecordModels::hostileNestingIsRefused() {
    // An id nested a hundred thousand levels deep must not overflow the stack of a copy or dump.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Both fields that accept arbitrary JSON are tried in turn, as these are the ones through
    // which a deep value could enter the model.
    Json input = parse(R"({"name": "x"})");
    input["id"] = Json::parse(deep);
    QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, AddonModel::fromJson(input));
    // Puts a harmless id back, so that the second refusal can only come from the developer's id.
    input["id"] = 1;
    input["dev_user_id"] = Json::parse(deep);
    QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, AddonModel::fromJson(input));
    // Shallow structures are still taken unchanged.
    input["dev_user_id"] = Json::parse("[[[1]]]");
    // The limit concerns depth and not nesting as such: three levels pass and are kept exactly.
    QCOMPARE(dump(AddonModel::fromJson(input).devUserId), u"[[[1]]]"_s);
}

void TstRecordModels::devAddonRequest() {
    const DevAddonRequest edit{7, u"Таймер"_s, u"timer"_s, u"2.0"_s, u"Описание"_s, u"https://addons.test/t"_s};
    // Compares the exact text, including the order of the keys. The permissions are not among the
    // values given above; toJson() adds them itself.
    QCOMPARE(dump(edit.toJson()),
             u"{\"id\":7,\"name\":\"Таймер\",\"slug\":\"timer\",\"version\":\"2.0\",\"description\":"
             u"\"Описание\",\"external_url\":\"https://addons.test/t\",\"permissions\":[\"schedule\",\"storage\"]}"_s);
    const DevAddonRequest created{std::nullopt, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    // For a new addon the id is written as null and not left out; at() would throw if the key were
    // missing.
    QVERIFY(created.toJson().at("id").is_null());
    QVERIFY(created != edit);
    QVERIFY(created == (DevAddonRequest{std::nullopt, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
}

void TstRecordModels::adminStatsMapper() {
    const AdminStatsModel model = AdminStatsModel::fromJson(parse(kStats));
    // The counters are plain numbers given by position, and their values all differ, so two
    // swapped fields would make the comparison fail.
    const AdminStats expected{120, 40, 7, 9000, 3, 12, u"2024-03-01 10:00"_s};
    QVERIFY(AdminStatsModelMapper::toDomain(model) == expected);
    AdminStatsModel other = model;
    // Changes only the last field, to check that equality of both the model and the domain object
    // takes it into account.
    other.lastUpdate = u"2024-03-02"_s;
    QVERIFY(other != model);
    QVERIFY(AdminStatsModelMapper::toDomain(other) != expected);
}

QTEST_GUILESS_MAIN(TstRecordModels)
#include "tst_record_models.moc"
