// The analytics repository over a real analytics file and a real preferences file: consent,
// identifiers across restarts, the session start, timings, the device profile, what never
// enters a row, and a caller that is never held up or broken by a slow store or a bad file.
#include <QtTest>

#include <QUuid>

#include "analytics_test_support.h"
#include "core/analytics/analytics_consent_gate.h"
#include "core/analytics/username_hash.h"
#include "data/datasources/local/secure_storage.h"
#include "log_capture.h"
#include "platform/keychain_secret_store.h"
#include "raw_sqlite.h"

using namespace std::chrono_literals;
using namespace pylo::hub;
using analytics_test::Bench;
using analytics_test::Json;
using analytics_test::props;
using analytics_test::text;
using pylo::test::await;

// Drives the repository through its public calls and then checks what ended up in the database
// rows, the preferences and the log. Apart from the username hash, each test body builds its own
// Bench, so cases share no state. Preferences, tokens and clock have to be set up before the call
// that reads them, and a restart is played by dropping one repository and building another over
// the same files. Awaiting a call or flush() lets the queued writes finish before rows are read.
class TstAnalyticsRepository : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name without it and runs that
    // one once per row. Renaming only one of the two breaks the pairing, and QFETCH then finds no
    // data.
    void consentDecidesWhatIsRecorded_data();
    void consentDecidesWhatIsRecorded();
    void aRowCarriesItsIdentifiersTheDeviceAndTheUser();
    void aCrashCarriesNeitherUserNorDevice();
    void timingsAddWholeMilliseconds_data();
    void timingsAddWholeMilliseconds();
    void identifiersSurviveARestartAndEachStartHasItsOwnSession();
    void deniedConsentStillMarksTheActivation();
    void daysSinceInstall_data();
    void daysSinceInstall();
    void setConsentIsStoredAndAppliesToTheNextEvent();
    void theCallerIsNotHeldUpByTheDatabase();
    void aSlowSecureStoreHoldsUpNobody();
    void aQueueTheDatabaseCannotKeepUpWithDropsTheOldest();
    void aSecureStoreThatNeverAnswersIsGivenUpOn();
    void aBrokenFileIsLoggedAndSwallowed_data();
    void aBrokenFileIsLoggedAndSwallowed();
    void propertiesThatAreNotAnObjectAreRefused();
    void nothingSecretEntersTheRowsOrTheLog();
    void theRealKeyringsUserIdReachesTheRow();
    void hashUsernameIsTheSameEverywhere_data();
    void hashUsernameIsTheSameEverywhere();
};

void TstAnalyticsRepository::consentDecidesWhatIsRecorded_data() {
    QTest::addColumn<QString>("stored"); // what the preferences hold; "" for nothing
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("recorded");
    const QStringList names{"crash", "ui_crash", "session_start", "screen_view", "bloc_event", "crash_report"};
    const std::map<QString, QString> consents{
        {"granted", "granted"}, {"denied", "denied"}, {"missing", ""}, {"garbage", "maybe"}};
    // Four stored values times six names give 24 rows. Only a stored "denied" blocks anything, and
    // then four of its six names; a missing or unknown value records like "granted".
    for (const auto &[label, stored] : consents)
        for (const QString &name : names) {
            // The exemption from consent goes by the exact name. "crash_report" is in the list to
            // show that merely starting with "crash" does not get an event past a denial.
            const bool crash = name == QLatin1String("crash") || name == QLatin1String("ui_crash");
            QTest::addRow("%s/%s", qPrintable(label), qPrintable(name)) << stored << name << (stored != "denied" || crash);
        }
}

void TstAnalyticsRepository::consentDecidesWhatIsRecorded() {
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(bool, recorded);
    Bench bench;
    // An empty value means the key is never written, which is a different case from storing an
    // unusable word such as "maybe".
    if (!stored.isEmpty())
        bench.prefs->setString(AnalyticsRepositoryImpl::kConsentKey, stored);
    auto repo = bench.repository();
    QCOMPARE(await(repo->getConsent()), analyticsConsentFromName(stored));
    await(repo->track(name, Json{{"k", 1}}));
    await(repo->flush());
    // Counting by name keeps the check independent of other rows, and a blocked event has to leave
    // no row at all, not a row with another status.
    QCOMPARE(bench.rowsNamed(name).size(), recorded ? 1 : 0);
}

