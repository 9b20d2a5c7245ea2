/*
 * Tests SecureStorage in two settings: on an in-memory store that records its calls and throws
 * queued failures, and on the desktop keyring through KeychainSecretStore. The in-memory cases
 * queue a failure or seed entries, await one or more operations, then compare the answers, the
 * call order and the log lines. A fresh log capture is made before each test and searched for the
 * secret marker after it. The keyring is probed once at the start, and the cases that need it
 * begin with REQUIRE_KEYRING. Those cases note their random service name before storing anything,
 * so that cleanup can delete the entries even after a failed comparison.
 */
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "data/datasources/local/secure_storage.h"
#include "error/exceptions.h"
#include "log_capture.h"
#include "platform/keychain_secret_store.h"
#include "test_await.h"

using namespace std::chrono_literals;
using pylo::core::KeychainSecretStore;
using pylo::core::PlatformError;
using pylo::core::SecretStore;
using pylo::hub::SecureStorage;
using pylo::test::await;

namespace {

// Every secret value in this suite contains this marker, so one check per test proves that no
// log line ever carried a value.
const QString kMarker = QStringLiteral("s3cr3t");

// The expected call lists spell these keys out as access_token, refresh_token and user_id. A
// changed key text therefore fails those comparisons, which is wanted: entries stored under the
// old text would no longer be found.
const QString kAccess = SecureStorage::kAccessTokenKey;
const QString kRefresh = SecureStorage::kRefreshTokenKey;
const QString kUserId = SecureStorage::kUserIdKey;

// These texts are looked for as parts of a log line, because the full line also has the channel
// name in front and the error's text in it. Rewording a message in the storage means rewording it
// here.
const QString kCorruptionLine =
    QStringLiteral("SecureStorage: Keystore corruption detected. Attempting self-healing by clearing storage.");
const QString kTransientLine =
    QStringLiteral("SecureStorage: Transient operation failure, skipping self-healing (data preserved).");
const QString kRetryFailedLine = QStringLiteral("SecureStorage: Self-healing retry failed");

// An in-memory secret store that records its calls and throws the failures queued for it.
class FakeSecretStore final : public SecretStore {
public:
    // The kind of call a queued failure waits for. The key is matched separately, so one kind can
    // fail for a single key and succeed for the others.
    enum class Op { Read, Write, Remove, RemoveAll };

    // Public so that tests can seed it, copy it and change it directly, none of which shows up in
    // `calls`.
    std::map<QString, QString> entries;
    QStringList calls; // "read:<key>", "write:<key>", "remove:<key>", "removeAll"
    // Each call first yields to the event loop, so overlapping callers really overlap.
    bool yieldFirst = false;
    // Runs after a removeAll(), to tell the retried operation apart from the failed one.
    std::function<void(FakeSecretStore &)> afterRemoveAll;

    // The next call of `op` (on `key`, when one is given) throws `error`.
    void failNext(Op op, std::function<void()> thrower, std::optional<QString> key = std::nullopt) {
        // Appended at the back, so failures of the same kind are thrown in the order they were
        // queued. Queue two for Read and the first hits the original read, the second its retry.
        m_failures.push_back({op, std::move(key), std::move(thrower)});
    }
    // The error is copied into the lambda, because the caller's object is often a temporary that
    // is gone by the time the failure is thrown.
    void failNext(Op op, const PlatformError &error, std::optional<QString> key = std::nullopt) {
        std::function<void()> thrower = [error] { throw error; };
        failNext(op, std::move(thrower), std::move(key));
    }

    // The key is taken by value so that it lives in the coroutine's frame and is still valid after
    // the wait inside step().
    QCoro::Task<std::optional<QString>> read(QString key) override {
        const QString call = QStringLiteral("read:") + key;
        co_await step(Op::Read, call, key);
        const auto it = entries.find(key);
        // An absent key answers none and is not an error, just as the keyring store behaves in
        // keyringAbsentEntries().
        co_return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        const QString call = QStringLiteral("write:") + key;
        // A queued failure leaves through this co_await, before the map is changed. A failed write
        // thus keeps the old value, which the tests that compare `entries` with a copy made
        // beforehand rely on.
        co_await step(Op::Write, call, key);
        entries[key] = value;
    }
    QCoro::Task<void> remove(QString key) override {
        const QString call = QStringLiteral("remove:") + key;
        co_await step(Op::Remove, call, key);
        // Erasing a key that is not there does nothing, so removing an absent entry succeeds.
        entries.erase(key);
    }
    QCoro::Task<void> removeAll() override {
        const QString call = QStringLiteral("removeAll");
        // The key passed on is empty, so a failure meant for RemoveAll has to be queued without a
        // key; one queued for a named key would not match.
        co_await step(Op::RemoveAll, call, QString());
        entries.clear();
        // Runs after the clearing, so whatever the hook stores is still there for the retried
        // operation. A removeAll() that fails has already thrown and does not reach it.
        if (afterRemoveAll)
            afterRemoveAll(*this);
    }

private:
    // One failure to throw once. With no key it fits a call on any key; with a key it waits for
    // that one.
    struct Failure {
        Op op;
        std::optional<QString> key;
        std::function<void()> thrower;
    };

    // The common front part of all four operations: wait if asked to, record the call, then throw
    // the oldest failure that fits. The operation's own effect comes after it, and so happens only
    // when nothing was thrown.
    QCoro::Task<void> step(Op op, QString call, QString key) {
        // The wait comes before the recording, so a call appears in `calls` when it goes on, not
        // when it was asked for. With the flag off nothing here waits, and an operation runs
        // straight through.
        if (yieldFirst)
            co_await QCoro::sleepFor(1ms);
        // Recorded before any throw, so failed attempts are in the list too. The repair tests
        // depend on seeing the failed call, the wipe and the retry.
        calls << call;
        // Failures that do not fit are passed over and stay queued. With one waiting for the
        // refresh token's write, the access token's write goes through and leaves it in place.
        const auto it = std::find_if(m_failures.begin(), m_failures.end(),
                                     [&](const Failure &f) { return f.op == op && (!f.key || *f.key == key); });
        if (it != m_failures.end()) {
            // Copied out and erased before it is called: the call leaves by exception, so an erase
            // placed after it would not run and the same failure would hit the retry as well.
            const auto thrower = it->thrower;
            m_failures.erase(it);
            thrower();
        }
    }

