/*
 * Checks how four account records are read from JSON, written back, turned into domain objects and
 * printed as text. Most tests are tables whose rows name a model, and two helpers turn that name
 * into a valid starting record and a function that reads and writes once. A row then compares the
 * JSON that comes out with an expected text, or expects a JsonTypeError where kThrows stands. The
 * avatar has a table of its own because several keys can supply it and the site's address may be
 * put before it.
 */
#include <QtTest>

#include "data/models/auth_response_model.h"
#include "data/models/session_model.h"
#include "data/models/storage_get_response_model.h"
#include "data/models/user_profile_model.h"
#include "model_test_support.h"

using namespace pylo::hub;
using namespace model_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every text here is different, so two fields swapped in reading or mapping would show. The avatar
// is already a full address and passes through unchanged.
const QByteArray kUser = R"({"id": 7, "lastname": "Иванов", "name": "Иван Иванов", "firstname": "Иван",
    "username": "ivanov", "isAdmin": false, "isDeveloper": true, "isBanned": false,
    "avatar": "https://cdn.test/a.png"})";
// The browser is null on purpose: a valid session may lack it, and the mapper test expects an
// empty optional there.
const QByteArray kSession = R"({"id": 3, "device_name": "Рабочий ПК", "device_type": "desktop", "browser": null,
    "os": "Windows 11", "ip": "10.0.0.1", "last_used_at": 1700000000, "created_at": 1690000000})";
const QByteArray kStorage = R"({"key": "work_mode", "value": "student"})";
// The two tokens are texts found nowhere else in the record, so the text form can be searched for
// them. The nested user has only its required keys, so its other fields come out as absent or
// default.
const QByteArray kAuth = R"({"success": true, "access_token": "acc-secret", "refresh_token": "ref-secret",
    "user": {"id": 7, "name": "Иван", "isAdmin": true, "isDeveloper": false}})";

// The last return serves "auth" and any name not listed above it. A new model therefore needs a
// branch both here and in readWrite(), or its rows would run against the sign-in answer.
Json base(const QString &model) {
    if (model == u"user")
        return parse(kUser);
    if (model == u"session")
        return parse(kSession);
    if (model == u"storage")
        return parse(kStorage);
    return parse(kAuth);
}

// The result is a single function from JSON to JSON, so one runner can serve all the models. The
// user, and the answer that contains one, also need addresses() to complete an avatar path; the
// other two read the JSON alone.
ReadWrite readWrite(const QString &model) {
    if (model == u"user")
        return [](const Json &j) { return UserProfileModel::fromJson(j, addresses()).toJson(); };
    if (model == u"session")
        return [](const Json &j) { return SessionModel::fromJson(j).toJson(); };
    if (model == u"storage")
        return [](const Json &j) { return StorageGetResponseModel::fromJson(j).toJson(); };
    return [](const Json &j) { return AuthResponseModel::fromJson(j, addresses()).toJson(); };
}

} // namespace

class TstAccountModels : public QObject {
    Q_OBJECT

private slots:
    void readingRules_data();
    void readingRules();
    void notAnObjectFails_data();
    void notAnObjectFails();
    void avatar_data();
    void avatar();
    void toJsonWritesEveryKeyInOrder_data();
    void toJsonWritesEveryKeyInOrder();
    void mappers();
    void textFormHidesTokens();
};