void TstAnalyticsRepository::aRowCarriesItsIdentifiersTheDeviceAndTheUser() {
    Bench bench;
    // The user id comes from the token store, not from the caller, so it is set there before the
    // event is tracked.
    bench.tokens->userId = QStringLiteral("42");
    bench.profiles->updateScreenMetrics(true, 1.5, 720, 1280, 1.1);
    auto repo = bench.repository();
    // One second of slack on either side absorbs rounding of the stored timestamp, which could
    // otherwise fall just before the moment taken here.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // The properties include a "device" of the caller's own between two other keys, so that both
    // the replacement and the position of the replaced key can be checked.
    await(repo->track(QStringLiteral("screen_view"), Json{{"route", "/news"}, {"device", "mine"}, {"n", 12}}));
    const auto rows = bench.rows();
    QCOMPARE(rows.size(), 1);
    const AnalyticsEvent &row = rows.front();
    // 36 characters is a UUID with its hyphens but without the braces QUuid puts around it by
    // default; with braces it would be 38.
    QCOMPARE(row.eventUuid.size(), 36);
    QCOMPARE(QUuid::fromString(row.eventUuid).version(), QUuid::Random);
    QCOMPARE(row.name, QStringLiteral("screen_view"));
    QVERIFY(row.clientTs >= before && row.clientTs <= QDateTime::currentDateTimeUtc().addSecs(1));
    QCOMPARE(row.userId, std::optional<QString>(QStringLiteral("42")));
    // The row has to agree with the preferences, because that stored value is what a later process
    // will read. If the key were missing, the empty fallback would fail the version check below.
    QCOMPARE(row.installUuid, bench.prefs->getString(AnalyticsRepositoryImpl::kInstallUuidKey).value_or(QString()));
    QCOMPARE(QUuid::fromString(row.installUuid).version(), QUuid::Random);
    QCOMPARE(QUuid::fromString(row.sessionId).version(), QUuid::Random);
    QCOMPARE(row.status, QStringLiteral("pending"));
    QCOMPARE(row.retryCount, 0);
    QCOMPARE(row.nextRetryAt, std::nullopt);
    QCOMPARE(row.batchId, std::nullopt);
    // The caller's own `device` gives way to the profile; the rest keeps its order and its types.
    const Json device = await(bench.profiles->get()).toJson();
    // Comparing serialised text makes key order and number types count: "device" has to stay
    // second and 12 has to stay an integer.
    QCOMPARE(text(props(row)), text(Json{{"route", "/news"}, {"device", device}, {"n", 12}}));
    QCOMPARE(QString::fromStdString(device["device_type"].get<std::string>()), DeviceProfileProvider::platformName());
    // Of the two lengths passed to updateScreenMetrics, 720 and 1280, the profile reports 1280 as
    // the width.
    QCOMPARE(device["screen_width"].get<double>(), 1280.0);

    // A second event of the same run has the same install and session, its own id.
    await(repo->track(QStringLiteral("tab_view")));
    const auto second = bench.rowsNamed(QStringLiteral("tab_view"));
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.front().installUuid, row.installUuid);
    QCOMPARE(second.front().sessionId, row.sessionId);
    QVERIFY(second.front().eventUuid != row.eventUuid);
    // With no properties given, the row still holds an object, with the device as its single key.
    QCOMPARE(text(props(second.front())), text(Json{{"device", device}}));
}

void TstAnalyticsRepository::aCrashCarriesNeitherUserNorDevice() {
    Bench bench;
    bench.tokens->userId = QStringLiteral("42");
    // Consent is denied and a user is signed in, so one run shows both that crashes get past the
    // denial and that they leave the user behind.
    bench.prefs->setString(AnalyticsRepositoryImpl::kConsentKey, QStringLiteral("denied"));
    auto repo = bench.repository();
    await(repo->track(QStringLiteral("crash"), Json{{"error_type", "StateError"}, {"error_message_hash", "ab12"}}));
    await(repo->track(QStringLiteral("ui_crash"), Json{{"error_type", "QmlError"}}));
    const auto rows = bench.rows();
    QCOMPARE(rows.size(), 2);
    for (const auto &row : rows) {
        QCOMPARE(row.userId, std::nullopt);
        QVERIFY2(!props(row).contains("device"), qPrintable(row.propsJson));
    }
    // The stored text is compared as a whole, so an added key, changed order or extra whitespace
    // fails here. It also relies on rows coming back in the order they were tracked.
    QCOMPARE(rows.front().propsJson, QStringLiteral("{\"error_type\":\"StateError\",\"error_message_hash\":\"ab12\"}"));
}

