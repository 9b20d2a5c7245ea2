// The crash logs and the two error handlers: what is masked, the entry's exact form, when a log
// rotates, what an unwritable directory does, and the usage events the handlers record into a
// real analytics file.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "analytics_test_support.h"
#include "app/app_log.h"
#include "app/crash_handler.h"
#include "app/crash_log.h"
#include "error/exceptions.h"
#include "log_capture.h"
#include "utils/detach.h"

using namespace pylo::hub;
using namespace std::chrono;
using analytics_test::Bench;
using analytics_test::props;
using pylo::test::await;

class TstCrashLog : public QObject {
    Q_OBJECT

private slots:
    void masksSecretsOnly_data();
    void masksSecretsOnly();
    void timestampShowsMicrosecondsOnlyWhenThere_data();
    void timestampShowsMicrosecondsOnlyWhenThere();
    void entryHasItsExactForm();
    void rotatesOnlyAboveOneMebibyte_data();
    void rotatesOnlyAboveOneMebibyte();
    void anUnwritableDirectoryIsLoggedAndSurvived();
    void theTopLevelHandlerRecordsWritesAndLogs();
    void theViewHandlerWritesItsOwnLog();
    void detachedWorkReachesTheInstalledHandler();
    void aFailingRecorderDoesNotStopTheLog();
    void aRecordingThatFailsLaterIsLoggedAndNotHandledAgain_data();
    void aRecordingThatFailsLaterIsLoggedAndNotHandledAgain();
};

namespace {

const QString kJwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.sig-_nature123");

QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeBytes(const QString &path, qint64 size, char fill) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(QByteArray(size, fill)), size);
}

system_clock::time_point at(QDate date, QTime time, int extraMicros) {
    const qint64 ms = QDateTime(date, time).toMSecsSinceEpoch();
    return system_clock::time_point(duration_cast<system_clock::duration>(milliseconds(ms) + microseconds(extraMicros)));
}

class Boom : public pylo::core::Exception {
public:
    using Exception::Exception;
    QString typeName() const override { return QStringLiteral("FormatException"); }
};

QCoro::Task<> failLater(QString message) {
    co_await QCoro::sleepFor(0ms);
    throw Boom(std::move(message));
}

// Takes every recording and fails it once it has waited, as a store that went away might.
class LateFailingAnalytics final : public AnalyticsRepository {
public:
    int calls = 0;
    QCoro::Task<> track(QString, pylo::core::Json) override {
        ++calls;
        return failLater(QStringLiteral("the analytics store is gone"));
    }
    QCoro::Task<> trackTiming(QString name, std::chrono::microseconds, pylo::core::Json props) override {
        return track(std::move(name), std::move(props));
    }
    QCoro::Task<> startSession() override { co_return; }
    QCoro::Task<AnalyticsConsent> getConsent() override { co_return AnalyticsConsent::granted; }
    QCoro::Task<> setConsent(AnalyticsConsent) override { co_return; }
};

int entriesIn(const QString &path) { return int(readAll(path).count("\nStack: ")); }

} // namespace

void TstCrashLog::masksSecretsOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString H = kHiddenToken;
    QTest::newRow("web token inside text") << "Bearer " + kJwt + " rejected"
                                           << "Bearer " + H + " rejected";
    QTest::newRow("two tokens") << kJwt + "," + kJwt << H + "," + H;
    QTest::newRow("eyJ with one further run") << "eyJabc.def rest"
                                              << "eyJabc.def rest";
    QTest::newRow("eyJ alone") << "eyJabc"
                               << "eyJabc";
    QTest::newRow("case matters") << "EYJabc.def.ghi eYJabc.def.ghi"
                                  << "EYJabc.def.ghi eYJabc.def.ghi";
    QTest::newRow("token ends at a foreign character") << "x" + kJwt + "!y"
                                                       << "x" + H + "!y";
    QTest::newRow("opaque refresh token member") << R"(body {"refresh_token":"r-123.opaque","user":"bob"})"
                                                 << R"(body {"refresh_token":")" + H + R"(","user":"bob"})";
    QTest::newRow("access token member with spaces") << R"({"access_token" : "abc"})"
                                                     << R"({"access_token" : ")" + H + R"("})";
    QTest::newRow("password with an escaped quote") << R"({"password":"se\"cret","username":"bob"})"
                                                    << R"({"password":")" + H + R"(","username":"bob"})";
    QTest::newRow("other members untouched") << R"({"username":"bob","token_type":"bearer"})"
                                             << R"({"username":"bob","token_type":"bearer"})";
    QTest::newRow("empty") << ""
                           << "";
}

