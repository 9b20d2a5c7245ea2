/*
 * Checks a preferences store that keeps typed values in a JSON file, through its getters and
 * through the raw bytes on disk. The free helpers map a QVariant to one of five kinds, write or
 * read it through the matching typed call, and parse the file independently of the store. Most
 * cases write through one store, then open a second on the same path to see what persisted. Log
 * messages are counted to show that a refused or failed change is reported. Cases share nothing
 * but the temporary directory, which is replaced before every case and data row.
 */
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "file_size_limit.h"
#include "log_capture.h"
#include "platform/preferences_store.h"

using pylo::core::PreferencesBatch;
using pylo::core::PreferencesStore;
using pylo::core::SettingsPreferencesStore;
using Json = nlohmann::ordered_json;

namespace {

enum class Kind { Bool, Int, Double, String, StringList };

// Which typed getters answer for the key: exactly one when the stored value is of that kind.
QList<Kind> answeringKinds(const PreferencesStore &store, const QString &key) {
    // Each test below asks whether the optional holds a value, not what the value is, so a stored
    // false or 0 still counts as an answer.
    QList<Kind> kinds;
    if (store.getBool(key))
        kinds << Kind::Bool;
    if (store.getInt(key))
        kinds << Kind::Int;
    if (store.getDouble(key))
        kinds << Kind::Double;
    if (store.getString(key))
        kinds << Kind::String;
    if (store.getStringList(key))
        kinds << Kind::StringList;
    return kinds;
}

// Anything not listed falls through to StringList, so integers in the data rows must be qint64: a
// plain int has type QMetaType::Int and would be taken for a list.
Kind kindOf(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::LongLong:
        return Kind::Int;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::QString:
        return Kind::String;
    default:
        return Kind::StringList;
    }
}

// The setters' success result is dropped here; a write that failed shows up in the caller's later
// checks.
void setTyped(PreferencesStore &store, const QString &key, const QVariant &v) {
    switch (kindOf(v)) {
    case Kind::Bool:
        store.setBool(key, v.toBool());
        break;
    case Kind::Int:
        store.setInt(key, v.toLongLong());
        break;
    case Kind::Double:
        store.setDouble(key, v.toDouble());
        break;
    case Kind::String:
        store.setString(key, v.toString());
        break;
    case Kind::StringList:
        store.setStringList(key, v.toStringList());
        break;
    }
}

// The value as the typed getter of its own kind answers it.
QVariant getTyped(const PreferencesStore &store, const QString &key, Kind kind) {
    // A getter that does not answer gives an invalid QVariant, which keeps "not there" distinct
    // from a stored false or 0.
    switch (kind) {
    case Kind::Bool:
        return store.getBool(key) ? QVariant(*store.getBool(key)) : QVariant();
    case Kind::Int:
        return store.getInt(key) ? QVariant(*store.getInt(key)) : QVariant();
    case Kind::Double:
        return store.getDouble(key) ? QVariant(*store.getDouble(key)) : QVariant();
    case Kind::String:
        return store.getString(key) ? QVariant(*store.getString(key)) : QVariant();
    case Kind::StringList:
        return store.getStringList(key) ? QVariant(*store.getStringList(key)) : QVariant();
    }
    // Every enumerator returns above, so only a value outside the enum gets here.
    return {};
}

// Never throws: a file that can't be opened gives a null value, and the final false makes bad
// syntax give a discarded value. Neither is an object, so callers can test is_object() before
// looking up keys.
Json readJsonFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Json();
    const QByteArray bytes = f.readAll();
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

// A failed check here returns from this helper only, and the calling test runs on. The file is
// closed on return, so the bytes are in place before the caller opens a store.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestPreferencesStore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row as well as each test function. Replacing the pointer
    // deletes the previous directory with its files.
    void init();

    void typesSurviveReopen_data();
    void typesSurviveReopen();
    void readsTypesFromFile_data();
    void readsTypesFromFile();
    void corruptFileIsSetAside_data();
    void corruptFileIsSetAside();
    void removeContainsAndKeysPersist();
    void rejectedWritesChangeNothing();
    void aBatchIsWrittenInOrderWithOneRewrite();
    void aFailedWriteChangesNothing_data();
    void aFailedWriteChangesNothing();
    void defaultFileIsInAppConfigLocation();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("preferences.json")); }
};