void TstAnalyticsRepository::timingsAddWholeMilliseconds_data() {
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<qint64>("expected");
    // Microseconds are cut down to whole milliseconds, not rounded: 1999 gives 1 and 42999 gives
    // 42.
    QTest::newRow("1.9999 ms") << qint64(1999) << QByteArray("{}") << qint64(1);
    QTest::newRow("800 ms") << qint64(800000) << QByteArray("{\"route\":\"a\"}") << qint64(800);
    QTest::newRow("caller's own duration_ms loses") << qint64(5000) << QByteArray("{\"duration_ms\":99}") << qint64(5);
    // Null properties count as none given and become an object with just the duration added. Other
    // values that are not objects are refused, as propertiesThatAreNotAnObjectAreRefused shows.
    QTest::newRow("null props") << qint64(42999) << QByteArray("null") << qint64(42);
}

void TstAnalyticsRepository::timingsAddWholeMilliseconds() {
    QFETCH(qint64, micros);
    QFETCH(QByteArray, given);
    QFETCH(qint64, expected);
    Bench bench;
    auto repo = bench.repository();
    await(repo->trackTiming(QStringLiteral("screen_duration"), std::chrono::microseconds(micros),
                            Json::parse(given.toStdString())));
    const auto rows = bench.rows();
    QCOMPARE(rows.size(), 1);
    const Json p = props(rows.front());
    // The type is checked before the value because get<qint64>() would also convert a floating
    // point 1.999 to 1 and hide a fraction in the row.
    QVERIFY(p["duration_ms"].is_number_integer());
    QCOMPARE(p["duration_ms"].get<qint64>(), expected);
}