void TstCrashLog::masksSecretsOnly() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(maskSecrets(text), expected);
}

void TstCrashLog::timestampShowsMicrosecondsOnlyWhenThere_data() {
    QTest::addColumn<int>("millis");
    QTest::addColumn<int>("micros");
    QTest::addColumn<QString>("expected");
    QTest::newRow("micro digits") << 123 << 456 << "2026-03-02T14:05:09.123456";
    QTest::newRow("no micro digits") << 123 << 0 << "2026-03-02T14:05:09.123";
    QTest::newRow("whole second") << 0 << 0 << "2026-03-02T14:05:09.000";
    QTest::newRow("leading zero micros") << 7 << 5 << "2026-03-02T14:05:09.007005";
}

void TstCrashLog::timestampShowsMicrosecondsOnlyWhenThere() {
    QFETCH(int, millis);
    QFETCH(int, micros);
    QFETCH(QString, expected);
    QCOMPARE(crashTimestamp(at(QDate(2026, 3, 2), QTime(14, 5, 9, millis), micros)), expected);
}

void TstCrashLog::entryHasItsExactForm() {
    QTemporaryDir dir;
    const auto when = at(QDate(2026, 3, 2), QTime(14, 5, 9, 123), 456);
    QVERIFY(appendCrashLog(dir.path(), CrashLogFile::unhandled(), "StateError: " + kJwt, "#0 main", when));
    QVERIFY(appendCrashLog(dir.path(), CrashLogFile::view(), "FormatException: bad", "null", when));
    QCOMPARE(QString::fromUtf8(readAll(dir.filePath("crash.log"))),
             QStringLiteral("[2026-03-02T14:05:09.123456] Error: StateError: [TOKEN_HIDDEN]\nStack: #0 main\n\n"));
    // Entries are appended; the stack trace is written as given, unmasked.
    QVERIFY(appendCrashLog(dir.path(), CrashLogFile::unhandled(), "second", kJwt, when));
    QCOMPARE(QString::fromUtf8(readAll(dir.filePath("crash.log"))),
             QStringLiteral("[2026-03-02T14:05:09.123456] Error: StateError: [TOKEN_HIDDEN]\nStack: #0 main\n\n"
                            "[2026-03-02T14:05:09.123456] Error: second\nStack: ") +
                 kJwt + "\n\n");
    QCOMPARE(QString::fromUtf8(readAll(dir.filePath("ui_crash.log"))),
             QStringLiteral("[2026-03-02T14:05:09.123456] UI Error: FormatException: bad\nStack: null\n\n"));
}

void TstCrashLog::rotatesOnlyAboveOneMebibyte_data() {
    QTest::addColumn<bool>("view");
    QTest::addColumn<qint64>("existing");
    QTest::addColumn<bool>("rotated");
    for (const bool view : {false, true}) {
        const char *kind = view ? "ui" : "crash";
        QTest::addRow("%s: missing file", kind) << view << qint64(-1) << false;
        QTest::addRow("%s: exactly 1 MiB", kind) << view << kCrashLogRotateAbove << false;
        QTest::addRow("%s: one byte more", kind) << view << kCrashLogRotateAbove + 1 << true;
    }
}