    std::deque<Failure> m_failures;
};

// Replaces the whole map with one value per known key, without a recorded call, so the call lists
// of a test start empty.
void seedAll(FakeSecretStore &store) {
    store.entries = {{kAccess, QStringLiteral("access-s3cr3t-old")},
                     {kRefresh, QStringLiteral("refresh-s3cr3t-old")},
                     {kUserId, QStringLiteral("user-42")}};
}

PlatformError platformError(const QString &code, const QVariant &message) {
    return PlatformError(code, message.isNull() ? std::nullopt : std::optional<QString>(message.toString()));
}

// Runs a helper program and answers its standard output; exit code in *exitCode.
QByteArray runTool(const QString &program, const QStringList &args, int *exitCode) {
    QProcess p;
    p.start(program, args);
    // This is false both when the time runs out and when the program could not be started, so a
    // missing tool ends up here too. The second wait lets the killed process finish before the
    // QProcess object is destroyed.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        *exitCode = -1;
        return {};
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Output is handed back even when the exit code is not zero, so callers have to look at the
    // code before they use it.
    return p.readAllStandardOutput();
}

// qtkeychain keeps Secret Service items under the "org.qt.keychain" schema with the attributes
// server = service name and user = key.
std::optional<QString> secretToolLookup(const QString &service, const QString &key) {
    // Asks the keyring with a separate program, past SecureStorage and the answers it keeps, so it
    // shows what is really stored.
    int code = 0;
    QByteArray out =
        runTool(QStringLiteral("secret-tool"),
                {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key}, &code);
    // Any failure of the tool counts as none, not just an absent entry. The keyring tests
    // therefore first look up a value that must be there, and only then take none as proof of a
    // removal.
    if (code != 0)
        return std::nullopt;
    // Takes off a single line end at most. The bytes are then decoded as UTF-8, which the refresh
    // token with Cyrillic letters needs.
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

// Every file under `root` (hidden ones too) that contains `needle` as UTF-8 or UTF-16.
QStringList filesContaining(const QString &root, const QString &needle) {
    const QByteArray utf8 = needle.toUtf8();
    // The raw UTF-16 units in the machine's own byte order, two bytes for each unit: "ab" gives 4
    // bytes, 61 00 62 00 on a little-endian machine. QString keeps its text in this form, so a
    // file written from its memory would hold the value like this.
    const QByteArray utf16(reinterpret_cast<const char *>(needle.utf16()), needle.size() * 2);
    QStringList hits;
    // The Hidden flag also lets the walk enter dot directories such as .config and .local, where
    // desktop programs usually keep their files. Symbolic links are left out of the listing.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Read whole, so a value cannot be missed by lying across the border of two chunks.
        const QByteArray content = f.readAll();
        if (content.contains(utf8) || content.contains(utf16))
            hits << path;
    }
    return hits;
}

} // namespace

// Inside the test session (test.sh) the keyring must be there: a missing one is a failure, not a
// skip. QSKIP and QFAIL only leave the function they are written in, so this is a macro.
#define REQUIRE_KEYRING()                                                                                                   \
    do {                                                                                                                    \
        if (!m_keyringReachable) {                                                                                          \
            const QString why = QStringLiteral("real keyring not reachable: ") + m_keyringWhyNot;                           \
            if (qEnvironmentVariable("PYLO_IN_TEST_SESSION") == QLatin1String("1"))                                         \
                QFAIL(qPrintable(why));                                                                                     \
            QSKIP(qPrintable(why));                                                                                         \
        }                                                                                                                   \
    } while (false)

// Qt Test runs the private slots in the order of their declaration and uses the slot with the same
// name plus _data to fill a test's rows. It calls init() and cleanup() around each row, so every
// row has its own log capture.
class TestSecureStorage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Self-repair, against the in-memory store.
    void readFailureIsRepairedOnlyWhenCorrupt_data();
    void readFailureIsRepairedOnlyWhenCorrupt();
    void failureOutsidePlatformErrorsIsTransient();
    void anyThrownValueReachesNoCaller_data();
    void anyThrownValueReachesNoCaller();
    void corruptWriteIsRepairedAndRetriedWhole_data();
    void corruptWriteIsRepairedAndRetriedWhole();
    void failingRepairAnswersNone_data();
    void failingRepairAnswersNone();
    void transientWriteFailureIsSwallowed();
    void anUnreachableKeyringIsSaidOnce();
    void overlappingCallsDoNotInterleaveWithRepair();

    // Which keys each operation touches.
    void saveTokensWritesRefreshOnlyWhenGiven_data();
    void saveTokensWritesRefreshOnlyWhenGiven();
    void clearTokensKeepsUserId();
    void operationOutlivesItsStorage();
    void readsOfOneKeyAtOnceShareOneJob();
    void failedOrWipedReadsAreAskedAgain();

    // The real keyring through qtkeychain.
    void keyringRoundTripStaysEncrypted();
    void keyringAbsentEntries();
    void keyringRemoveAllDeletesKnownAndWrittenKeys();
    void keyringThatDoesNotAnswerInTimeIsATimeout();
    void keyringReadAheadIsTakenOnceAndDroppedByAWrite();

private:
    QString uniqueService() const;
    void forgetService(const QString &service, const QStringList &keys);

    // Exists from init() until cleanup() releases it, so tests can use it without a null check.
    std::unique_ptr<pylo::test::LogCapture> m_log;
    // Set by initTestCase() and read by REQUIRE_KEYRING. It stays false unless the probe has had a
    // clear yes.
    bool m_keyringReachable = false;
    QString m_keyringWhyNot;
    // A test adds its service name here before it stores anything. QCOMPARE and QVERIFY leave the
    // test on failure, so a deletion at the end of the test itself might not be reached; cleanup()
    // still runs.
    QStringList m_servicesToForget;
};