void TstAnalyticsRepository::identifiersSurviveARestartAndEachStartHasItsOwnSession() {
    Bench bench;
    analytics_test::ManualClock clock;
    AnalyticsRepositoryImpl::Options o;
    // The options, and with them this clock, are handed to all three repositories below, so
    // advancing it moves time for the later starts too.
    o.now = clock.function();

    auto first = bench.repository(o);
    await(first->startSession());
    await(first->track(QStringLiteral("screen_view")));
    await(first->flush());
    // The first start writes this moment once; days_since_install of later starts is counted from
    // it, so it is kept here to prove the second start leaves it alone.
    const QString firstLaunchAt = bench.prefs->getString(AnalyticsRepositoryImpl::kFirstLaunchAtKey).value_or(QString());
    QCOMPARE(firstLaunchAt, QStringLiteral("2026-03-02T09:00:00.000Z"));
    // The old repository goes before the files are reopened, so that nothing it holds in memory
    // can reach the next start; what carries over has to come from disk.
    first.reset();

    // The next start: a new process over the same files, a day and a bit later, signed in.
    bench.reopenPreferences();
    bench.openDatabase();
    // An access token in the store is what makes the second start report has_cached_session as
    // true; the first start had none.
    bench.tokens->access = QStringLiteral("token-value");
    clock.advance(26LL * 3600 * 1000);
    auto second = bench.repository(o);
    await(second->startSession());
    await(second->track(QStringLiteral("screen_view")));
    await(second->flush());

    const auto starts = bench.rowsNamed(QStringLiteral("session_start"));
    QCOMPARE(starts.size(), 2);
    const auto views = bench.rowsNamed(QStringLiteral("screen_view"));
    QCOMPARE(views.size(), 2);
    // Two starts but one activation: the mark that it has been offered outlives the process.
    QCOMPARE(bench.rowsNamed(QStringLiteral("install_activated")).size(), 1);
    const auto activation = bench.rowsNamed(QStringLiteral("install_activated")).front();
    const DeviceProfile profile = await(bench.profiles->get());
    QCOMPARE(text(props(activation)), text(Json{{"platform", profile.platform.toStdString()},
                                                {"app_version", "3.1.0"},
                                                {"locale", profile.locale.toStdString()},
                                                {"device", profile.toJson()}}));

    // One installation, one session per start; every event of a start carries that start's session.
    for (const auto &r : bench.rows())
        QCOMPARE(r.installUuid, starts.front().installUuid);
    // Starts and views are read in recording order, so index 0 belongs to the first start and
    // index 1 to the second.
    QVERIFY(starts[0].sessionId != starts[1].sessionId);
    QCOMPARE(views[0].sessionId, starts[0].sessionId);
    QCOMPARE(views[1].sessionId, starts[1].sessionId);
    QCOMPARE(activation.sessionId, starts[0].sessionId);

    Json p1 = props(starts[0]);
    Json p2 = props(starts[1]);
    // The device part is the same profile already compared through the activation; removing it
    // leaves just the launch figures to compare.
    p1.erase("device");
    p2.erase("device");
    QCOMPARE(text(p1), text(Json{{"platform", profile.platform.toStdString()},
                                 {"launch_count", 1},
                                 {"days_since_install", 0},
                                 {"is_first_launch", true},
                                 {"has_cached_session", false}}));
    // The clock moved 26 hours, which is one whole day, so days_since_install is 1. The launch
    // count continues from the stored 1 to 2.
    QCOMPARE(text(p2), text(Json{{"platform", profile.platform.toStdString()},
                                 {"launch_count", 2},
                                 {"days_since_install", 1},
                                 {"is_first_launch", false},
                                 {"has_cached_session", true}}));
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kFirstLaunchAtKey), std::optional<QString>(firstLaunchAt));
    QCOMPARE(bench.prefs->getInt(AnalyticsRepositoryImpl::kLaunchCountKey), std::optional<qint64>(2));
    // The last session id is stored for a process that records without calling startSession(),
    // which is the case that follows.
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kLastSessionIdKey),
             std::optional<QString>(starts[1].sessionId));

    // A process that records before (or without) starting a session goes on with the last one.
    second.reset();
    bench.reopenPreferences();
    auto third = bench.repository(o);
    // No startSession() comes first, so the repository has to take the session id from the
    // preferences; a crash during startup is thereby tied to the run before it.
    await(third->track(QStringLiteral("crash")));
    QCOMPARE(bench.rowsNamed(QStringLiteral("crash")).front().sessionId, starts[1].sessionId);
}

void TstAnalyticsRepository::deniedConsentStillMarksTheActivation() {
    Bench bench;
    bench.prefs->setString(AnalyticsRepositoryImpl::kConsentKey, QStringLiteral("denied"));
    auto repo = bench.repository();
    await(repo->startSession());
    await(repo->flush());
    QCOMPARE(bench.rows().size(), 0);
    // The mark lives in the database's meta table and is set even though consent kept the
    // activation itself out of the rows.
    QCOMPARE(await(bench.db->analyticsDao().getMeta(QStringLiteral("install_activated_sent"))),
             std::optional<QString>(QStringLiteral("true")));
    // The launch is counted whatever the consent, so launch_count does not start over when consent
    // is given later.
    QCOMPARE(bench.prefs->getInt(AnalyticsRepositoryImpl::kLaunchCountKey), std::optional<qint64>(1));

    // Once the consent is granted, a later start does not offer the activation again.
    await(repo->setConsent(AnalyticsConsent::granted));
    // Both starts use the same repository. The first was denied and left no row, so exactly one
    // session_start is expected, and the activation stays absent because its mark is already set.
    await(repo->startSession());
    await(repo->flush());
    QCOMPARE(bench.rowsNamed(QStringLiteral("install_activated")).size(), 0);
    QCOMPARE(bench.rowsNamed(QStringLiteral("session_start")).size(), 1);
}

void TstAnalyticsRepository::daysSinceInstall_data() {
    QTest::addColumn<QString>("firstLaunchAt");
    QTest::addColumn<qint64>("expected");
    // Days are whole and cut down: 3.9 gives 3. Text that is no date and a first launch three days
    // ahead of the clock both give 0, never a negative count.
    QTest::newRow("3.9 days ago") << QStringLiteral("2026-02-26T11:24:00.000Z") << qint64(3);
    QTest::newRow("exactly 10 days") << QStringLiteral("2026-02-20T09:00:00.000Z") << qint64(10);
    QTest::newRow("unparsable") << QStringLiteral("yesterday") << qint64(0);
    QTest::newRow("in the future") << QStringLiteral("2026-03-05T09:00:00.000Z") << qint64(0);
}