void TstCrashLog::rotatesOnlyAboveOneMebibyte() {
    QFETCH(bool, view);
    QFETCH(qint64, existing);
    QFETCH(bool, rotated);
    QTemporaryDir dir;
    const CrashLogFile file = view ? CrashLogFile::view() : CrashLogFile::unhandled();
    const QString current = dir.filePath(file.fileName);
    const QString old = dir.filePath(file.rotatedName);
    writeBytes(old, 10, 'o'); // an earlier generation, replaced by a rotation
    if (existing >= 0)
        writeBytes(current, existing, 'x');
    QVERIFY(appendCrashLog(dir.path(), file, QStringLiteral("later"), QStringLiteral("null")));
    const QByteArray now = readAll(current);
    QVERIFY(now.endsWith("later\nStack: null\n\n"));
    if (rotated) {
        QVERIFY(now.startsWith('['));
        QCOMPARE(readAll(old), QByteArray(existing, 'x'));
    } else {
        QCOMPARE(now.size() > existing, true);
        QCOMPARE(now.count('x'), std::max<qint64>(existing, 0));
        QCOMPARE(readAll(old), QByteArray(10, 'o'));
    }
}

void TstCrashLog::anUnwritableDirectoryIsLoggedAndSurvived() {
    QTemporaryDir dir;
    // A regular file where the directory should be: neither it nor anything under it can be made.
    writeBytes(dir.filePath("blocker"), 1, 'b');
    const QString impossible = dir.filePath("blocker/logs");
    Bench bench;
    std::atomic<int> sinkCalls = 0;
    pylo::core::setUnhandledErrorSink([&](std::exception_ptr) { ++sinkCalls; });
    pylo::test::LogCapture log;
    CrashHandler handler([&] { return std::static_pointer_cast<AnalyticsRepository>(bench.repository()); }, impossible);
    handler.handleUnhandled(std::make_exception_ptr(Boom("disk")), QStringLiteral("null"));
    QCOMPARE(handler.handleViewError(QStringLiteral("FormatException"), "view " + kJwt), "view " + kHiddenToken);
    QVERIFY(!appendCrashLog(impossible, CrashLogFile::unhandled(), "x", "null"));
    await(bench.repository()->flush());
    QTRY_COMPARE(bench.rows().size(), 2);
    QCOMPARE(log.count(QStringLiteral("Crash log not written")), 3);
    QVERIFY(log.contains(QStringLiteral("Unhandled exception")));
    QVERIFY(!QFileInfo::exists(impossible));
    QCOMPARE(sinkCalls.load(), 0);
    pylo::core::setUnhandledErrorSink({});
}

void TstCrashLog::theTopLevelHandlerRecordsWritesAndLogs() {
    QTemporaryDir dir;
    Bench bench;
    bench.prefs->setString(AnalyticsRepositoryImpl::kConsentKey, QStringLiteral("denied"));
    auto repo = bench.repository();
    pylo::test::LogCapture log;
    CrashHandler handler([&] { return std::static_pointer_cast<AnalyticsRepository>(repo); }, dir.path());
    const QString text = QStringLiteral("FormatException: token ") + kJwt;
    handler.handleUnhandled(std::make_exception_ptr(Boom("token " + kJwt)), QStringLiteral("#0 here"));
    const QString written = QString::fromUtf8(readAll(dir.filePath("crash.log")));
    QVERIFY2(written.contains("] Error: FormatException: token [TOKEN_HIDDEN]\nStack: #0 here\n\n"), qPrintable(written));
    QVERIFY(!written.contains(kJwt));
    // The developer log gets the masked text too.
    QVERIFY(log.contains(QStringLiteral("Unhandled exception")));
    QVERIFY(!log.all().contains(kJwt));
    // Recorded even though the user declined usage recording.
    QTRY_COMPARE(bench.rowsNamed(QStringLiteral("crash")).size(), 1);
    const auto p = props(bench.rowsNamed(QStringLiteral("crash")).front());
    QCOMPARE(QString::fromStdString(p["error_type"].get<std::string>()), QStringLiteral("FormatException"));
    QCOMPARE(QString::fromStdString(p["error_message_hash"].get<std::string>()), CrashHandler::messageHash(text));
    // The hash is stable and tells texts apart.
    QCOMPARE(CrashHandler::messageHash(QStringLiteral("a")), QStringLiteral("e40c292c"));
    QVERIFY(CrashHandler::messageHash(QStringLiteral("b")) != CrashHandler::messageHash(QStringLiteral("a")));
}