// Only notes whether the keyring is there and why not. A QSKIP in this slot would skip the whole
// suite, including the in-memory cases that need no keyring.
void TestSecureStorage::initTestCase() {
    // A Secret Service on the session bus is what qtkeychain talks to; without one the keyring
    // cases cannot run here.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        m_keyringWhyNot = QStringLiteral("no D-Bus session bus (run the suite inside dbus-run-session with an "
                                         "unlocked gnome-keyring-daemon)");
        return;
    }
    int code = 0;
    // Asks the bus itself whether the secrets name has an owner right now. The question does not
    // start the service, so one that is merely installed counts as absent.
    const QByteArray out =
        runTool(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                 QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                 QStringLiteral("string:org.freedesktop.secrets")},
                &code);
    // Both conditions are needed: the exit code is also 0 when the bus answers "boolean false".
    m_keyringReachable = code == 0 && out.contains("boolean true");
    if (!m_keyringReachable)
        m_keyringWhyNot = QStringLiteral("no Secret Service (org.freedesktop.secrets) on the session bus; start "
                                         "gnome-keyring-daemon --unlock --components=secrets first");
}

// A new capture for each row, so that a count of 1 speaks of that row alone.
void TestSecureStorage::init() { m_log = std::make_unique<pylo::test::LogCapture>(); }

// The check comes last because a failing QVERIFY2 leaves the function. Placed earlier, it would
// keep the service names and the log capture into the next test.
void TestSecureStorage::cleanup() {
    // The two extra keys are those used by keyringRemoveAllDeletesKnownAndWrittenKeys(). All keys
    // are tried for every service, since clearing one that was not stored does no harm.
    for (const QString &service : std::as_const(m_servicesToForget))
        forgetService(service, SecureStorage::allKeys() + QStringList{QStringLiteral("known"), QStringLiteral("extra")});
    m_servicesToForget.clear();
    // The lines are picked out before the capture is released and are needed afterwards for the
    // failure message.
    const QStringList leaked = m_log->lines().filter(kMarker);
    m_log.reset();
    QVERIFY2(leaked.isEmpty(), qPrintable(QStringLiteral("a secret reached the log: ") + leaked.join(QLatin1Char('|'))));
}

// The rows fix the line between damage, which costs the user all stored entries, and passing
// trouble, which must cost nothing. Words for bad padding, decryption, bad tags or invalid keys
// mark damage in the message, whatever the case where it is varied; "decryption" and "security"
// mark it in the code.
void TestSecureStorage::readFailureIsRepairedOnlyWhenCorrupt_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariant>("message"); // a null QVariant: the error has no message
    QTest::addColumn<bool>("corrupt");

    QTest::newRow("BadPadding, mixed case")
        << "OtherError" << QVariant("javax.crypto.BadPaddingException: pad block") << true;
    QTest::newRow("badpadding, lower case") << "OtherError" << QVariant("error:badpadding") << true;
    QTest::newRow("BADPADDING, upper case") << "OtherError" << QVariant("BADPADDING") << true;
    QTest::newRow("decryption in message") << "OtherError" << QVariant("Decryption failed") << true;
    QTest::newRow("AEADBadTag in message") << "OtherError" << QVariant("AEADBadTagException") << true;
    QTest::newRow("InvalidKey in message") << "OtherError" << QVariant("InvalidKeyException: key gone") << true;
    QTest::newRow("decryption in code, no message") << "DecryptionError" << QVariant() << true;
    QTest::newRow("security in code") << "SecurityException" << QVariant("whatever") << true;
    QTest::newRow("security in code, lower case") << "keystore.security" << QVariant() << true;
    // The counterpart of the two rows above: "security" counts in the code but not in the message.
    // A keyring service that is merely stopped must not lead to a wipe.
    QTest::newRow("security only in message") << "OtherError" << QVariant("security daemon is not running") << false;
    QTest::newRow("access denied") << "AccessDenied" << QVariant("Access denied") << false;
    QTest::newRow("no backend, no message") << "NoBackendAvailable" << QVariant() << false;
    QTest::newRow("empty message") << "OtherError" << QVariant(QString()) << false;
    QTest::newRow("timeout") << "Timeout" << QVariant("The keychain did not answer within 10000 ms") << false;
}

void TestSecureStorage::readFailureIsRepairedOnlyWhenCorrupt() {
    QFETCH(QString, code);
    QFETCH(QVariant, message);
    QFETCH(bool, corrupt);

    FakeSecretStore store;
    seedAll(store);
    // A copy, not a reference, so it still holds the seeded entries after the operation.
    const auto before = store.entries;
    // The hook stores a value that was not there before, so the expected answer can only come from
    // a read made after the wipe.
    store.afterRemoveAll = [](FakeSecretStore &s) { s.entries[kAccess] = QStringLiteral("access-s3cr3t-after-repair"); };
    const PlatformError error = platformError(code, message);
    // Queued once and for any key: the first read throws, and the retry finds the queue empty and
    // succeeds.
    store.failNext(FakeSecretStore::Op::Read, error);
    SecureStorage storage(store);

    const std::optional<QString> answer = await(storage.getAccessToken());

    if (corrupt) {
        QCOMPARE(answer, std::optional<QString>(QStringLiteral("access-s3cr3t-after-repair")));
        QCOMPARE(store.calls, (QStringList{"read:access_token", "removeAll", "read:access_token"}));
        // Three entries were seeded and wiped, and the hook put one back. A count of 1 shows that
        // the wipe took the other keys along, not just the one that failed.
        QCOMPARE(store.entries.size(), std::size_t(1));
        QCOMPARE(m_log->count(kCorruptionLine), 1);
        QCOMPARE(m_log->count(kTransientLine), 0);
    } else {
        QCOMPARE(answer, std::nullopt);
        QCOMPARE(store.calls, QStringList{"read:access_token"});
        QVERIFY(store.entries == before);
        QCOMPARE(m_log->count(kTransientLine), 1);
        QCOMPARE(m_log->count(kCorruptionLine), 0);
    }
    // The line carries the error, on the secure-storage channel.
    const QStringList lines = m_log->lines().filter(QStringLiteral("SecureStorage:"));
    // The filter catches the corruption, transient and retry lines alike, so a size of 1 also
    // shows that nothing else was said about the failure.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("PYLO_HUB_SECURE_STORAGE: ")), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(error.textForm()), qPrintable(lines.first()));
}