void TstAnalyticsRepository::daysSinceInstall() {
    QFETCH(QString, firstLaunchAt);
    QFETCH(qint64, expected);
    Bench bench;
    analytics_test::ManualClock clock;
    bench.prefs->setString(AnalyticsRepositoryImpl::kFirstLaunchAtKey, firstLaunchAt);
    AnalyticsRepositoryImpl::Options o;
    o.now = clock.function();
    auto repo = bench.repository(o);
    await(repo->startSession());
    await(repo->flush());
    const auto starts = bench.rowsNamed(QStringLiteral("session_start"));
    QCOMPARE(starts.size(), 1);
    QCOMPARE(props(starts.front())["days_since_install"].get<qint64>(), expected);
    // The stored text stays as it was, even when it cannot be parsed; a start does not replace it
    // with the current time.
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kFirstLaunchAtKey), std::optional<QString>(firstLaunchAt));
}

void TstAnalyticsRepository::setConsentIsStoredAndAppliesToTheNextEvent() {
    Bench bench;
    auto repo = bench.repository();
    // Nothing has been stored yet, and that reads as unknown, under which events are recorded.
    QCOMPARE(await(repo->getConsent()), AnalyticsConsent::unknown);
    await(repo->track(QStringLiteral("screen_view")));
    await(repo->setConsent(AnalyticsConsent::denied));
    QCOMPARE(await(repo->getConsent()), AnalyticsConsent::denied);
    await(repo->track(QStringLiteral("screen_view")));
    await(repo->track(QStringLiteral("crash")));
    QCOMPARE(bench.rowsNamed(QStringLiteral("screen_view")).size(), 1); // the earlier event stays
    QCOMPARE(bench.rowsNamed(QStringLiteral("crash")).size(), 1);

    bench.reopenPreferences();
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kConsentKey), std::optional<QString>(QStringLiteral("denied")));
    auto next = bench.repository();
    QCOMPARE(await(next->getConsent()), AnalyticsConsent::denied);
    // Going back to unknown writes the word itself and does not remove the key, as the next check
    // shows.
    await(next->setConsent(AnalyticsConsent::unknown));
    QCOMPARE(bench.prefs->getString(AnalyticsRepositoryImpl::kConsentKey),
             std::optional<QString>(QStringLiteral("unknown")));
    QCOMPARE(await(next->getConsent()), AnalyticsConsent::unknown);
}

void TstAnalyticsRepository::theCallerIsNotHeldUpByTheDatabase() {
    Bench bench;
    auto repo = bench.repository();
    await(repo->track(QStringLiteral("app_launch"))); // the file exists and is open
    {
        // Another process holds the file for writing: the write has to wait for it.
        pylo::test::RawSqlite other(bench.db->filePath());
        // The exclusive transaction keeps other connections from writing until it ends. It changes
        // no data itself, so the COMMIT below serves only to release the lock.
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QElapsedTimer t;
        t.start();
        auto task = repo->track(QStringLiteral("screen_view"), Json{{"route", "/news"}});
        QVERIFY(!task.isReady());
        // An event counts as pending until its write is finished, so the one now waiting for the
        // file is included.
        QCOMPARE(repo->pendingCount(), 1);
        // The condition is never true, so this runs the event loop for the full 300 ms and gives
        // the write every chance to finish too early.
        pylo::test::spinUntil([] { return false; }, 300ms);
        QVERIFY(!task.isReady()); // still waiting for the file...
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM analytics_events")), QStringLiteral("1"));
        other.exec(QStringLiteral("COMMIT"));
        // ...and stored as soon as it is free.
        QVERIFY(pylo::test::spinUntil([&] { return task.isReady(); }));
    }
    QCOMPARE(repo->pendingCount(), 0);
    QCOMPARE(bench.rowsNamed(QStringLiteral("screen_view")).size(), 1);
}

