// One running instance per user over a real local socket: what a message may be, the hand-over
// of a later launch's arguments, input that must not stop the reader, and a socket left behind
// by a crashed instance.
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUuid>

#include "app/single_instance.h"
#include "log_capture.h"

using pylo::hub::SingleInstance;
using Claim = pylo::hub::SingleInstance::Claim;

// Drives the single-instance channel from both ends inside one process. Message parsing and pipe
// naming are checked as plain functions, while the other tests open real local sockets. There the
// primary claims the key first, a signal spy is attached next, and only then does another instance
// or a raw socket connect, since a signal sent before the spy exists would be lost. Waiting on the
// spy turns the event loop in which the primary reads. The socket tests each draw a fresh key, so
// they share no server name and can run in any order.
class TstSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void aLaterLaunchHandsItsArgumentsOver_data();
    void aLaterLaunchHandsItsArgumentsOver();
    void badInputIsIgnoredAndTheReaderGoesOn_data();
    void badInputIsIgnoredAndTheReaderGoesOn();
    void theChannelIsTheUsersOwn();
    void theWindowsPipeIsTheUsersOwn_data();
    void theWindowsPipeIsTheUsersOwn();
    void aSocketLeftByACrashIsReplaced();

private:
    // Id128 writes the UUID as 32 hex digits without braces or hyphens, so the key is 42 plain
    // characters. That suits a file name and keeps the socket path short enough for sun_path.
    static QString freshKey() { return QStringLiteral("pylo_test_") + QUuid::createUuid().toString(QUuid::Id128); }
};

namespace {
// Needs a size of at least 2, because the brackets take two bytes: padded(5) is "[", three spaces
// and "]".
QByteArray padded(qsizetype size) {
    // "[" spaces "]": valid JSON of exactly `size` bytes.
    return '[' + QByteArray(size - 2, ' ') + ']';
}
} // namespace

void TstSingleInstance::messages_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QByteArray("[]") << true << QStringList{};
    QTest::newRow("texts") << QByteArray(R"(["--x","ü ж"])") << true << QStringList{"--x", "ü ж"};
    // The length is given because a constructor that measures the text would stop at the zero byte
    // and drop the tail: 5 bytes of JSON, the zero and 7 of garbage make 13.
    QTest::newRow("cut at the first zero byte") << QByteArray("[\"a\"]\0garbage", 13) << true << QStringList{"a"};
    // This row and the next are both well-formed empty arrays, so their size is the only thing
    // that can decide between them.
    QTest::newRow("exactly the limit") << padded(SingleInstance::kMaxMessageBytes) << true << QStringList{};
    QTest::newRow("one byte over the limit") << padded(SingleInstance::kMaxMessageBytes + 1) << false << QStringList{};
    // No bytes at all is refused, whereas an empty argument list is the two bytes "[]".
    QTest::newRow("empty") << QByteArray() << false << QStringList{};
    QTest::newRow("partial") << QByteArray(R"(["a",)") << false << QStringList{};
    QTest::newRow("not JSON") << QByteArray("hello") << false << QStringList{};
    QTest::newRow("an object") << QByteArray(R"({"a":1})") << false << QStringList{};
    QTest::newRow("a text") << QByteArray(R"("a")") << false << QStringList{};
    // One element of the wrong type refuses the whole message; the texts before it are not kept.
    QTest::newRow("a number among texts") << QByteArray(R"(["a",1])") << false << QStringList{};
    QTest::newRow("nested array") << QByteArray(R"([["a"]])") << false << QStringList{};
    // The bytes FF and FE occur nowhere in valid UTF-8, so this fails on encoding although the
    // brackets and quotes are in order.
    QTest::newRow("not UTF-8") << QByteArray("[\"\xff\xfe\"]") << false << QStringList{};
}

void TstSingleInstance::messages() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QStringList, arguments);
    const auto parsed = SingleInstance::parseMessage(bytes);
    QCOMPARE(parsed.has_value(), accepted);
    // A refused message has no value to dereference. QCOMPARE leaves the function on a mismatch,
    // so here `accepted` also tells whether `parsed` holds one.
    if (accepted)
        QCOMPARE(*parsed, arguments);
}

void TstSingleInstance::aLaterLaunchHandsItsArgumentsOver_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    // The trailing empty text must arrive as a third element, not be dropped.
    QTest::newRow("some") << QStringList{"--minimized", "ü", ""};
    QTest::newRow("long") << QStringList{QString(8000, QLatin1Char('a'))};
}

void TstSingleInstance::aLaterLaunchHandsItsArgumentsOver() {
    QFETCH(QStringList, arguments);
    const QString key = freshKey();
    SingleInstance first(key);
    QCOMPARE(first.claim({}), Claim::Primary);
    QVERIFY(first.isListening());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    SingleInstance second(key);
    QCOMPARE(second.claim(arguments), Claim::HandedOver);
    QVERIFY(!second.isListening());
    // wait() counts only a signal sent while it runs. The primary lives in this same thread, so
    // the second claim has to return without waiting for the primary to deliver the arguments.
    QVERIFY(received.wait());
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.front().front().toStringList(), arguments);
    // The empty list goes over the wire as "[]".
    QCOMPARE(SingleInstance::encodeMessage({}), QByteArray("[]"));

    // The primary keeps receiving.
    SingleInstance third(key);
    QCOMPARE(third.claim({"again"}), Claim::HandedOver);
    QVERIFY(received.wait());
    // The spy still holds the first hand-over, so the new one is its last entry.
    QCOMPARE(received.last().front().toStringList(), QStringList{"again"});
}