void TestSecureStorage::failureOutsidePlatformErrorsIsTransient() {
    FakeSecretStore store;
    seedAll(store);
    const auto before = store.entries;
    // Even a message that would mark a PlatformError as corrupt means nothing on another error.
    store.failNext(FakeSecretStore::Op::Read, [] { throw pylo::core::SocketError(QStringLiteral("BadPadding")); });
    SecureStorage storage(store);

    QCOMPARE(await(storage.getRefreshToken()), std::nullopt);
    // A single read: no wipe and no second attempt.
    QCOMPARE(store.calls, QStringList{"read:refresh_token"});
    QVERIFY(store.entries == before);
    QCOMPARE(m_log->count(kTransientLine), 1);
    QVERIFY(m_log->contains(QStringLiteral("SocketError: BadPadding")));
}

void TestSecureStorage::anyThrownValueReachesNoCaller_data() {
    QTest::addColumn<int>("thrown"); // 0 std::runtime_error, 1 std::logic_error, 2 an int
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("duringRepair"); // thrown by the retry after a wipe, not the first run
    QTest::addColumn<QString>("logged");

    QTest::newRow("read, runtime error") << 0 << "read" << false << "keyring bus went away";
    QTest::newRow("write, logic error") << 1 << "write" << false << "no such collection";
    // An int carries no text, so the log can only show a fixed wording. For the two standard
    // exceptions the text given to their constructor is expected.
    QTest::newRow("remove, a thrown int") << 2 << "remove" << false << "Unknown error";
    QTest::newRow("read, runtime error after the wipe") << 0 << "read" << true << "keyring bus went away";
    QTest::newRow("write, a thrown int after the wipe") << 2 << "write" << true << "Unknown error";
}

// Whatever the keyring layer throws, of our exception family or not, no operation throws: a
// read answers none, a write is only logged, and only a corrupt store is wiped.
void TestSecureStorage::anyThrownValueReachesNoCaller() {
    QFETCH(int, thrown);
    QFETCH(QString, operation);
    QFETCH(bool, duringRepair);
    QFETCH(QString, logged);

    FakeSecretStore store;
    seedAll(store);
    const auto before = store.entries;
    const FakeSecretStore::Op op = operation == QLatin1String("read")    ? FakeSecretStore::Op::Read
                                   : operation == QLatin1String("write") ? FakeSecretStore::Op::Write
                                                                         : FakeSecretStore::Op::Remove;
    // Queued ahead of the other failure, so it hits the first run and sets off the wipe. The retry
    // of the same operation then meets the failure queued below. Without it, that one hits the
    // first run directly.
    if (duringRepair)
        store.failNext(op, PlatformError(QStringLiteral("OtherError"), QStringLiteral("BadPaddingException")));
    store.failNext(op, [thrown] {
        if (thrown == 0)
            throw std::runtime_error("keyring bus went away");
        if (thrown == 1)
            throw std::logic_error("no such collection");
        // Not derived from std::exception, so only a catch-all handler stops it.
        throw 7;
    });
    SecureStorage storage(store);

    bool escaped = false;
    // Starts as a value no read gives, so the check for none below passes only if the read really
    // answered none.
    std::optional<QString> answer = QStringLiteral("unset");
    try {
        if (op == FakeSecretStore::Op::Read)
            answer = await(storage.getAccessToken());
        else if (op == FakeSecretStore::Op::Write)
            await(storage.saveTokens(QStringLiteral("access-s3cr3t-new"), QStringLiteral("refresh-s3cr3t-new")));
        else
            await(storage.clearTokens());
    } catch (...) {
        // Turned into a flag so that an escaped exception is reported as a failed check of this
        // row, whatever its type.
        escaped = true;
    }
    QVERIFY(!escaped);
    if (op == FakeSecretStore::Op::Read)
        QCOMPARE(answer, std::nullopt);
    if (duringRepair) {
        // In these rows the first run fails with bad padding, the store is wiped once, and the
        // retry fails with the odd value. For the write row that makes write, removeAll, write,
        // with the refresh token not reached.
        QCOMPARE(store.calls.count(QStringLiteral("removeAll")), 1);
        const QStringList failed = m_log->lines().filter(kRetryFailedLine);
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(logged), qPrintable(failed.first()));
    } else {
        QVERIFY(!store.calls.contains(QStringLiteral("removeAll")));
        QVERIFY(store.entries == before);
        const QStringList lines = m_log->lines().filter(kTransientLine);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(logged), qPrintable(lines.first()));
    }
}

// Each row names the write that fails and the full list of calls expected, so the rows show that
// the retry starts from the first write and not from the one that failed.
void TestSecureStorage::corruptWriteIsRepairedAndRetriedWhole_data() {
    QTest::addColumn<QString>("failingKey");
    QTest::addColumn<QStringList>("expectedCalls");

    QTest::newRow("access token write fails")
        << kAccess << QStringList{"write:access_token", "removeAll", "write:access_token", "write:refresh_token"};
    // The access token written just before the failure is wiped with the rest, so the retry
    // must write it again.
    QTest::newRow("refresh token write fails") << kRefresh
                                               << QStringList{"write:access_token", "write:refresh_token", "removeAll",
                                                              "write:access_token", "write:refresh_token"};
}

void TestSecureStorage::corruptWriteIsRepairedAndRetriedWhole() {
    QFETCH(QString, failingKey);
    QFETCH(QStringList, expectedCalls);

    FakeSecretStore store;
    seedAll(store);
    // Bound to one key: in the refresh token row the access token's write passes it by and
    // succeeds, and only the second write throws.
    store.failNext(FakeSecretStore::Op::Write,
                   PlatformError(QStringLiteral("OtherError"), QStringLiteral("BadPaddingException")), failingKey);
    SecureStorage storage(store);

    await(storage.saveTokens(QStringLiteral("access-s3cr3t-new"), QStringLiteral("refresh-s3cr3t-new")));

    // Compared before the reads below, which add their own entries to the list.
    QCOMPARE(store.calls, expectedCalls);
    QCOMPARE(await(storage.getAccessToken()), std::optional<QString>(QStringLiteral("access-s3cr3t-new")));
    QCOMPARE(await(storage.getRefreshToken()), std::optional<QString>(QStringLiteral("refresh-s3cr3t-new")));
    // The wipe takes everything, the user id included.
    QCOMPARE(await(storage.getUserId()), std::nullopt);
    QCOMPARE(m_log->count(kCorruptionLine), 1);
    QCOMPARE(m_log->count(kRetryFailedLine), 0);
}