void TstAnalyticsRepository::aQueueTheDatabaseCannotKeepUpWithDropsTheOldest() {
    Bench bench;
    AnalyticsRepositoryImpl::Options o;
    o.maxQueued = 3;
    auto repo = bench.repository(o);
    await(repo->track(QStringLiteral("app_launch"))); // the file exists and is open
    pylo::test::LogCapture log;
    std::vector<QCoro::Task<>> calls;
    {
        // Another process holds the file: the first event waits in its write, the rest queue up.
        pylo::test::RawSqlite other(bench.db->filePath());
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        calls.push_back(repo->track(QStringLiteral("e0")));
        // Without this turn of the event loop e0 would still be in the queue, take one of its
        // three places and be the first to be dropped.
        pylo::test::drainEvents(10); // the writer has taken it off the queue
        QVERIFY(!calls.back().isReady());
        for (int i = 1; i <= 6; ++i)
            calls.push_back(repo->track(QStringLiteral("e%1").arg(i)));
        // With e0 in its write, e1 to e6 compete for three places: e4 pushes out e1, e5 pushes out
        // e2 and e6 pushes out e3. That leaves e4, e5 and e6 plus e0, four in all.
        QCOMPARE(repo->pendingCount(), 4); // the one being written and the newest three
        // A dropped event's caller is not left waiting.
        QVERIFY(pylo::test::spinUntil([&] { return calls[1].isReady() && calls[3].isReady(); }));
        // The file is still locked here, so the dropped calls finished on their own and not
        // because the writer caught up.
        QVERIFY(!calls[0].isReady() && !calls[4].isReady());
        other.exec(QStringLiteral("COMMIT"));
    }
    await(repo->flush());
    QStringList names;
    for (const auto &row : bench.rows())
        names << row.name;
    QCOMPARE(names, (QStringList{QStringLiteral("app_launch"), QStringLiteral("e0"), QStringLiteral("e4"),
                                 QStringLiteral("e5"), QStringLiteral("e6")}));
    // Three drops give one message carrying the total, so a long stall does not flood the log.
    QCOMPARE(log.count(QStringLiteral("PYLO_HUB_ANALYTICS: the analytics queue is full")), 1);
    QVERIFY2(log.contains(QStringLiteral("3 events dropped")), qPrintable(log.all()));
}

void TstAnalyticsRepository::aSlowSecureStoreHoldsUpNobody() {
    Bench bench;
    bench.tokens->userId = QStringLiteral("7");
    bench.tokens->readDelay = 1500ms;
    auto repo = bench.repository();
    auto first = repo->track(QStringLiteral("screen_view"));
    auto second = repo->track(QStringLiteral("tab_view"));
    // Both calls have returned while the user id is still being read, so the wait for the store
    // lies in the task and not in the call.
    QVERIFY(!first.isReady());
    QVERIFY(!second.isReady());
    // flush() has to wait for events still held up by the slow read, not only for those already
    // being written.
    await(repo->flush());
    const auto rows = bench.rows();
    QCOMPARE(rows.size(), 2);
    for (const auto &r : rows)
        QCOMPARE(r.userId, std::optional<QString>(QStringLiteral("7")));
    QCOMPARE(rows[0].name, QStringLiteral("screen_view")); // in the order they were recorded
}

void TstAnalyticsRepository::aSecureStoreThatNeverAnswersIsGivenUpOn() {
    Bench bench;
    bench.tokens->userId = QStringLiteral("7");
    bench.tokens->holdReads = true;
    AnalyticsRepositoryImpl::Options o;
    // The limit is short to keep the run quick; the 5 s given to await below is only an outer
    // bound, well above it.
    o.secureStoreTimeout = 200ms;
    auto repo = bench.repository(o);
    pylo::test::LogCapture log;
    await(repo->track(QStringLiteral("screen_view")), 5s);
    const auto rows = bench.rows();
    QCOMPARE(rows.size(), 1);
    // Giving up on the store costs the event its user id but not its row.
    QCOMPARE(rows.front().userId, std::nullopt);
    QVERIFY2(log.contains(QStringLiteral("PYLO_HUB_ANALYTICS: the secure store did not answer within 200 ms")),
             qPrintable(log.all()));
}

void TstAnalyticsRepository::aBrokenFileIsLoggedAndSwallowed_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("locked by another process") << QStringLiteral("locked");
    QTest::newRow("damaged") << QStringLiteral("damaged");
    QTest::newRow("directory cannot hold a file") << QStringLiteral("unwritable");
    QTest::newRow("tables gone") << QStringLiteral("dropped");
}