void TestPreferencesStore::init() {
    // A fresh directory per case: QSettings caches file contents by path for the whole process.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPreferencesStore::typesSurviveReopen_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("bool true") << "flag" << QVariant(true);
    QTest::newRow("bool false") << "flag" << QVariant(false);
    QTest::newRow("int") << "count" << QVariant(qint64(12));
    // 2^53 + 1, the first positive integer a double cannot hold: passing through one would give
    // 9007199254740992.
    QTest::newRow("int beyond double precision") << "big" << QVariant(qint64(9007199254740993LL));
    // The lowest qint64 has no positive counterpart, so code that parses the digits first and
    // negates afterwards would overflow.
    QTest::newRow("negative int") << "offset" << QVariant(qint64(std::numeric_limits<qint64>::min()));
    // Has to be written with its fraction, as 12.0; a bare 12 would come back as an int.
    QTest::newRow("integral double") << "scale" << QVariant(12.0);
    QTest::newRow("fractional double") << "ratio" << QVariant(0.1);
    // Text that looks like a number or a bool, here and in the next row, must stay a string and
    // not be converted on reading.
    QTest::newRow("string of digits") << "code" << QVariant(QStringLiteral("12"));
    QTest::newRow("string true") << "word" << QVariant(QStringLiteral("true"));
    QTest::newRow("empty string") << "empty" << QVariant(QString());
    QTest::newRow("cyrillic string") << "greeting" << QVariant(QStringLiteral("Привет, мир! Ёжик «в тумане»"));
    QTest::newRow("cyrillic key") << QStringLiteral("тема") << QVariant(QStringLiteral("тёмная"));
    // The comma inside an element and the empty last element would both be lost if the list were
    // stored as one comma-joined string.
    QTest::newRow("string list") << "recent"
                                 << QVariant(QStringList{QStringLiteral("Проект"), QStringLiteral("a,b"), QString()});
    // An empty list is still a stored value: the list getter must answer with it rather than
    // report the key as absent.
    QTest::newRow("empty string list") << "none" << QVariant(QStringList{});
}

void TestPreferencesStore::typesSurviveReopen() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const Kind kind = kindOf(value);

    {
        SettingsPreferencesStore store(path());
        setTyped(store, key, value);
        QCOMPARE(answeringKinds(store, key), QList<Kind>{kind});

        // On disk before the store is gone, as a native JSON value of the same type.
        const Json doc = readJsonFile(path());
        QVERIFY2(doc.is_object(), "the preferences file is not a JSON object after one write");
        const std::string name = key.toStdString();
        // Looking up an absent key in a const JSON object is undefined behaviour, so presence is
        // checked before the lookup.
        QVERIFY(doc.contains(name));
        const Json &stored = doc[name];
        switch (kind) {
        case Kind::Bool:
            QVERIFY(stored.is_boolean());
            break;
        case Kind::Int:
            // True for signed and unsigned numbers alike; the parser keeps non-negative integers
            // such as 12 as unsigned.
            QVERIFY(stored.is_number_integer());
            QCOMPARE(stored.get<std::int64_t>(), value.toLongLong());
            break;
        case Kind::Double:
            QVERIFY(stored.is_number_float());
            break;
        case Kind::String:
            QVERIFY(stored.is_string());
            QCOMPARE(QString::fromStdString(stored.get<std::string>()), value.toString());
            break;
        case Kind::StringList:
            QVERIFY(stored.is_array());
            break;
        }
    }

    // QSettings can answer a second store from its per-path cache, so the parse above is what
    // proves the value reached the disk; this part proves that the type and value come back.
    SettingsPreferencesStore reopened(path());
    QCOMPARE(answeringKinds(reopened, key), QList<Kind>{kind});
    QCOMPARE(getTyped(reopened, key, kind), value);
}