void TestSecureStorage::failingRepairAnswersNone_data() {
    QTest::addColumn<bool>("wipeFails");
    QTest::addColumn<QStringList>("expectedCalls");

    QTest::newRow("retried read fails") << false << QStringList{"read:user_id", "removeAll", "read:user_id"};
    QTest::newRow("wipe fails") << true << QStringList{"read:user_id", "removeAll"};
}

// The repair itself goes wrong here, either in the wipe or in the retried read. In both cases the
// caller gets none and the log has one corruption line and one retry line.
void TestSecureStorage::failingRepairAnswersNone() {
    QFETCH(bool, wipeFails);
    QFETCH(QStringList, expectedCalls);

    FakeSecretStore store;
    seedAll(store);
    // With the user id put back after the wipe, a retried read that worked would answer it. The
    // none expected below therefore comes from the retry's failure, not from an empty store.
    store.afterRemoveAll = [](FakeSecretStore &s) { s.entries[kUserId] = QStringLiteral("user-after-repair"); };
    store.failNext(FakeSecretStore::Op::Read,
                   PlatformError(QStringLiteral("OtherError"), QStringLiteral("first: BadPadding")));
    const PlatformError second(QStringLiteral("AccessDenied"), QStringLiteral("second failure"));
    // With two reads queued, the first takes the bad padding error and the retry takes this one.
    // When the wipe is to fail, it throws before the store is cleared, and no second read follows.
    store.failNext(wipeFails ? FakeSecretStore::Op::RemoveAll : FakeSecretStore::Op::Read, second);
    SecureStorage storage(store);

    QCOMPARE(await(storage.getUserId()), std::nullopt);

    QCOMPARE(store.calls, expectedCalls);
    QCOMPARE(m_log->count(kCorruptionLine), 1);
    const QStringList failed = m_log->lines().filter(kRetryFailedLine);
    QCOMPARE(failed.size(), 1);
    // The line carries the second error; the first is already in the corruption line.
    QVERIFY2(failed.first().contains(second.textForm()), qPrintable(failed.first()));
    // A second failure is not judged again: no further wipe, no transient line.
    QCOMPARE(store.calls.count(QStringLiteral("removeAll")), 1);
    QCOMPARE(m_log->count(kTransientLine), 0);
}

void TestSecureStorage::transientWriteFailureIsSwallowed() {
    FakeSecretStore store;
    seedAll(store);
    const auto before = store.entries;
    // One storage serves all three failures below. That matters because the last checks are about
    // what it says across several calls.
    SecureStorage storage(store);
    const PlatformError denied(QStringLiteral("AccessDenied"), QStringLiteral("The keyring is locked"));

    store.failNext(FakeSecretStore::Op::Write, denied);
    await(storage.saveTokens(QStringLiteral("access-s3cr3t-a"), QStringLiteral("refresh-s3cr3t-a")));
    // The refresh token is not written after the access token failed.
    QCOMPARE(store.calls, QStringList{"write:access_token"});

    store.failNext(FakeSecretStore::Op::Write, denied);
    await(storage.saveUserId(QStringLiteral("user-s3cr3t-b")));

    // The failure hits the access token's removal, and the refresh token stays as well, as the
    // comparison with the seeded entries shows.
    store.failNext(FakeSecretStore::Op::Remove, denied);
    await(storage.clearTokens());

    QVERIFY(store.entries == before);
    // Each failure is handled alike; the first is said.
    QCOMPARE(m_log->count(kTransientLine), 1);
    // All three failures have the same text, so a count of 1 shows that the two later ones were
    // not logged in another wording either.
    QCOMPARE(m_log->count(denied.textForm()), 1);
}

// A keyring out of reach (offscreen, no session bus) fails every call, and a start makes several:
// the first failure is said with its error, every other one is handled as it was (a read answers
// none and is asked again next time, nothing is written or wiped) without a word. Damage found
// later is still said.
void TestSecureStorage::anUnreachableKeyringIsSaidOnce() {
    using Op = FakeSecretStore::Op;
    FakeSecretStore store;
    seedAll(store);
    const auto before = store.entries;
    const PlatformError first(QStringLiteral("NoBackendAvailable"), QStringLiteral("no session bus: first"));
    const PlatformError again(QStringLiteral("NoBackendAvailable"), QStringLiteral("no session bus: again"));
    // The queue matches the calls below exactly: six reads, two rounds of three, take one `first`
    // and five `again`. saveTokens() stops at its first failed write, so it and saveUserId() take
    // two writes, and clearTokens() takes one removal. That makes the nine calls listed.
    store.failNext(Op::Read, first);
    for (int i = 0; i < 5; ++i)
        store.failNext(Op::Read, again);
    store.failNext(Op::Write, again);
    store.failNext(Op::Write, again);
    store.failNext(Op::Remove, again);
    SecureStorage storage(store);

    // The second round shows that a failed read is not kept as an answer: each key goes to the
    // store once more.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(await(storage.getAccessToken()), std::nullopt);
        QCOMPARE(await(storage.getRefreshToken()), std::nullopt);
        QCOMPARE(await(storage.getUserId()), std::nullopt);
    }
    await(storage.saveTokens(QStringLiteral("access-s3cr3t-new"), QStringLiteral("refresh-s3cr3t-new")));
    await(storage.saveUserId(QStringLiteral("user-s3cr3t-new")));
    await(storage.clearTokens());

    QCOMPARE(store.calls, (QStringList{"read:access_token", "read:refresh_token", "read:user_id", "read:access_token",
                                       "read:refresh_token", "read:user_id", "write:access_token", "write:user_id",
                                       "remove:access_token"}));
    QVERIFY(store.entries == before);
    const QStringList said = m_log->lines().filter(QStringLiteral("SecureStorage:"));
    QCOMPARE(said.size(), 1);
    // The line must hold the first error's text, which differs from the others in its last word.
    QVERIFY2(said.first().contains(kTransientLine) && said.first().contains(first.textForm()), qPrintable(said.first()));

    // Damage still leads to a wipe and its own log line after the transient one was said. No hook
    // refills the store here, so the retried read finds nothing and answers none.
    store.failNext(Op::Read, PlatformError(QStringLiteral("OtherError"), QStringLiteral("BadPaddingException")));
    QCOMPARE(await(storage.getAccessToken()), std::nullopt);
    QCOMPARE(m_log->count(kCorruptionLine), 1);
    QCOMPARE(m_log->count(kTransientLine), 1);
}