void TstAnalyticsRepository::aBrokenFileIsLoggedAndSwallowed() {
    QFETCH(QString, fault);
    Bench bench(200);
    // Declared outside the branch so that the lock lasts past it, until the end of the "locked"
    // case releases it.
    std::unique_ptr<pylo::test::RawSqlite> holder;
    if (fault == QLatin1String("locked")) {
        // The temporary repository lives until the end of this statement, which is long enough for
        // the awaited write, and is gone before the file is locked.
        await(bench.repository()->track(QStringLiteral("app_launch")));
        holder = std::make_unique<pylo::test::RawSqlite>(bench.db->filePath());
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    } else if (fault == QLatin1String("damaged")) {
        QFile f(bench.db->filePath());
        // Opening for writing truncates the file, and the repeated byte that follows is no SQLite
        // header. The QFile closes at the end of this block, before the database is used.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    } else if (fault == QLatin1String("unwritable")) {
        // A regular file where the directory of the database should be.
        pylo::hub::AnalyticsDatabase::Options o;
        o.directory = bench.dir.filePath(QStringLiteral("not-a-directory"));
        QFile f(*o.directory);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The database is replaced before the repository is built further down, since the
        // repository works on the one the bench holds at that point.
        bench.db = std::make_shared<pylo::hub::AnalyticsDatabase>(o);
    } else {
        await(bench.repository()->track(QStringLiteral("app_launch")));
        // The second connection closes at the end of the statement, so the only thing left wrong
        // is the missing table, not a lock.
        pylo::test::RawSqlite(bench.db->filePath()).exec(QStringLiteral("DROP TABLE analytics_events"));
    }

    pylo::test::LogCapture log;
    auto repo = bench.repository();
    // The returned task is dropped on purpose: a caller that does not wait must neither stop the
    // write nor be hit by its failure. flush() then waits for the outcome.
    repo->track(QStringLiteral("screen_view"), Json{{"route", "/news"}});
    await(repo->flush(), 10s);
    if (fault == QLatin1String("damaged")) {
        // The damaged file went aside and the event started a fresh one.
        QCOMPARE(bench.rowsNamed(QStringLiteral("screen_view")).size(), 1);
        QVERIFY2(log.contains(QStringLiteral("PYLO_HUB_ANALYTICS: the analytics file was damaged")), qPrintable(log.all()));
        return;
    }
    // The other three faults lose the event, and the message names it so the loss can be traced.
    QVERIFY2(log.contains(QStringLiteral("PYLO_HUB_ANALYTICS: track(screen_view) failed:")), qPrintable(log.all()));
    if (fault == QLatin1String("locked")) {
        holder->exec(QStringLiteral("COMMIT"));
        holder.reset();
        await(repo->track(QStringLiteral("tab_view")));
        QCOMPARE(bench.rowsNamed(QStringLiteral("tab_view")).size(), 1); // recording goes on afterwards
        // The failed event is not kept for another try: once the lock is gone, only what is
        // tracked afterwards is stored.
        QCOMPARE(bench.rowsNamed(QStringLiteral("screen_view")).size(), 0);
    }
}

void TstAnalyticsRepository::propertiesThatAreNotAnObjectAreRefused() {
    Bench bench;
    auto repo = bench.repository();
    pylo::test::LogCapture log;
    // Both awaits return normally: a refusal is logged and does not reach the caller as an
    // exception. An array and a bare number cover the two entry points.
    await(repo->track(QStringLiteral("screen_view"), Json::array({1, 2})));
    await(repo->trackTiming(QStringLiteral("screen_duration"), 5ms, Json(12)));
    QCOMPARE(bench.rows().size(), 0);
    QVERIFY(log.contains(QStringLiteral("track(screen_view) failed: the properties are not a JSON object")));
    QVERIFY(log.contains(QStringLiteral("track(screen_duration) failed:")));
}