void TestPreferencesStore::readsTypesFromFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVariant>("expected"); // the value of "k"

    // The number's spelling decides its kind: 12.0 and 1e3 are doubles although both are whole,
    // while 12 is an int.
    QTest::newRow("12.0 is a double") << QByteArray(R"({"k": 12.0})") << QVariant(12.0);
    QTest::newRow("12 is an int") << QByteArray(R"({"k": 12})") << QVariant(qint64(12));
    QTest::newRow("exponent is a double") << QByteArray(R"({"k": 1e3})") << QVariant(1000.0);
    QTest::newRow("bool") << QByteArray(R"({"k": false})") << QVariant(false);
    QTest::newRow("string") << QByteArray(R"({"k": "Ёлка"})") << QVariant(QStringLiteral("Ёлка"));
    QTest::newRow("string list") << QByteArray(R"({"k": ["а", "b"]})")
                                 << QVariant(QStringList{QStringLiteral("а"), QStringLiteral("b")});
}

// The reading side alone, on files this process has never written.
void TestPreferencesStore::readsTypesFromFile() {
    QFETCH(QByteArray, content);
    QFETCH(QVariant, expected);
    writeFile(path(), content);

    SettingsPreferencesStore store(path());
    const Kind kind = kindOf(expected);
    QCOMPARE(answeringKinds(store, QStringLiteral("k")), QList<Kind>{kind});
    QCOMPARE(getTyped(store, QStringLiteral("k"), kind), expected);
}

void TestPreferencesStore::corruptFileIsSetAside_data() {
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("not JSON") << QByteArray("theme = dark\n");
    // Only the closing brace is missing. The pairs before it are readable, yet the test expects no
    // "theme" from them: a damaged file is dropped as a whole.
    QTest::newRow("truncated") << QByteArray(R"({"theme": "dark", "count": 1)");
    // Valid JSON, but without keys at the top level, so it counts as corrupt too.
    QTest::newRow("array, not object") << QByteArray(R"([true, 1])");
    // The length is given because the data starts with a zero byte, where a constructor without a
    // length would stop and give an empty array.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
}