// A repair is several calls long: failed read, wipe, retry. Another operation asked meanwhile has
// to wait for all of them, or its result could be wiped.
void TestSecureStorage::overlappingCallsDoNotInterleaveWithRepair() {
    FakeSecretStore store;
    // Makes the read wait inside the store, so the write is asked while the read is still under
    // way.
    store.yieldFirst = true;
    store.entries = {{kAccess, QStringLiteral("access-s3cr3t-old")}};
    store.failNext(FakeSecretStore::Op::Read,
                   PlatformError(QStringLiteral("OtherError"), QStringLiteral("Decryption failed")));
    SecureStorage storage(store);

    // Both start at once; the second call's write must not fall between the first call's
    // failed read and its wipe.
    auto reading = storage.getAccessToken();
    // Both tasks are held in variables and awaited only afterwards; awaiting the first at once
    // would leave nothing to overlap.
    auto writing = storage.saveUserId(QStringLiteral("user-7"));
    QCOMPARE(await(std::move(reading)), std::nullopt);
    await(std::move(writing));

    // The write comes after the retried read. Had it landed between the failed read and the wipe,
    // the wipe would have deleted "user-7", and the last check would find none.
    QCOMPARE(store.calls, (QStringList{"read:access_token", "removeAll", "read:access_token", "write:user_id"}));
    QCOMPARE(await(storage.getUserId()), std::optional<QString>(QStringLiteral("user-7")));
}

// The store answers one job at a time: a read asked while the same key's read is under way takes
// its answer, unless a write was asked in between, whose value it must see.
void TestSecureStorage::readsOfOneKeyAtOnceShareOneJob() {
    FakeSecretStore store;
    // Without the wait the first read would be finished before the second is asked, and the test
    // would not see two callers sharing a read under way.
    store.yieldFirst = true;
    seedAll(store);
    SecureStorage storage(store);

    auto first = storage.getAccessToken();
    auto second = storage.getAccessToken();
    auto userId = storage.getUserId();
    // Given no refresh token, so it makes a single write and the call list stays short.
    auto writing = storage.saveTokens(QStringLiteral("access-s3cr3t-new"), std::nullopt);
    auto afterWrite = storage.getAccessToken();
    QCOMPARE(await(std::move(first)), std::optional<QString>(QStringLiteral("access-s3cr3t-old")));
    QCOMPARE(await(std::move(second)), std::optional<QString>(QStringLiteral("access-s3cr3t-old")));
    QCOMPARE(await(std::move(userId)), std::optional<QString>(QStringLiteral("user-42")));
    await(std::move(writing));
    QCOMPARE(await(std::move(afterWrite)), std::optional<QString>(QStringLiteral("access-s3cr3t-new")));
    // Four reads and one write were asked, but only four calls were made: `second` took the answer
    // of `first`. `afterWrite` was asked after the write and got a call of its own.
    QCOMPARE(store.calls, (QStringList{"read:access_token", "read:user_id", "write:access_token", "read:access_token"}));

    // An answered read stands until a write is asked: the API client, the analytics and the
    // session check each read the tokens at start, and only one job goes to the keyring. Any write
    // counts for every key (the user id was read before the tokens were written).
    QCOMPARE(await(storage.getAccessToken()), std::optional<QString>(QStringLiteral("access-s3cr3t-new")));
    QCOMPARE(await(storage.getUserId()), std::optional<QString>(QStringLiteral("user-42")));
    QCOMPARE(await(storage.getUserId()), std::optional<QString>(QStringLiteral("user-42")));
    // Skips the four calls checked above. Of the three reads since, the access token's was
    // answered from what `afterWrite` had read, the first user id read went to the store, and the
    // second took its answer.
    QCOMPARE(store.calls.mid(4), QStringList{"read:user_id"});
    await(storage.clearTokens());
    QCOMPARE(await(storage.getAccessToken()), std::nullopt);
    // Removing tokens counts as a write too: the answer kept before it is dropped, and the next
    // read goes to the store instead of handing out a token that is gone.
    QCOMPARE(store.calls.last(), QStringLiteral("read:access_token"));
}

void TestSecureStorage::failedOrWipedReadsAreAskedAgain() {
    FakeSecretStore store;
    seedAll(store);
    SecureStorage storage(store);

    // A transient failure answers none this time only.
    store.failNext(FakeSecretStore::Op::Read, PlatformError(QStringLiteral("NoBackendAvailable"), std::nullopt), kAccess);
    QCOMPARE(await(storage.getAccessToken()), std::nullopt);
    QCOMPARE(await(storage.getAccessToken()), std::optional<QString>(QStringLiteral("access-s3cr3t-old")));
    // Two calls for two reads, so the none of the failed read was not kept.
    QCOMPARE(store.calls, (QStringList{"read:access_token", "read:access_token"}));

    // A corrupt entry wipes the store: what was read of the other keys is gone too.
    QCOMPARE(await(storage.getUserId()), std::optional<QString>(QStringLiteral("user-42")));
    store.failNext(FakeSecretStore::Op::Read, PlatformError(QStringLiteral("OtherError"), QStringLiteral("BadPadding")),
                   kRefresh);
    QCOMPARE(await(storage.getRefreshToken()), std::nullopt);
    // The user id was read successfully just before. Had that answer outlived the wipe, the caller
    // would still get "user-42" although the store is empty.
    QCOMPARE(await(storage.getUserId()), std::nullopt);
    QCOMPARE(store.calls.mid(2),
             (QStringList{"read:user_id", "read:refresh_token", "removeAll", "read:refresh_token", "read:user_id"}));
}