void TstAnalyticsRepository::nothingSecretEntersTheRowsOrTheLog() {
    Bench bench;
    const QString token = QStringLiteral("access-s3cr3t-token");
    bench.tokens->access = token;
    bench.tokens->refresh = QStringLiteral("refresh-s3cr3t-token");
    bench.tokens->userId = QStringLiteral("42");
    pylo::test::LogCapture log;
    auto repo = bench.repository();
    await(repo->startSession());
    await(repo->track(QStringLiteral("login_attempt"),
                      Json{{"method", "password"}, {"username_hash", hashUsername("ivan").toStdString()}}));
    await(repo->flush());
    // The three rows are the activation, the session start and the login attempt.
    QCOMPARE(bench.rows().size(), 3);
    // Closing first makes SQLite finish with its files, so the bytes read below cover what was
    // written. The -wal file may be gone by then, which is why a failed open is passed over.
    await(bench.db->close());
    QByteArray bytes;
    for (const QString &path : {bench.db->filePath(), bench.db->filePath() + QStringLiteral("-wal")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    // This shows that row text can be found in the bytes as it stands; without it, the absence
    // checks below would also pass on an empty read.
    QVERIFY(bytes.contains("login_attempt"));
    QVERIFY(!bytes.contains("s3cr3t"));
    // The quotes narrow the search to the name as a complete JSON string; the row should hold its
    // hash instead.
    QVERIFY(!bytes.contains("\"ivan\""));
    QVERIFY(!log.all().contains(QStringLiteral("s3cr3t")));
}

void TstAnalyticsRepository::theRealKeyringsUserIdReachesTheRow() {
    // A random suffix gives each run its own service name, so it neither reads nor removes entries
    // that belong to an installed program or another run.
    const QString service = QStringLiteral("pylo-hub-analytics-test-") + QUuid::createUuid().toString(QUuid::Id128);
    auto keychain = std::make_shared<pylo::core::KeychainSecretStore>(service, SecureStorage::allKeys(), 5s);
    auto storage = std::make_shared<SecureStorage>(keychain);
    await(storage->saveUserId(QStringLiteral("77")));
    // Reading the value back is the probe for a working keyring. Where the environment promises
    // one, its absence is a failure; elsewhere the case is skipped.
    if (await(storage->getUserId()) != std::optional<QString>(QStringLiteral("77"))) {
        if (qEnvironmentVariable("PYLO_IN_TEST_SESSION") == QLatin1String("1"))
            QFAIL("the test session's keyring is not reachable");
        QSKIP("no reachable keyring outside the test session");
    }
    await(storage->saveTokens(QStringLiteral("access-s3cr3t"), std::nullopt));
    Bench bench;
    auto repo = std::make_shared<AnalyticsRepositoryImpl>(bench.db, bench.profiles, storage, bench.prefs);
    await(repo->startSession());
    await(repo->track(QStringLiteral("screen_view")));
    await(repo->flush());
    const auto rows = bench.rows();
    QCOMPARE(rows.size(), 3);
    for (const auto &r : rows)
        QCOMPARE(r.userId, std::optional<QString>(QStringLiteral("77")));
    // The access token was saved without a refresh token, so the access token alone is enough for
    // a cached session.
    QCOMPARE(props(bench.rowsNamed(QStringLiteral("session_start")).front())["has_cached_session"].get<bool>(), true);
    await(keychain->removeAll());
}

void TstAnalyticsRepository::hashUsernameIsTheSameEverywhere_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("digest");
    // Computed outside the program: sha256("kmr_qex_telemetry_z9" + name).
    QTest::newRow("latin") << QStringLiteral("ivan.petrov")
                           << QStringLiteral("f07d1a9e25198696da6a505b79a9391fe12926c3e5e8c84ae0082ea1c9b63f0d");
    // Letters outside ASCII make the result depend on how the text is turned into bytes, which the
    // Latin name cannot reveal.
    QTest::newRow("cyrillic") << QStringLiteral("Иван")
                              << QStringLiteral("81fac7befad51ca73d33dd74d50f8bd9d36670360705a152ec49d8cc3483ca51");
}

void TstAnalyticsRepository::hashUsernameIsTheSameEverywhere() {
    QFETCH(QString, name);
    QFETCH(QString, digest);
    QCOMPARE(hashUsername(name), digest);
}

// The guiless main provides a QCoreApplication, whose event loop the awaited tasks need, without
// requiring a display. The .moc include has to follow because a Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TstAnalyticsRepository)
#include "tst_analytics_repository.moc"
