// The application clock over an injected real-time source and the real preferences file.
#include <QtTest>

#include <cmath>
#include <limits>

#include "log_capture.h"
#include "platform/preferences_store.h"
#include "test_await.h"
#include "utils/app_clock.h"

using namespace pylo::core;
using pylo::test::spinUntil;
using namespace std::chrono_literals;

// Steps a hand-driven real time forward and checks what the application clock makes of it: real,
// fixed, offset or simulated time, its tick interval and what it stores. The clocks made here read
// one shared microsecond counter, which moves only when a test advances it, so expected times can
// be exact. A restart is played by dropping the clock, opening a new store over the same file and
// building another clock from it. The store must therefore be in place before the clock is made.
class TstAppClock : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The real time in microseconds, as the injected source reports it. It stands still between
    // calls of advance, even while the event loop runs.
    qint64 m_realMicros = 0;
    // The store handed to the next clock made. Replacing it does not touch clocks that already
    // exist.
    std::shared_ptr<SettingsPreferencesStore> m_prefs;

    QString prefsPath() const { return m_dir.filePath(QStringLiteral("preferences.json")); }
    // A fresh store over the same file, as the next run of the program opens it.
    std::shared_ptr<SettingsPreferencesStore> reopen() const {
        return std::make_shared<SettingsPreferencesStore>(prefsPath());
    }
    std::unique_ptr<AppClock> makeClock() {
        // The source reads the member at each call, so an advance is seen at once by clocks
        // already built. They must not outlive this object.
        return std::make_unique<AppClock>(m_prefs, [this] { return m_realMicros; });
    }
    void advance(qint64 micros) { m_realMicros += micros; }
    static qint64 seconds(qint64 s) { return s * 1'000'000; }

    // Monday 2026-09-07 08:00 local time, and the real "now" of the tests a few hours later.
    static QDateTime monday0800() { return QDateTime(QDate(2026, 9, 7), QTime(8, 0)); }
    // The extra 417 us lie below a millisecond, so any rounding to stored milliseconds becomes
    // visible in the results.
    static qint64 realStart() { return AppClock::toMicros(QDateTime(QDate(2026, 12, 15), QTime(13, 30, 5, 250))) + 417; }

    QStringList timeTravelKeys() const {
        // Read through a newly opened store and sorted, so the list can be compared whatever order
        // the keys come in.
        QStringList keys = reopen()->keys().filter(QStringLiteral("time_travel_"));
        keys.sort();
        return keys;
    }
    QByteArray fileBytes() const {
        // A missing or unreadable file gives an empty array, so comparing two reads means
        // something only once the file has content.
        QFile f(prefsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() {
        // All tests share one directory, so the file of the previous test has to go before the
        // store is opened.
        QFile::remove(prefsPath());
        m_realMicros = realStart();
        m_prefs = reopen();
    }

    void aFreshInstallRunsOnRealTime() {
        auto clock = makeClock();
        QCOMPARE(clock->mode(), AppClock::Mode::Real);
        QVERIFY(!clock->isOverridden());
        QCOMPARE(clock->nowMicros(), realStart());
        QCOMPARE(clock->now(), AppClock::toDateTime(realStart()));
        QCOMPARE(clock->tickInterval(), 1000ms);
        advance(seconds(5));
        QCOMPARE(clock->nowMicros(), realStart() + seconds(5));
        // Merely building and reading a clock leaves no time travel keys behind.
        QVERIFY(timeTravelKeys().isEmpty());
    }

    void simulatedSixtyTimesFasterSurvivesARestart() {
        auto clock = makeClock();
        clock->setSimulatedTime(monday0800(), 60);
        QCOMPARE(clock->mode(), AppClock::Mode::Simulated);
        QVERIFY(clock->isOverridden());
        QCOMPARE(clock->tickInterval(), 500ms);
        advance(seconds(1));
        // One real second at x60 is 60 simulated seconds.
        QCOMPARE(clock->now(), monday0800().addSecs(60));

        const auto stored = reopen();
        QCOMPARE(stored->getBool(AppClock::kEnabledKey), true);
        QCOMPARE(stored->getString(AppClock::kModeKey), QStringLiteral("simulated"));
        QCOMPARE(stored->getDouble(AppClock::kMultiplierKey), 60.0);
        QCOMPARE(stored->getInt(AppClock::kVirtualBaseKey), monday0800().toMSecsSinceEpoch());
        // The integer division drops the 417 us of the real start. The restart below has to
        // account for them.
        QCOMPARE(stored->getInt(AppClock::kVirtualSetAtKey), realStart() / 1000);
        // Only the keys of the current mode are stored. A leftover from another mode would
        // contradict it.
        QVERIFY(!stored->contains(AppClock::kFixedTimeKey));
        QVERIFY(!stored->contains(AppClock::kOffsetKey));

        // The program ends; ten real seconds later it starts again from the stored keys. The
        // simulated time has run on meanwhile: 11 real seconds at x60 since it was set.
        clock.reset();
        // No clock exists during these ten seconds, so they can only be recovered by comparing the
        // stored set-at with the real time at the restart.
        advance(seconds(10));
        m_prefs = reopen();
        auto restarted = makeClock();
        QCOMPARE(restarted->mode(), AppClock::Mode::Simulated);
        QCOMPARE(restarted->multiplier(), 60.0);
        // The stored set-at lost the sub-millisecond part of the real moment (417 us), which
        // now counts as elapsed time: 417 us x 60.
        QCOMPARE(restarted->nowMicros(), AppClock::toMicros(monday0800().addSecs(qint64(11) * 60)) + qint64(417) * 60);
        // 417 us x 60 are 25,020 us. A QDateTime holds whole milliseconds, so 25 ms of them show.
        QCOMPARE(restarted->now(), monday0800().addSecs(qint64(11) * 60).addMSecs(25));
        QCOMPARE(restarted->tickInterval(), 500ms);
    }

    void setMultiplierContinuesFromTheShownMoment() {
        auto clock = makeClock();
        // Moves away from the starting moment, so a clock that continued from its creation time
        // would be caught.
        advance(seconds(3));
        const qint64 shown = clock->nowMicros();
        clock->setMultiplier(2.0);
        QCOMPARE(clock->mode(), AppClock::Mode::Simulated);
        // Changing the speed takes the moment shown as the new base. Without that, the time
        // already elapsed would be scaled again and the clock would jump.
        QCOMPARE(clock->nowMicros(), shown);
        advance(seconds(10));
        // Ten real seconds at x2 give 20. The ten at x0.5 that follow add 5, which makes the 25
        // checked below.
        QCOMPARE(clock->nowMicros(), shown + seconds(20));
        // From a simulated clock it continues from the simulated moment, not the real one.
        clock->setMultiplier(0.5);
        advance(seconds(10));
        QCOMPARE(clock->nowMicros(), shown + seconds(25));
        QCOMPARE(clock->tickInterval(), 1000ms);
    }

    void scaledTimeIsRoundedToTheMicrosecond_data() {
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("scaled");
        // 1 us x 1.5 is 1.5 and becomes 2.
        QTest::newRow("half rounds up") << 1.5 << qint64(1) << qint64(2);
        // 3 us x 1.5 is 4.5 and must become 5. Rounding halves to the even number would give 4, so
        // this row tells the two rules apart.
        QTest::newRow("4.5 rounds up") << 1.5 << qint64(3) << qint64(5);
        // 2 us x 1.2 is 2.4 and becomes 2.
        QTest::newRow("below half rounds down") << 1.2 << qint64(2) << qint64(2);
        QTest::newRow("x60 over a day") << 60.0 << seconds(86400) << seconds(86400) * 60;
        // The expected value holds only while the fastest speed is 1,000,000. A day then scales to
        // 8.64e16 us, which still fits a qint64.
        QTest::newRow("fastest over a day") << AppClock::kMaxMultiplier << seconds(86400) << seconds(86400) * 1'000'000;
    }
    void scaledTimeIsRoundedToTheMicrosecond() {
        QFETCH(double, multiplier);
        QFETCH(qint64, elapsed);
        QFETCH(qint64, scaled);
        auto clock = makeClock();
        // The 123 us show that the running clock keeps its base in microseconds, although the file
        // stores milliseconds.
        const qint64 base = AppClock::toMicros(monday0800()) + 123;
        clock->setSimulatedTimeMicros(base, multiplier);
        advance(elapsed);
        QCOMPARE(clock->nowMicros(), base + scaled);
    }

    // A speed that is no speed (standing, backwards, infinite, not a number, or so fast the
    // calendar runs out) is refused by both setters: the clock goes on exactly as before and
    // nothing is saved.
    void refusesMultipliersThatAreNoSpeed_data() {
        QTest::addColumn<double>("multiplier");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("backwards") << -2.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity();
        // Every ordered comparison with NaN is false, so a test for "zero or less" alone would let
        // it through.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("1e300") << 1e300;
        // The very next double above the limit. The limit itself is accepted, as the tests at the
        // fastest speed show.
        QTest::newRow("just above the fastest") << std::nextafter(AppClock::kMaxMultiplier, 2e6);
    }
    void refusesMultipliersThatAreNoSpeed() {
        QFETCH(double, multiplier);
        auto clock = makeClock();
        // The starting point is a clock at x2 with its state saved, so there is something a
        // refused call could damage.
        QVERIFY(clock->setSimulatedTime(monday0800(), 2.0));
        const QByteArray saved = fileBytes();
        advance(seconds(1));
        const qint64 shown = clock->nowMicros();

        // The base is three days later, so a setter that took the date and refused only the speed
        // would show a jump.
        QVERIFY(!clock->setSimulatedTime(monday0800().addDays(3), multiplier));
        QVERIFY(!clock->setMultiplier(multiplier));
        QCOMPARE(clock->multiplier(), 2.0);
        QCOMPARE(clock->nowMicros(), shown);
        advance(seconds(1));
        // One more real second still counts as two: the old speed and the old base are both in
        // force.
        QCOMPARE(clock->nowMicros(), shown + seconds(2));
        QCOMPARE(fileBytes(), saved);

        // From real time, too, a refused speed leaves the clock on real time.
        clock->reset();
        // An accepted speed would turn real time into simulated time, so the mode is checked as
        // well.
        QVERIFY(!clock->setMultiplier(multiplier));
        QCOMPARE(clock->mode(), AppClock::Mode::Real);
        QVERIFY(!clock->isOverridden());
    }

    void theFastestAcceptedSpeedStaysInTheCalendar() {
        auto clock = makeClock();
        QVERIFY(clock->setSimulatedTime(monday0800(), AppClock::kMaxMultiplier));
        // A thousand real days at the fastest speed would be 2.7 million years: the clock stops
        // at the widest moment it keeps, which is still a date.
        advance(seconds(86400) * 1000);
        // A thousand days are 8.64e13 us; times 1,000,000 that is 8.64e19, beyond the roughly
        // 9.22e18 a qint64 can hold. The scaled time has to be limited before it becomes an
        // integer.
        const QDateTime shown = clock->now();
        QVERIFY(shown.isValid());
        QVERIFY(shown > monday0800());
    }

    void tickIntervalFollowsTheMultiplier_data() {
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("x60") << 60.0 << 500;
        // The shorter interval begins strictly above x1: 1.0001 ticks every 500 ms, exactly 1.0
        // every 1000 ms.
        QTest::newRow("just above x1") << 1.0001 << 500;
        QTest::newRow("x1") << 1.0 << 1000;
        QTest::newRow("half speed") << 0.5 << 1000;
    }
    void tickIntervalFollowsTheMultiplier() {
        QFETCH(double, multiplier);
        QFETCH(int, intervalMs);
        auto clock = makeClock();
        clock->setSimulatedTime(monday0800(), multiplier);
        QCOMPARE(clock->tickInterval(), std::chrono::milliseconds(intervalMs));
        // Even at x1 the clock is overridden, since it runs from a set moment and not from the
        // real one.
        QVERIFY(clock->isOverridden());
    }

    void ticksCarryTheApplicationTime() {
        auto clock = makeClock();
        clock->setSimulatedTime(monday0800(), 60); // no listener yet: nothing is pushed or kept
        // Declared before the subscription, because the listener appends to it by reference.
        QList<QDateTime> ticks;
        auto sub = clock->onTick().listen([&ticks](const QDateTime &t) { ticks.append(t); });
        // Gives a held-back tick the chance to arrive, so the empty list proves that a late
        // listener gets no earlier change.
        pylo::test::drainEvents();
        QVERIFY(ticks.isEmpty());

        // A change pushes the new time at once.
        clock->setSimulatedTime(monday0800().addDays(1), 60);
        // Waits for the event loop instead of expecting delivery inside the setter.
        QVERIFY(spinUntil([&] { return !ticks.isEmpty(); }));
        QCOMPARE(ticks.first(), monday0800().addDays(1));

        // The timer pushes what `now` says at that moment.
        advance(seconds(2));
        // The timer runs on the real event loop, but the injected time stands still after the two
        // seconds. The tick therefore shows exactly 2 x 60 = 120 s more, however long the wait
        // takes.
        QVERIFY(spinUntil([&] { return ticks.size() >= 2; }, 5s));
        QCOMPARE(ticks.at(1), monday0800().addDays(1).addSecs(120));

        sub.cancel();
        // The reset that follows changes the clock and would push a time. The count must stay as
        // it is after the cancel.
        const auto seen = ticks.size();
        clock->reset();
        pylo::test::drainEvents();
        QCOMPARE(ticks.size(), seen);
    }

    void resetClearsTheKeys() {
        // A key of another part of the program, which the reset has to leave in place.
        m_prefs->setString(QStringLiteral("theme_preset"), QStringLiteral("deepSpace"));
        auto clock = makeClock();
        clock->setSimulatedTime(monday0800(), 60);
        // Five keys: enabled, mode, multiplier, virtual base and set-at.
        QCOMPARE(timeTravelKeys().size(), 5);

        // Calls the clock's own reset. With a dot it would be the smart pointer's reset, which
        // destroys the clock, as in the restart test.
        clock->reset();
        QCOMPARE(clock->mode(), AppClock::Mode::Real);
        QVERIFY(!clock->isOverridden());
        QCOMPARE(clock->nowMicros(), m_realMicros);
        QCOMPARE(clock->tickInterval(), 1000ms);
        const auto stored = reopen();
        // The enabled key is not removed but stays behind holding false. The other four are gone.
        QCOMPARE(timeTravelKeys(), QStringList{AppClock::kEnabledKey});
        QCOMPARE(stored->getBool(AppClock::kEnabledKey), false);
        QCOMPARE(stored->getString(QStringLiteral("theme_preset")), QStringLiteral("deepSpace"));
    }

    // Every change of the clock is one rewrite of the preferences file, however many keys it
    // touches: counted by the one failure line each rewrite logs when the file cannot be written.
    void eachChangeRewritesTheFileOnce_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("simulated") << QStringLiteral("simulated");
        QTest::newRow("new speed") << QStringLiteral("multiplier");
        QTest::newRow("reset") << QStringLiteral("reset");
    }
    void eachChangeRewritesTheFileOnce() {
        QFETCH(QString, change);
        // A file of its own: the store process-wide keeps what it could not write.
        const QString path = m_dir.filePath(QStringLiteral("rewrites-%1.json").arg(change));
        // Set before the clock is made, so that the clock writes to this file and not to the
        // shared one.
        m_prefs = std::make_shared<SettingsPreferencesStore>(path);
        auto clock = makeClock();
        // This first change creates the file that is removed next, and gives the speed change and
        // the reset a simulated clock to work on.
        clock->setSimulatedTime(monday0800(), 60);
        // From here on every rewrite fails: a directory stands where the file was.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        // Capturing starts after the preparation, so only failures of the one change under test
        // are counted.
        pylo::test::LogCapture log;
        if (change == QLatin1String("simulated"))
            clock->setSimulatedTime(monday0800().addDays(1), 2);
        else if (change == QLatin1String("multiplier"))
            clock->setMultiplier(10);
        else
            clock->reset();
        // The simulated change alone touches five keys. Saving them one by one would log five
        // failures.
        QCOMPARE(log.count(QStringLiteral("Cannot save the preferences file")), 1);
    }

    // With false the clock returns to real time for this run only. The stored state stays, so a
    // later start would take it up again.
    void resetWithoutSavingLeavesTheStoreAlone() {
        auto clock = makeClock();
        clock->setSimulatedTime(monday0800(), 60);
        const QByteArray before = fileBytes();
        // Makes sure there is a stored state to lose. Otherwise two empty reads would compare
        // equal below.
        QVERIFY(before.contains("time_travel_virtual_base_ms"));
        clock->reset(false);
        QCOMPARE(clock->mode(), AppClock::Mode::Real);
        QCOMPARE(fileBytes(), before);
    }

    void storedMillisecondsRoundDown_data() {
        QTest::addColumn<qint64>("baseMicros");
        QTest::addColumn<qint64>("storedMillis");
        QTest::newRow("after the epoch") << qint64(1'999) << qint64(1);
        // Plain integer division would turn -1500 us into -1 ms. Rounding down gives -2, so the
        // stored moment is never later than the real base.
        QTest::newRow("before the epoch") << qint64(-1'500) << qint64(-2);
        QTest::newRow("exact") << qint64(-3'000) << qint64(-3);
    }
    void storedMillisecondsRoundDown() {
        QFETCH(qint64, baseMicros);
        QFETCH(qint64, storedMillis);
        auto clock = makeClock();
        clock->setSimulatedTimeMicros(baseMicros, 2.0);
        QCOMPARE(reopen()->getInt(AppClock::kVirtualBaseKey), storedMillis);
    }

    // Each row gives the stored keys and the state expected from them. The time is read ten real
    // seconds after the clock was built.
    void restoresWhatTheKeysSay_data() {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<qint64>("nowAfterTenSeconds");
        QTest::addColumn<bool>("overridden");

        const qint64 fixedMs = AppClock::toMicros(monday0800()) / 1000;
        // The expected time for clocks that follow real time: the start plus s seconds.
        const auto real = [](qint64 s) { return realStart() + seconds(s); };
        // The ten seconds do not show: a fixed clock returns its moment unchanged.
        QTest::newRow("fixed stands still") << QVariantMap{{"time_travel_enabled", true},
                                                           {"time_travel_mode", "fixed"},
                                                           {"time_travel_multiplier", 1.0},
                                                           {"time_travel_fixed_time_ms", fixedMs}}
                                            << int(AppClock::Mode::Fixed) << 1.0 << AppClock::toMicros(monday0800()) << true;
        // Offset and elapsed time add up: 10 - 3600 puts the clock 3590 s before the start.
        QTest::newRow("offset an hour back") << QVariantMap{{"time_travel_enabled", true},
                                                            {"time_travel_mode", "offset"},
                                                            {"time_travel_multiplier", 1.0},
                                                            {"time_travel_offset_seconds", qint64(-3600)}}
                                             << int(AppClock::Mode::Offset) << 1.0 << real(10 - 3600) << true;
        // The set-at is missing, so no elapsed time can be worked out and the clock shows real
        // time, unscaled. It still counts as overridden and keeps the 3.0.
        QTest::newRow("simulated with one key keeps only the multiplier")
            << QVariantMap{{"time_travel_enabled", true},
                           {"time_travel_mode", "simulated"},
                           {"time_travel_multiplier", 3.0},
                           {"time_travel_virtual_base_ms", fixedMs}}
            << int(AppClock::Mode::Real) << 3.0 << real(10) << true;
        // 60 s of offset plus 10 s elapsed make the 70.
        QTest::newRow("missing multiplier is x1") << QVariantMap{{"time_travel_enabled", true},
                                                                 {"time_travel_mode", "offset"},
                                                                 {"time_travel_offset_seconds", qint64(60)}}
                                                  << int(AppClock::Mode::Offset) << 1.0 << real(70) << true;
        // A stored mode and moment have no effect while the enabled key is false.
        QTest::newRow("not enabled is real time") << QVariantMap{{"time_travel_enabled", false},
                                                                 {"time_travel_mode", "fixed"},
                                                                 {"time_travel_fixed_time_ms", fixedMs}}
                                                  << int(AppClock::Mode::Real) << 1.0 << real(10) << false;
        QTest::newRow("enabled stored as text is not enabled") << QVariantMap{{"time_travel_enabled", "true"},
                                                                              {"time_travel_mode", "fixed"},
                                                                              {"time_travel_fixed_time_ms", fixedMs}}
                                                               << int(AppClock::Mode::Real) << 1.0 << real(10) << false;
        // Only the speed is replaced by 1. The mode and the offset beside it are still used.
        QTest::newRow("stored multiplier that is no speed is x1") << QVariantMap{{"time_travel_enabled", true},
                                                                                 {"time_travel_mode", "offset"},
                                                                                 {"time_travel_multiplier", -5.0},
                                                                                 {"time_travel_offset_seconds", qint64(60)}}
                                                                  << int(AppClock::Mode::Offset) << 1.0 << real(70) << true;
        QTest::newRow("stored multiplier beyond the fastest is x1")
            << QVariantMap{{"time_travel_enabled", true},
                           {"time_travel_mode", "offset"},
                           {"time_travel_multiplier", 1e300},
                           {"time_travel_offset_seconds", qint64(60)}}
            << int(AppClock::Mode::Offset) << 1.0 << real(70) << true;
        // An unknown mode falls back to real time but keeps the multiplier and the overridden
        // state. The 2.0 does not speed up the time shown.
        QTest::newRow("unknown mode") << QVariantMap{{"time_travel_enabled", true},
                                                     {"time_travel_mode", "warp"},
                                                     {"time_travel_multiplier", 2.0}}
                                      << int(AppClock::Mode::Real) << 2.0 << real(10) << true;
        // In microseconds this would be 9e21, more than a qint64 holds. Unlike the incomplete
        // simulated state, this one also leaves the clock not overridden.
        QTest::newRow("milliseconds beyond any date are ignored")
            << QVariantMap{{"time_travel_enabled", true},
                           {"time_travel_mode", "fixed"},
                           {"time_travel_multiplier", 1.0},
                           {"time_travel_fixed_time_ms", qint64(9'000'000'000'000'000'000)}}
            << int(AppClock::Mode::Real) << 1.0 << real(10) << false;
        // Turning the largest qint64 of seconds into microseconds would overflow, so the offset
        // must be checked before it is multiplied.
        QTest::newRow("offset beyond any date is ignored")
            << QVariantMap{{"time_travel_enabled", true},
                           {"time_travel_mode", "offset"},
                           {"time_travel_offset_seconds", std::numeric_limits<qint64>::max()}}
            << int(AppClock::Mode::Real) << 1.0 << real(10) << false;
    }
    void restoresWhatTheKeysSay() {
        QFETCH(QVariantMap, keys);
        QFETCH(int, mode);
        QFETCH(double, multiplier);
        QFETCH(qint64, nowAfterTenSeconds);
        QFETCH(bool, overridden);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            // Each value is written by the setter of its own type. The row with "true" as text
            // depends on this: converted to a bool, it would enable the clock.
            switch (it.value().typeId()) {
            case QMetaType::Bool:
                m_prefs->setBool(it.key(), it.value().toBool());
                break;
            case QMetaType::Double:
                m_prefs->setDouble(it.key(), it.value().toDouble());
                break;
            case QMetaType::QString:
                m_prefs->setString(it.key(), it.value().toString());
                break;
            default:
                // Whole numbers end up here, as the rows hold them as qint64.
                m_prefs->setInt(it.key(), it.value().toLongLong());
                break;
            }
        }
        // Taken after the keys are written and before the clock exists, so any write while
        // restoring would change the bytes.
        const QByteArray before = fileBytes();
        m_prefs = reopen();
        auto clock = makeClock();
        // Advanced only after the clock has restored its state, so the ten seconds count as
        // running time.
        advance(seconds(10));
        QCOMPARE(int(clock->mode()), mode);
        QCOMPARE(clock->multiplier(), multiplier);
        QCOMPARE(clock->isOverridden(), overridden);
        QCOMPARE(clock->nowMicros(), nowAfterTenSeconds);
        // Restoring never writes.
        QCOMPARE(fileBytes(), before);
    }

    void setPrefsRestoresAgain() {
        // Built without a store, the clock saves nothing; handed one, it takes its state.
        auto clock = std::make_unique<AppClock>(nullptr, [this] { return m_realMicros; });
        clock->setSimulatedTime(monday0800(), 60);
        // Either there is no file at all or it holds no time travel keys.
        QVERIFY(!QFile::exists(prefsPath()) || timeTravelKeys().isEmpty());

        auto other = makeClock();
        // A second clock writes the state that the first one is to take over. It differs in both
        // the moment and the speed.
        other->setSimulatedTime(monday0800().addDays(2), 1.0);
        clock->setPrefs(reopen());
        // The first clock's own Monday at x60 is replaced. The 417 us lost from the stored set-at
        // count as elapsed, but at x1 they stay below the millisecond that now() shows.
        QCOMPARE(clock->now(), monday0800().addDays(2));
        QCOMPARE(clock->multiplier(), 1.0);
        // The interval follows the restored speed as well: it was 500 ms at x60.
        QCOMPARE(clock->tickInterval(), 1000ms);
    }
};

QTEST_GUILESS_MAIN(TstAppClock)
#include "tst_app_clock.moc"