void TestPreferencesStore::corruptFileIsSetAside() {
    QFETCH(QByteArray, content);
    writeFile(path(), content);
    // Capture starts before the store is built, so a message logged during construction is not
    // missed.
    pylo::test::LogCapture log;

    {
        SettingsPreferencesStore store(path());
        QVERIFY(store.keys().isEmpty());
        QVERIFY(!store.contains(QStringLiteral("theme")));
        QVERIFY(log.contains(QStringLiteral("PYLO_HUB_PREFERENCES: ")));

        // The store works from an empty start, without touching the kept file.
        store.setString(QStringLiteral("theme"), QStringLiteral("светлая"));
    }

    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
    // Exactly one copy: neither the reads nor the later write may set the file aside a second
    // time.
    QCOMPARE(aside.size(), 1);
    QFile kept(m_dir->filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Compared byte for byte, so a copy that was re-encoded or cut short would fail.
    QCOMPARE(kept.readAll(), content);

    SettingsPreferencesStore reopened(path());
    QCOMPARE(reopened.getString(QStringLiteral("theme")), std::optional<QString>(QStringLiteral("светлая")));
    QCOMPARE(reopened.keys(), QStringList{QStringLiteral("theme")});
}

void TestPreferencesStore::removeContainsAndKeysPersist() {
    {
        SettingsPreferencesStore store(path());
        store.setBool(QStringLiteral("a"), true);
        store.setInt(QStringLiteral("b"), 2);
        store.setString(QStringLiteral("c"), QStringLiteral("three"));
        store.remove(QStringLiteral("b"));
        // Removing a key that was never set must leave the other entries alone.
        store.remove(QStringLiteral("never-set"));
        QVERIFY(store.contains(QStringLiteral("a")));
        QVERIFY(!store.contains(QStringLiteral("b")));
        QCOMPARE(store.getInt(QStringLiteral("b")), std::nullopt);
        // Read while the store is still open: a removal reaches the disk at once, not when the
        // store is destroyed.
        QVERIFY(!readJsonFile(path()).contains("b"));
    }
    SettingsPreferencesStore reopened(path());
    QStringList keys = reopened.keys();
    // Sorted because the test relies on no particular order from keys().
    keys.sort();
    QCOMPARE(keys, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    // Overwriting with another type replaces the type too.
    reopened.setDouble(QStringLiteral("a"), 1.5);
    // Only the double getter may answer now; if the old bool were still readable, the list would
    // hold two kinds.
    QCOMPARE(answeringKinds(reopened, QStringLiteral("a")), QList<Kind>{Kind::Double});
}

void TestPreferencesStore::rejectedWritesChangeNothing() {
    SettingsPreferencesStore store(path());
    store.setString(QStringLiteral("keep"), QStringLiteral("me"));
    // Started after the valid write, so the count below covers just the four refused calls: the
    // nameless remove, the nameless set, NaN and infinity.
    pylo::test::LogCapture log;

    // QSettings would read remove("") as "remove everything".
    store.remove(QString());
    store.setString(QString(), QStringLiteral("nameless"));
    // JSON has no NaN or infinity.
    store.setDouble(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN());
    store.setDouble(QStringLiteral("inf"), std::numeric_limits<double>::infinity());

    QCOMPARE(store.keys(), QStringList{QStringLiteral("keep")});
    QCOMPARE(log.count(QStringLiteral("PYLO_HUB_PREFERENCES: ")), 4);
    SettingsPreferencesStore reopened(path());
    QCOMPARE(reopened.getString(QStringLiteral("keep")), std::optional<QString>(QStringLiteral("me")));
}

void TestPreferencesStore::aBatchIsWrittenInOrderWithOneRewrite() {
    {
        SettingsPreferencesStore store(path());
        // Stored beforehand so that the batch's remove has an existing entry to delete.
        store.setString(QStringLiteral("old"), QStringLiteral("gone soon"));
        pylo::test::LogCapture log;
        // Refusal is per change: the nameless string and the NaN are dropped and logged, while the
        // changes around them still apply. Key "b" is set to 2 and then to 3, so 3 must be read
        // back.
        store.write(PreferencesBatch()
                        .setBool(QStringLiteral("a"), true)
                        .setInt(QStringLiteral("b"), 2)
                        .setDouble(QStringLiteral("c"), 2.5)
                        .setString(QStringLiteral("d"), QStringLiteral("четыре"))
                        .setStringList(QStringLiteral("e"), {QStringLiteral("x"), QStringLiteral("y")})
                        .remove(QStringLiteral("old"))
                        .setInt(QStringLiteral("b"), 3) // the later change of a key wins
                        .setString(QString(), QStringLiteral("nameless"))
                        .setDouble(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN()));
        QCOMPARE(log.count(QStringLiteral("PYLO_HUB_PREFERENCES: ")), 2); // only the two refused changes
    }
    SettingsPreferencesStore reopened(path());
    QStringList keys = reopened.keys();
    keys.sort();
    QCOMPARE(keys, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                QStringLiteral("e")}));
    QCOMPARE(reopened.getBool(QStringLiteral("a")), std::optional<bool>(true));
    QCOMPARE(reopened.getInt(QStringLiteral("b")), std::optional<qint64>(3));
    QCOMPARE(reopened.getDouble(QStringLiteral("c")), std::optional<double>(2.5));
    QCOMPARE(reopened.getString(QStringLiteral("d")), std::optional<QString>(QStringLiteral("четыре")));
    QCOMPARE(reopened.getStringList(QStringLiteral("e")),
             std::optional<QStringList>({QStringLiteral("x"), QStringLiteral("y")}));

    // Each rewrite that cannot reach the disk says so once: a batch says it once for all its keys.
    QVERIFY(QFile::remove(path()));
    // A directory now stands where the file was, so no write can succeed there, whatever the
    // user's permissions.
    QVERIFY(QDir().mkpath(path()));
    pylo::test::LogCapture log;
    const QString failed = QStringLiteral("Cannot save the preferences file");
    reopened.write(
        PreferencesBatch().setInt(QStringLiteral("w"), 1).setInt(QStringLiteral("h"), 2).remove(QStringLiteral("a")));
    // Three changes in one batch give one message. The two single writes that follow add one each,
    // which makes the 3 expected at the end.
    QCOMPARE(log.count(failed), 1);
    reopened.setInt(QStringLiteral("w"), 3);
    reopened.setInt(QStringLiteral("h"), 4);
    QCOMPARE(log.count(failed), 3);
}