void TestSecureStorage::operationOutlivesItsStorage() {
    // The storage goes away while the first write waits; the operation finishes on the store it
    // holds and touches nothing of the storage (the sanitizer build catches any such touch).
    auto store = std::make_shared<FakeSecretStore>();
    // Keeps the first write waiting, so the storage can be destroyed in the middle of the
    // operation. Without it both writes would be over before reset().
    store->yieldFirst = true;
    // Handed over as a shared pointer, so the operation can hold the store itself. The other
    // in-memory cases pass a reference and declare the store before the storage, so that it is
    // destroyed after it.
    auto storage = std::make_unique<SecureStorage>(store);
    auto saving = storage->saveTokens(QStringLiteral("access-s3cr3t-new"), QStringLiteral("refresh-s3cr3t-new"));
    storage.reset();
    await(std::move(saving));
    // The second write is asked for when the storage no longer exists, so its presence here shows
    // that the operation ran to its end.
    QCOMPARE(store->calls, (QStringList{"write:access_token", "write:refresh_token"}));
    QCOMPARE(store->entries[kRefresh], QStringLiteral("refresh-s3cr3t-new"));
}

void TestSecureStorage::saveTokensWritesRefreshOnlyWhenGiven_data() {
    QTest::addColumn<QVariant>("refresh"); // null: no refresh token given
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<QString>("expectedRefresh");

    QTest::newRow("with refresh token") << QVariant("refresh-s3cr3t-new")
                                        << QStringList{"write:access_token", "write:refresh_token"} << "refresh-s3cr3t-new";
    // The old refresh token is expected to stay: leaving the argument out means "do not touch it",
    // not "remove it".
    QTest::newRow("access token only") << QVariant() << QStringList{"write:access_token"} << "refresh-s3cr3t-old";
}

void TestSecureStorage::saveTokensWritesRefreshOnlyWhenGiven() {
    QFETCH(QVariant, refresh);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QString, expectedRefresh);

    FakeSecretStore store;
    seedAll(store);
    SecureStorage storage(store);

    await(storage.saveTokens(QStringLiteral("access-s3cr3t-new"),
                             refresh.isNull() ? std::nullopt : std::optional<QString>(refresh.toString())));

    // Checked ahead of the reads, which would otherwise be in the list too.
    QCOMPARE(store.calls, expectedCalls);
    QCOMPARE(await(storage.getAccessToken()), std::optional<QString>(QStringLiteral("access-s3cr3t-new")));
    QCOMPARE(await(storage.getRefreshToken()), std::optional<QString>(expectedRefresh));
    QCOMPARE(await(storage.getUserId()), std::optional<QString>(QStringLiteral("user-42")));
    // An operation that succeeds logs nothing under this name.
    QVERIFY(m_log->lines().filter(QStringLiteral("SecureStorage:")).isEmpty());
}

void TestSecureStorage::clearTokensKeepsUserId() {
    FakeSecretStore store;
    seedAll(store);
    SecureStorage storage(store);

    await(storage.clearTokens());

    // Two single removals and no removeAll(), which would take the user id as well.
    QCOMPARE(store.calls, (QStringList{"remove:access_token", "remove:refresh_token"}));
    QCOMPARE(await(storage.getAccessToken()), std::nullopt);
    QCOMPARE(await(storage.getRefreshToken()), std::nullopt);
    QCOMPARE(await(storage.getUserId()), std::optional<QString>(QStringLiteral("user-42")));
}

// --- the real keyring -------------------------------------------------------------------------