// Each rule names a model, one key, the value given to it and the value expected back. QtTest
// needs its columns before the first row, so ruleColumns() comes first.
void TstAccountModels::readingRules_data() {
    ruleColumns();
    // A real number is truncated toward zero; a text of digits is not a number.
    rule("user", "id", "12.9", "12");
    // Truncation toward zero gives -3 for -3.7; rounding down would have given -4.
    rule("user", "id", "-3.7", "-3");
    rule("user", "id", "\"12\"", kThrows);
    rule("user", "id", "null", kThrows);
    rule("user", "id", kMissing, kThrows);
    rule("user", "id", "true", kThrows);
    // The value is a valid JSON number but far beyond what a 64-bit integer holds, so it is
    // refused and not wrapped or clipped.
    rule("user", "id", "1e30", kThrows);
    // For an optional text, a missing key and a null mean the same and are written back as null. A
    // value of the wrong type still fails and is not treated as absent.
    rule("user", "lastname", kMissing, "null");
    rule("user", "lastname", "null", "null");
    rule("user", "lastname", "5", kThrows);
    rule("user", "name", kMissing, kThrows);
    rule("user", "name", "null", kThrows);
    rule("user", "name", "[]", kThrows);
    // A required text may be empty; only a missing key, a null or another type fails.
    rule("user", "name", "\"\"", "\"\"");
    rule("user", "firstname", "{}", kThrows);
    // The username is neither required nor written as null: when absent it becomes an empty text.
    rule("user", "username", kMissing, "\"\"");
    rule("user", "username", "null", "\"\"");
    rule("user", "username", "42", kThrows);
    // The two role flags have no default, so a record without them fails and is not quietly read
    // as having no rights. Numbers and texts are not converted to true or false.
    rule("user", "isAdmin", kMissing, kThrows);
    rule("user", "isAdmin", "null", kThrows);
    rule("user", "isAdmin", "1", kThrows);
    rule("user", "isAdmin", "\"true\"", kThrows);
    rule("user", "isDeveloper", kMissing, kThrows);
    // Unlike the role flags, this one falls back to false when missing or null. A 0 is still
    // refused.
    rule("user", "isBanned", kMissing, "false");
    rule("user", "isBanned", "null", "false");
    rule("user", "isBanned", "true", "true");
    rule("user", "isBanned", "0", kThrows);

    rule("session", "id", "4.99", "4");
    rule("session", "id", "\"3\"", kThrows);
    rule("session", "device_name", kMissing, kThrows);
    rule("session", "device_type", "null", kThrows);
    rule("session", "device_type", "1", kThrows);
    rule("session", "browser", "\"Firefox\"", "\"Firefox\"");
    rule("session", "browser", "false", kThrows);
    rule("session", "os", kMissing, "null");
    rule("session", "ip", "[]", kThrows);
    // A number in exponent form is read by its value, so 1.7e9 comes back as the whole number
    // 1700000000.
    rule("session", "last_used_at", "1.7e9", "1700000000");
    rule("session", "last_used_at", "\"1700000000\"", kThrows);
    rule("session", "created_at", "null", "null");
    rule("session", "created_at", kMissing, "null");

    rule("storage", "key", kMissing, kThrows);
    rule("storage", "key", "7", kThrows);
    // A stored value that is null or missing reads as an empty text, so the two cases can no
    // longer be told apart after reading.
    rule("storage", "value", "null", "\"\"");
    rule("storage", "value", kMissing, "\"\"");
    rule("storage", "value", "true", kThrows);

    rule("auth", "success", kMissing, kThrows);
    rule("auth", "success", "\"true\"", kThrows);
    // An answer that reports failure is still a well-formed record; false is carried as data and
    // raises nothing.
    rule("auth", "success", "false", "false");
    rule("auth", "access_token", kMissing, "null");
    rule("auth", "access_token", "123", kThrows);
    rule("auth", "refresh_token", "null", "null");
    // An answer without a user is read; whether it is usable is the repository's decision.
    rule("auth", "user", kMissing, "null");
    rule("auth", "user", "null", "null");
    rule("auth", "user", "\"Иван\"", kThrows);
    rule("auth", "user", "[]", kThrows);
    // The nested user follows its own rules: nothing is partly read.
    rule("auth", "user", "{}", kThrows);
    // The nested user gets its defaults as a separate one would, and its "/a.png" is completed
    // with the web site's address, so the addresses reach the inner record.
    rule("auth", "user", R"({"id": 1, "name": "A", "isAdmin": false, "isDeveloper": false, "avatar": "/a.png"})",
         R"({"id": 1, "lastname": null, "name": "A", "firstname": null, "username": "", "isAdmin": false,
             "isDeveloper": false, "isBanned": false, "avatar": "https://web.test:8443/a.png"})");
}

// Only the model's name is fetched here, since it picks both the starting record and the function
// that the rule is run on.
void TstAccountModels::readingRules() {
    QFETCH(QString, model);
    runRule(base(model), readWrite(model));
}

void TstAccountModels::notAnObjectFails_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("input");
    // Four models times four inputs make sixteen rows, with tags such as "user:[]". All the inputs
    // are valid JSON, so the failure has to come from the model and not from the parser.
    for (const char *model : {"user", "session", "storage", "auth"})
        for (const char *input : {"[]", "null", "\"x\"", "3"})
            QTest::addRow("%s:%s", model, input) << QString::fromLatin1(model) << QByteArray(input);
}

void TstAccountModels::notAnObjectFails() {
    QFETCH(QString, model);
    QFETCH(QByteArray, input);
    QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, readWrite(model)(parse(input)));
}