// A write that cannot reach the disk says so and changes nothing: the getters keep answering what
// the file holds, and a later write that succeeds does not carry the failed change with it.
void TestPreferencesStore::aFailedWriteChangesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("its folder is gone") << QStringLiteral("folder");
    QTest::newRow("the disk is full") << QStringLiteral("full");
    QTest::newRow("a read-only file") << QStringLiteral("read-only");
}

void TestPreferencesStore::aFailedWriteChangesNothing() {
    QFETCH(QString, fault);
    // Nothing creates this folder beforehand, so the first write has to make it. Being a
    // subfolder, it can be moved away while the temporary directory stays.
    const QString folder = m_dir->filePath(QStringLiteral("config"));
    const QString file = folder + QStringLiteral("/preferences.json");
    SettingsPreferencesStore store(file);
    QVERIFY(store.setString(QStringLiteral("theme"), QStringLiteral("light")));
    // The file's bytes before the fault, compared again after the repair to show that failed
    // writes left it untouched.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // Filled only for the full-disk row. It ends with this block, ahead of the repairs and the
        // write that must succeed.
        std::optional<pylo::test::FileSizeLimit> full;
        if (fault == QLatin1String("folder")) {
            QVERIFY(QDir().rename(folder, folder + QStringLiteral(".aside")));
            // A plain file takes the folder's name; otherwise the store could simply create the
            // folder again and the write would succeed. The file stays on disk after this object
            // closes it.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (fault == QLatin1String("full")) {
            full.emplace(0);
            QVERIFY(full->isActive());
        } else {
            if (geteuid() == 0)
                QSKIP("the superuser writes a read-only file all the same");
            // The folder stays writable, so swapping in a new file by rename would still be
            // possible; the write has to fail because of the file's own permissions.
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        }
        pylo::test::LogCapture log;
        QVERIFY(!store.setString(QStringLiteral("theme"), QStringLiteral("dark")));
        // The whole batch must fail together: "a" must not appear and "theme" must not vanish, as
        // the getters below confirm.
        QVERIFY(!store.write(PreferencesBatch().setInt(QStringLiteral("a"), 1).remove(QStringLiteral("theme"))));
        QCOMPARE(log.count(QStringLiteral("Cannot save the preferences file")), 2);
        QCOMPARE(store.getString(QStringLiteral("theme")), std::optional<QString>(QStringLiteral("light")));
        QVERIFY(!store.contains(QStringLiteral("a")));
    }
    if (fault == QLatin1String("folder")) {
        // The blocking file goes first, since QDir::rename fails when the target name already
        // exists.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + QStringLiteral(".aside"), folder));
    }
    // Runs for every row; it matters only after the read-only fault and changes nothing of note
    // for the others.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // whole, as before
    }
    // An unrelated write flushes whatever the store holds. Had "dark", "a" or the removal of
    // "theme" stayed pending in memory, it would reach the file now and show in the reopened
    // store.
    QVERIFY(store.setBool(QStringLiteral("other"), true));
    SettingsPreferencesStore reopened(file);
    QStringList keys = reopened.keys();
    keys.sort();
    QCOMPARE(keys, (QStringList{QStringLiteral("other"), QStringLiteral("theme")}));
    QCOMPARE(reopened.getString(QStringLiteral("theme")), std::optional<QString>(QStringLiteral("light")));
    // Hidden files are listed too, so a leftover temporary, lock or set-aside file in the folder
    // would fail this.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("preferences.json")});
}

void TestPreferencesStore::defaultFileIsInAppConfigLocation() {
    // Test mode moves the standard locations away from the user's real settings. It must be on
    // before the path is computed and before the store asks for it.
    QStandardPaths::setTestModeEnabled(true);
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
    // Clears what an interrupted earlier run may have left; normally there is nothing to remove,
    // so the result is ignored.
    QFile::remove(expected);
    {
        SettingsPreferencesStore store;
        QCOMPARE(store.filePath(), expected);
        store.setBool(QStringLiteral("firstRun"), false);
    }
    // The fallback is true, the opposite of what was stored, so a missing key fails instead of
    // passing as false.
    QVERIFY(readJsonFile(expected).value("firstRun", true) == false);
    QVERIFY(QFile::remove(expected));
    QStandardPaths::setTestModeEnabled(false);
}

// Starts a core application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