QString TestSecureStorage::uniqueService() const {
    // A random name for each test keeps it apart from the user's real entries, from other runs at
    // the same time and from leftovers of a run that was broken off.
    return QStringLiteral("PyloHub-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Last-resort cleanup with the keyring's own tool, whatever the store under test did.
void TestSecureStorage::forgetService(const QString &service, const QStringList &keys) {
    for (const QString &key : keys) {
        // The exit code is ignored on purpose, since the entry is usually gone already when this
        // runs.
        int code = 0;
        runTool(QStringLiteral("secret-tool"),
                {QStringLiteral("clear"), QStringLiteral("server"), service, QStringLiteral("user"), key}, &code);
    }
}

void TestSecureStorage::keyringRoundTripStaysEncrypted() {
    REQUIRE_KEYRING();
    const QString service = uniqueService();
    m_servicesToForget << service;
    // New for each run, so a match in the file search below can only stem from this run and not
    // from an older file.
    const QString unique = QUuid::createUuid().toString(QUuid::Id128);
    const QString access = QStringLiteral("access-s3cr3t-") + unique;
    // The Cyrillic part checks that text outside ASCII comes back unchanged through both the
    // storage and secret-tool.
    const QString refresh = QStringLiteral("refresh-s3cr3t-Ключ-") + unique;

    // Declared before the storage that refers to it, so it is destroyed after it.
    KeychainSecretStore keychain(service, SecureStorage::allKeys());
    SecureStorage storage(keychain);
    await(storage.saveTokens(access, refresh));
    await(storage.saveUserId(QStringLiteral("user-") + unique));

    QCOMPARE(await(storage.getAccessToken()), std::optional<QString>(access));
    QCOMPARE(await(storage.getRefreshToken()), std::optional<QString>(refresh));
    QCOMPARE(await(storage.getUserId()), std::optional<QString>(QStringLiteral("user-") + unique));
    QVERIFY2(m_log->lines().filter(QStringLiteral("SecureStorage:")).isEmpty(), qPrintable(m_log->all()));

    // The keyring itself holds the values...
    QCOMPARE(secretToolLookup(service, kAccess), std::optional<QString>(access));
    QCOMPARE(secretToolLookup(service, kRefresh), std::optional<QString>(refresh));

    // ...and nothing under HOME holds them in the clear (no plain-text fallback file).
    const QString home =
        qEnvironmentVariableIsSet("PYLO_TEST_HOME") ? qEnvironmentVariable("PYLO_TEST_HOME") : QDir::homePath();
    // A home directory that does not exist would give an empty list of files, and the search below
    // would pass without having looked at anything.
    QVERIFY2(QFileInfo(home).isDir(), qPrintable(home));
    for (const QString &secret : {access, refresh}) {
        const QStringList hits = filesContaining(home, secret);
        QVERIFY2(hits.isEmpty(), qPrintable(QStringLiteral("token in the clear in: ") + hits.join(QLatin1Char(' '))));
    }

    await(storage.clearTokens());
    QCOMPARE(await(storage.getAccessToken()), std::nullopt);
    // The same lookup found the access token earlier in this test, so none here means it was
    // deleted, not that the tool failed.
    QCOMPARE(secretToolLookup(service, kAccess), std::nullopt);
    QCOMPARE(secretToolLookup(service, kRefresh), std::nullopt);
    QCOMPARE(secretToolLookup(service, kUserId), std::optional<QString>(QStringLiteral("user-") + unique));

    // Called on the keychain store itself, since clearTokens() leaves the user id behind.
    await(keychain.removeAll());
    QCOMPARE(secretToolLookup(service, kUserId), std::nullopt);
}

void TestSecureStorage::keyringAbsentEntries() {
    REQUIRE_KEYRING();
    const QString service = uniqueService();
    m_servicesToForget << service;
    KeychainSecretStore keychain(service, SecureStorage::allKeys());

    // Absent entries are no error, in any operation.
    QCOMPARE(await(keychain.read(kAccess)), std::nullopt);
    // There is nothing to compare for these two; an exception from either would leave the test and
    // fail it.
    await(keychain.remove(kAccess));
    await(keychain.removeAll());

    SecureStorage storage(keychain);
    QCOMPARE(await(storage.getRefreshToken()), std::nullopt);
    await(storage.clearTokens());
    QVERIFY2(m_log->lines().filter(QStringLiteral("SecureStorage:")).isEmpty(), qPrintable(m_log->all()));
}

void TestSecureStorage::keyringRemoveAllDeletesKnownAndWrittenKeys() {
    REQUIRE_KEYRING();
    const QString service = uniqueService();
    m_servicesToForget << service;
    const QString value = QStringLiteral("value-s3cr3t-") + QUuid::createUuid().toString(QUuid::Id128);

    // "known" is written behind this store's back; "extra" through it.
    KeychainSecretStore writer(service, {});
    await(writer.write(QStringLiteral("known"), value));
    KeychainSecretStore keychain(service, {QStringLiteral("known")});
    await(keychain.write(QStringLiteral("extra"), value));
    // Both entries have to be seen first; without that, the none after removeAll() would prove
    // nothing.
    QCOMPARE(secretToolLookup(service, QStringLiteral("known")), std::optional<QString>(value));
    QCOMPARE(secretToolLookup(service, QStringLiteral("extra")), std::optional<QString>(value));

    await(keychain.removeAll());

    QCOMPARE(secretToolLookup(service, QStringLiteral("known")), std::nullopt);
    QCOMPARE(secretToolLookup(service, QStringLiteral("extra")), std::nullopt);
    QCOMPARE(await(keychain.read(QStringLiteral("extra"))), std::nullopt);
}

// A read that misses its deadline must end in a PlatformError with the code Timeout. The "timeout"
// row above expects SecureStorage to treat that code as passing trouble, so a slow keyring does
// not cause a wipe.
void TestSecureStorage::keyringThatDoesNotAnswerInTimeIsATimeout() {
    REQUIRE_KEYRING();
    const QString service = uniqueService();
    m_servicesToForget << service;
    // No keyring answers within no time at all.
    KeychainSecretStore hasty(service, {}, std::chrono::milliseconds(0));
    try {
        await(hasty.read(kAccess));
        // Reached only if the read answers; QFAIL then records the failure and leaves the test.
        QFAIL("a read past its deadline answered");
    } catch (const pylo::core::PlatformError &e) {
        QCOMPARE(e.code(), QStringLiteral("Timeout"));
    }
    QVERIFY2(m_log->all().contains(QStringLiteral("did not finish within 0 ms")), qPrintable(m_log->all()));
    // The job left behind ends by itself; the keyring goes on answering.
    KeychainSecretStore patient(service, {});
    // The same service and key with the default time limit: the read abandoned above must not
    // block or spoil the next one. Nothing was ever stored there, so the answer is none.
    QCOMPARE(await(patient.read(kAccess)), std::nullopt);
}

void TestSecureStorage::keyringReadAheadIsTakenOnceAndDroppedByAWrite() {
    REQUIRE_KEYRING();
    const QString service = uniqueService();
    m_servicesToForget << service;
    KeychainSecretStore store(service, SecureStorage::allKeys());
    // Gives true only for a Timeout error. The store itself has the default limit, so a timeout
    // here points to the zero limit of the read ahead. A read that answers gives false.
    const auto timesOut = [&store](const QString &key) {
        try {
            await(store.read(key));
        } catch (const pylo::core::PlatformError &e) {
            return e.code() == QStringLiteral("Timeout");
        }
        return false;
    };
    // A read ahead with no time to answer shows itself as a timeout to the read that takes it.
    KeychainSecretStore::readAhead(service, {kAccess, kUserId}, std::chrono::milliseconds(0));
    // No entry is stored under this second name, so it need not be added to the list for
    // cleanup().
    KeychainSecretStore::readAhead(uniqueService(), {kRefresh}, std::chrono::milliseconds(0));
    QVERIFY(timesOut(kAccess));
    // The first read used up the prepared answer; this one asks the keyring itself and gets none
    // in the normal way.
    QVERIFY(!timesOut(kAccess));
    QVERIFY(!timesOut(kRefresh)); // another service's
    // Written meanwhile: the answer read ahead is out of date and goes.
    const QString id = QStringLiteral("user-s3cr3t-") + QUuid::createUuid().toString(QUuid::Id128);
    // No read of the user id may come before this write, as it would take the prepared answer. If
    // the write left that answer in place, the read below would throw a timeout instead of giving
    // the new value.
    await(store.write(kUserId, id));
    QCOMPARE(await(store.read(kUserId)), std::optional<QString>(id));
}

// Sets up a QCoreApplication without a GUI, which provides the event loop that timers and keyring
// jobs need and lets the suite run without a display.
QTEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_secure_storage.moc"