// Each fragment ends with a comma, because avatar() puts it in front of the required keys. The
// fragment without any keys stays empty, and the joined text is still valid JSON.
void TstAccountModels::avatar_data() {
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QByteArray>("expected"); // JSON: the avatar written back

    QTest::newRow("none") << QByteArray("") << QByteArray("null");
    QTest::newRow("all null") << QByteArray(R"("avatar": null, "avatar_path": null, "avatar_url": null,
        "avatarUrl": null, "photo_url": null, "photoUrl": null,)")
                              << QByteArray("null");
    QTest::newRow("absolute kept") << QByteArray(R"("avatar": "https://cdn.test/a.png",)")
                                   << QByteArray(R"("https://cdn.test/a.png")");
    QTest::newRow("leading slash gets the web site")
        << QByteArray(R"("avatar": "/media/a.png",)") << QByteArray(R"("https://web.test:8443/media/a.png")");
    QTest::newRow("relative name kept") << QByteArray(R"("avatar": "media/a.png",)") << QByteArray(R"("media/a.png")");
    QTest::newRow("null falls through to photoUrl")
        << QByteArray(R"("avatar": null, "photoUrl": "/u/1.jpg",)") << QByteArray(R"("https://web.test:8443/u/1.jpg")");
    // Only missing or null falls through: an empty text is the answer.
    QTest::newRow("empty stops the search") << QByteArray(R"("avatar": "", "photoUrl": "/u/1.jpg",)") << QByteArray(R"("")");
    // In the order rows the key that should win is written second, so a reader that took the first
    // key in the text would fail them.
    QTest::newRow("order: avatar_path before avatar_url")
        << QByteArray(R"("avatar_url": "b.png", "avatar_path": "a.png",)") << QByteArray(R"("a.png")");
    QTest::newRow("order: avatarUrl before photo_url")
        << QByteArray(R"("photo_url": "p.png", "avatarUrl": "u.png",)") << QByteArray(R"("u.png")");
    QTest::newRow("order: photo_url before photoUrl")
        << QByteArray(R"("photoUrl": "q.png", "photo_url": "p.png",)") << QByteArray(R"("p.png")");
    QTest::newRow("a number fails") << QByteArray(R"("avatar": 5,)") << kThrows;
    QTest::newRow("a later object fails") << QByteArray(R"("avatar": null, "avatar_url": {"src": "/a.png"},)") << kThrows;
    // The first non-null key decides; a bad value behind it is never looked at.
    QTest::newRow("a later bad value is not read")
        << QByteArray(R"("avatar": "a.png", "photoUrl": 5,)") << QByteArray(R"("a.png")");
}

void TstAccountModels::avatar() {
    QFETCH(QByteArray, members);
    QFETCH(QByteArray, expected);
    const Json user = parse("{" + members + R"("id": 1, "name": "A", "isAdmin": false, "isDeveloper": false})");
    // kThrows is compared as an ordinary value, so it must never equal an avatar text that a row
    // expects. The early return keeps the reading below from throwing outside a check.
    if (expected == kThrows) {
        QVERIFY_THROWS_EXCEPTION(pylo::core::JsonTypeError, UserProfileModel::fromJson(user, addresses()));
        return;
    }
    const UserProfileModel model = UserProfileModel::fromJson(user, addresses());
    // Both sides go through dump(), so only the JSON value counts and not how the row spells it.
    QCOMPARE(dump(model.toJson().at("avatar")), dump(parse(expected)));
    // The address is completed while reading; the mapper hands on the finished text without
    // changing it.
    QCOMPARE(UserProfileModelMapper::toDomain(model).avatar, model.avatar);
}

// The inputs list their keys in another order than the one expected, so the written order has to
// come from the model and cannot be copied from the input.
void TstAccountModels::toJsonWritesEveryKeyInOrder_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");

    // Keys in field order, absent values as null; the avatar is written under "avatar" only.
    QTest::newRow("user") << u"user"_s
                          << QByteArray(
                                 R"({"photoUrl": "/p.jpg", "isDeveloper": false, "isAdmin": true, "name": "Ann", "id": 5})")
                          << QByteArray(
                                 R"({"id":5,"lastname":null,"name":"Ann","firstname":null,"username":"","isAdmin":true,)"
                                 R"("isDeveloper":false,"isBanned":false,"avatar":"https://web.test:8443/p.jpg"})");
    QTest::newRow("session") << u"session"_s << QByteArray(R"({"device_type": "desktop", "device_name": "PC", "id": 1})")
                             << QByteArray(R"({"id":1,"device_name":"PC","device_type":"desktop","browser":null,"os":null,)"
                                           R"("ip":null,"last_used_at":null,"created_at":null})");
    QTest::newRow("storage") << u"storage"_s << QByteArray(R"({"value": null, "key": "group_name"})")
                             << QByteArray(R"({"key":"group_name","value":""})");
    QTest::newRow("auth") << u"auth"_s << QByteArray(R"({"success": false})")
                          << QByteArray(R"({"success":false,"access_token":null,"refresh_token":null,"user":null})");
    // The full records show the optional fields with real values, where the shorter rows above
    // show only their null or default forms.
    QTest::newRow("full user") << u"user"_s << kUser
                               << QByteArray(R"({"id":7,"lastname":"Иванов","name":"Иван Иванов","firstname":"Иван",)"
                                             R"("username":"ivanov","isAdmin":false,"isDeveloper":true,"isBanned":false,)"
                                             R"("avatar":"https://cdn.test/a.png"})");
    QTest::newRow("full session")
        << u"session"_s << kSession
        << QByteArray(R"({"id":3,"device_name":"Рабочий ПК","device_type":"desktop","browser":null,)"
                      R"("os":"Windows 11","ip":"10.0.0.1","last_used_at":1700000000,"created_at":1690000000})");
}

void TstAccountModels::toJsonWritesEveryKeyInOrder() {
    QFETCH(QString, model);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    const Json out = readWrite(model)(parse(input));
    QCOMPARE(dump(out), QString::fromUtf8(written));
    // Reading what was written gives the same record again.
    QCOMPARE(dump(readWrite(model)(out)), QString::fromUtf8(written));
}

void TstAccountModels::mappers() {
    const UserProfileModel user = UserProfileModel::fromJson(parse(kUser), addresses());
    // The values are given by position, so this list follows the field order of User. The empty
    // optional between the flags is a field that the mapped user leaves unset.
    const User expectedUser{7,     u"Иванов"_s, u"Иван Иванов"_s, u"Иван"_s, u"ivanov"_s,
                            false, true,        std::nullopt,     false,     u"https://cdn.test/a.png"_s};
    QVERIFY(UserProfileModelMapper::toDomain(user) == expectedUser);

    const SessionModel session = SessionModel::fromJson(parse(kSession));
    const UserSession expectedSession{
        3, u"Рабочий ПК"_s, u"desktop"_s, std::nullopt, u"Windows 11"_s, u"10.0.0.1"_s, 1700000000, 1690000000};
    QVERIFY(SessionModelMapper::toDomain(session) == expectedSession);

    // Equality and hash cover every field.
    UserProfileModel other = user;
    QVERIFY(other == user);
    // Equal records must have equal hashes, or a hashed container could hold the same record
    // twice.
    QCOMPARE(qHash(other), qHash(user));
    // One changed flag must be enough to make two records differ, even though everything else in
    // them is the same.
    other.isBanned = true;
    QVERIFY(other != user);
    SessionModel otherSession = session;
    // An empty optional must differ from one that holds a value, so clearing the time is enough to
    // break equality.
    otherSession.createdAt.reset();
    QVERIFY(otherSession != session);
}

void TstAccountModels::textFormHidesTokens() {
    const AuthResponseModel auth = AuthResponseModel::fromJson(parse(kAuth), addresses());
    const QString text = auth.toString();
    // Both tokens are searched for in the whole text, so they may not appear in any part of it,
    // the nested user's included.
    QVERIFY2(!text.contains(u"acc-secret") && !text.contains(u"ref-secret"), qPrintable(text));
    // The expected start ends right before the token's place, so the test does not fix what is
    // printed there instead.
    QVERIFY2(text.startsWith(u"AuthResponseModel(success: true, accessToken: "), qPrintable(text));
    // The nested user is printed in full inside the answer, with an absent text shown as the word
    // null.
    QVERIFY2(text.contains(u"user: UserProfileModel(id: 7, lastname: null, name: Иван, "), qPrintable(text));
    QCOMPARE(StorageGetResponseModel::fromJson(parse(kStorage)).toString(),
             u"StorageGetResponseModel(key: work_mode, value: student)"_s);
}

// These models need no window or GUI platform, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TstAccountModels)
#include "tst_account_models.moc"