void TstCrashLog::theViewHandlerWritesItsOwnLog() {
    QTemporaryDir dir;
    Bench bench;
    auto repo = bench.repository();
    CrashHandler handler([&] { return std::static_pointer_cast<AnalyticsRepository>(repo); }, dir.path());
    const QString shown = handler.handleViewError(QStringLiteral("FormatException"), "bad page " + kJwt);
    QCOMPARE(shown, "bad page " + kHiddenToken);
    QVERIFY(!QFileInfo::exists(dir.filePath("crash.log")));
    QVERIFY(QString::fromUtf8(readAll(dir.filePath("ui_crash.log")))
                .endsWith("] UI Error: bad page [TOKEN_HIDDEN]\nStack: null\n\n"));
    QTRY_COMPARE(bench.rowsNamed(QStringLiteral("ui_crash")).size(), 1);
    const auto p = props(bench.rowsNamed(QStringLiteral("ui_crash")).front());
    QCOMPARE(QString::fromStdString(p["error_type"].get<std::string>()), QStringLiteral("FormatException"));
    QCOMPARE(QString::fromStdString(p["error_message_hash"].get<std::string>()),
             CrashHandler::messageHash("bad page " + kJwt));
}

void TstCrashLog::detachedWorkReachesTheInstalledHandler() {
    QTemporaryDir dir;
    CrashHandler::install(std::make_shared<CrashHandler>(CrashHandler::AnalyticsSource{}, dir.path()));
    pylo::test::LogCapture log;
    pylo::core::detach(failLater(QStringLiteral("late")), rootLog());
    QTRY_VERIFY(QFileInfo::exists(dir.filePath("crash.log")));
    QVERIFY(QString::fromUtf8(readAll(dir.filePath("crash.log"))).contains("] Error: FormatException: late\nStack: null"));
    QVERIFY(log.contains(QStringLiteral("Unhandled exception")));
    CrashHandler::install(nullptr);
}

void TstCrashLog::aFailingRecorderDoesNotStopTheLog() {
    QTemporaryDir dir;
    int asked = 0;
    CrashHandler handler(
        [&]() -> std::shared_ptr<AnalyticsRepository> {
            ++asked;
            throw pylo::core::StateError("not registered");
        },
        dir.path());
    handler.handleUnhandled(std::make_exception_ptr(std::runtime_error("plain")), QStringLiteral("null"));
    QCOMPARE(asked, 1);
    QVERIFY(QString::fromUtf8(readAll(dir.filePath("crash.log"))).contains("] Error: plain\n"));
}

void TstCrashLog::aRecordingThatFailsLaterIsLoggedAndNotHandledAgain_data() {
    QTest::addColumn<bool>("viewError");
    QTest::addColumn<QString>("event");
    QTest::newRow("detached work's failure") << false << QStringLiteral("crash");
    QTest::newRow("a view's failure") << true << QStringLiteral("ui_crash");
}

void TstCrashLog::aRecordingThatFailsLaterIsLoggedAndNotHandledAgain() {
    QFETCH(bool, viewError);
    QFETCH(QString, event);
    QTemporaryDir dir;
    auto analytics = std::make_shared<LateFailingAnalytics>();
    CrashHandler::install(std::make_shared<CrashHandler>([analytics] { return analytics; }, dir.path()));
    pylo::test::LogCapture log;
    if (viewError)
        CrashHandler::installed()->handleViewError(QStringLiteral("FormatException"), QStringLiteral("bad page"));
    else
        pylo::core::detach(failLater(QStringLiteral("late")), rootLog());
    const QString notRecorded = event + QStringLiteral(" not recorded: FormatException: the analytics store is gone");
    QTRY_VERIFY2(log.contains(notRecorded), qPrintable(log.all()));
    // Handed back to the handler, the failed recording would be a crash of its own, recorded
    // again and failing again, without end.
    QTRY_COMPARE(pylo::core::detachedWorkInFlight(), 0);
    pylo::test::drainEvents();
    CrashHandler::install(nullptr);
    QCOMPARE(analytics->calls, 1);
    QCOMPARE(log.count(notRecorded), 1);
    QCOMPARE(entriesIn(dir.filePath("crash.log")), viewError ? 0 : 1);
    QCOMPARE(entriesIn(dir.filePath("ui_crash.log")), viewError ? 1 : 0);
}

QTEST_GUILESS_MAIN(TstCrashLog)
#include "tst_crash_log.moc"