void TstSingleInstance::badInputIsIgnoredAndTheReaderGoesOn_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << QByteArray("\x01\x02 not json");
    QTest::newRow("partial") << QByteArray(R"(["half)");
    QTest::newRow("an object") << QByteArray(R"({"args":[]})");
    // Well-formed JSON of 40004 bytes, so its size is the only ground for ignoring it.
    QTest::newRow("over the limit") << QByteArray(R"([")") + QByteArray(40000, 'a') + QByteArray(R"("])");
    // A launch that connects and closes without sending a byte.
    QTest::newRow("nothing") << QByteArray();
}

void TstSingleInstance::badInputIsIgnoredAndTheReaderGoesOn() {
    QFETCH(QByteArray, bytes);
    const QString key = freshKey();
    SingleInstance first(key);
    QCOMPARE(first.claim({}), Claim::Primary);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    pylo::test::LogCapture log;

    QLocalSocket raw;
    raw.connectToServer(first.serverName());
    QVERIFY(raw.waitForConnected(5000));
    raw.write(bytes);
    raw.flush();
    // Closing marks the end of the message; the local socket first writes out what is still
    // pending.
    raw.disconnectFromServer();
    // Waiting for the log line turns the event loop so that the primary can read the bad input,
    // and makes sure it is dealt with before the good launch starts.
    QTRY_VERIFY(log.contains(QStringLiteral("[MultiInstanceHandler]: ERROR: ignored")));

    SingleInstance next(key);
    QCOMPARE(next.claim({"ok"}), Claim::HandedOver);
    QVERIFY(received.wait());
    // Exactly one signal: the ignored input produced none, not even an empty list.
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.front().front().toStringList(), QStringList{"ok"});
}

void TstSingleInstance::theChannelIsTheUsersOwn() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QVERIFY(!runtime.isEmpty());
    SingleInstance instance(freshKey());
    // The full path is known from construction on, before anything is claimed.
    QVERIFY(instance.serverName().startsWith(runtime + QLatin1Char('/')));
    QCOMPARE(instance.claim({}), Claim::Primary);
    const QFileInfo socket(instance.serverName());
    QVERIFY(socket.exists());
    // Masking with these bits leaves the owner's out of the comparison: mode 0700 gives nothing
    // and passes, 0755 leaves read and execute bits and fails.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(socket.permissions() & others, QFileDevice::Permissions{});
}

// Windows pipe names are one namespace for the whole machine: the pipe carries the user's identity,
// so that another user's launch never reaches (or takes the name of) this user's instance, and no
// two users' names meet however their accounts are spelt.
void TstSingleInstance::theWindowsPipeIsTheUsersOwn_data() {
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("name");
    const QString key = SingleInstance::kDefaultKey;
    QTest::newRow("a security identifier")
        << "S-1-5-21-1004336348-1177238915-682003330-1001" << key + "-S-1-5-21-1004336348-1177238915-682003330-1001";
    // Differs from the row above in the last digit alone, and so must the name.
    QTest::newRow("another user's") << "S-1-5-21-1004336348-1177238915-682003330-1002"
                                    << key + "-S-1-5-21-1004336348-1177238915-682003330-1002";
    // Letters, digits and hyphens stay as they are; the backslash becomes its byte value, %5C.
    QTest::newRow("a domain and an account") << "UNIVERSITY\\ivanov" << key + "-UNIVERSITY%5Civanov";
    QTest::newRow("a Cyrillic account") << "ПК\\Иван" << key + "-%D0%9F%D0%9A%5C%D0%98%D0%B2%D0%B0%D0%BD";
    // Both Cyrillic accounts have four letters after the same prefix, so replacing each letter
    // with one placeholder would make their names equal. Escaping the UTF-8 bytes keeps them
    // apart: "П" is D0 9F, written %D0%9F.
    QTest::newRow("another Cyrillic account") << "ПК\\Пётр" << key + "-%D0%9F%D0%9A%5C%D0%9F%D1%91%D1%82%D1%80";
}

void TstSingleInstance::theWindowsPipeIsTheUsersOwn() {
    QFETCH(QString, identity);
    QFETCH(QString, name);
    QCOMPARE(SingleInstance::windowsPipeName(SingleInstance::kDefaultKey, identity), name);
    // Windows allows no backslash in the part of a pipe's name that follows the pipe prefix.
    QVERIFY(!name.contains(QLatin1Char('\\')));
    QVERIFY(name != SingleInstance::kDefaultKey);
}

void TstSingleInstance::aSocketLeftByACrashIsReplaced() {
    const QString key = freshKey();
    SingleInstance instance(key);
    // What a crashed instance leaves: a bound socket file that nobody listens on any more.
    const QByteArray path = QFile::encodeName(instance.serverName());
    // A plain socket is used because closing it leaves its file in place, whereas a QLocalServer
    // removes its own on closing.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that the zeroed structure still has a terminating zero after the path.
    QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(instance.serverName()));

    // The file exists but a connection to it is refused, so the claim must take the name over
    // instead of treating the file as a running instance.
    QCOMPARE(instance.claim({}), Claim::Primary);
    QSignalSpy received(&instance, &SingleInstance::argumentsReceived);
    // A later launch reaching the instance shows that the replaced socket really accepts
    // connections at the same path.
    SingleInstance later(key);
    QCOMPARE(later.claim({"after crash"}), Claim::HandedOver);
    QVERIFY(received.wait());
    QCOMPARE(received.front().front().toStringList(), QStringList{"after crash"});
}

// Local sockets need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_single_instance.moc"
