// The asynchronous lock: owners in the order they asked, the guard releasing on every way out, and no
// one barging in while the lock is handed over.
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "error/app_exception.h"
#include "log_capture.h"
#include "test_await.h"
#include "utils/async_lock.h"
#include "utils/shared_result.h"

using namespace pylo::core;
using namespace std::chrono_literals;
using pylo::test::await;
using pylo::test::drainEvents;

namespace {

QCoro::Task<AsyncLock::Guard> take(AsyncLock *lock) { co_return co_await lock->lock(); }

// Holds the lock across a real suspension, so overlapping owners would show in the log.
QCoro::Task<void> critical(AsyncLock *lock, QStringList *log, QString name) {
    auto guard = co_await lock->lock();
    *log << name + QLatin1Char('+');
    co_await QCoro::sleepFor(1ms);
    *log << name + QLatin1Char('-');
}

QCoro::Task<void> holdUntil(AsyncLock *lock, QStringList *log, QString name, SharedResult<void> gate) {
    auto guard = co_await lock->lock();
    *log << name;
    co_await gate;
}

enum class Exit { Return, Throw, MovedAway, MoveAssigned, ReleasedEarly };

QCoro::Task<void> guarded(AsyncLock *lock, Exit how, QStringList *log, SharedResult<void> gate) {
    auto guard = co_await lock->lock();
    *log << QStringLiteral("owner");
    switch (how) {
    case Exit::Return:
        co_return;
    case Exit::Throw:
        throw ServerException(QStringLiteral("сбой"));
    case Exit::MovedAway: {
        AsyncLock::Guard moved(std::move(guard));
        break;
    }
    case Exit::MoveAssigned: {
        AsyncLock::Guard other;
        other = std::move(guard);
        break;
    }
    case Exit::ReleasedEarly:
        guard.release();
        break;
    }
    // The lock is gone from here on; the emptied guard still dies at the end and must not touch it.
    co_await gate;
    *log << QStringLiteral("owner-end");
}

} // namespace

Q_DECLARE_METATYPE(Exit)

class TstAsyncLock : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void lockIsFifo();
    void guardReleasesOnEveryExit_data();
    void guardReleasesOnEveryExit();
    void nobodyBargesInOnHandOver();
    void releasedLockIsFree();
};

void TstAsyncLock::cleanup() {
    // Let queued deliveries and deferred deletions of event contexts finish inside the test.
    drainEvents(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstAsyncLock::lockIsFifo() {
    AsyncLock lock;
    QStringList log;
    AsyncLock::Guard held = await(take(&lock));
    auto a = critical(&lock, &log, QStringLiteral("A"));
    auto b = critical(&lock, &log, QStringLiteral("B"));
    auto c = critical(&lock, &log, QStringLiteral("C"));
    drainEvents();
    QCOMPARE(lock.waiting(), std::size_t(3));
    QVERIFY(log.isEmpty());
    held = AsyncLock::Guard(); // hand over by assigning an empty guard
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    QCOMPARE(log, QStringList({"A+", "A-", "B+", "B-", "C+", "C-"}));
    QVERIFY(!lock.isLocked());
}

void TstAsyncLock::guardReleasesOnEveryExit_data() {
    QTest::addColumn<Exit>("how");
    QTest::newRow("normal return") << Exit::Return;
    QTest::newRow("exception in the guarded scope") << Exit::Throw;
    QTest::newRow("guard moved and the new one dies") << Exit::MovedAway;
    QTest::newRow("guard move-assigned and the new one dies") << Exit::MoveAssigned;
    QTest::newRow("explicit release before the destructor") << Exit::ReleasedEarly;
}

void TstAsyncLock::guardReleasesOnEveryExit() {
    QFETCH(Exit, how);
    AsyncLock lock;
    QStringList log;
    SharedResult<void> ownerGate;
    SharedResult<void> waiterGate;

    auto owner = guarded(&lock, how, &log, ownerGate);
    QCOMPARE(log, QStringList({"owner"}));
    auto waiter = holdUntil(&lock, &log, QStringLiteral("waiter"), waiterGate);
    drainEvents();
    // The owner let go (its coroutine may still be running); the waiter holds the lock now.
    QCOMPARE(log.mid(0, 2), QStringList({"owner", "waiter"}));
    QVERIFY(lock.isLocked());

    ownerGate.complete();
    drainEvents();
    if (how == Exit::Throw)
        QVERIFY_THROWS_EXCEPTION(ServerException, await(std::move(owner)));
    else
        await(std::move(owner));
    // The owner's emptied guard died with it and must not have released the waiter's lock.
    QVERIFY(lock.isLocked());
    auto third = take(&lock);
    drainEvents();
    QVERIFY(!third.isReady());

    waiterGate.complete();
    await(std::move(waiter));
    AsyncLock::Guard g = await(std::move(third));
    QVERIFY(g.ownsLock());
    QVERIFY(lock.isLocked());
    g.release();
    QVERIFY(!lock.isLocked());
}

void TstAsyncLock::nobodyBargesInOnHandOver() {
    AsyncLock lock;
    QStringList log;
    AsyncLock::Guard g = await(take(&lock));
    auto a = critical(&lock, &log, QStringLiteral("A"));
    g.release();
    QVERIFY(!g.ownsLock());
    // Handed to A, not freed, although A has not run yet.
    QVERIFY(lock.isLocked());
    QCOMPARE(lock.waiting(), std::size_t(0));
    QVERIFY(log.isEmpty());

    auto b = critical(&lock, &log, QStringLiteral("B"));
    QVERIFY(!b.isReady());
    QVERIFY(log.isEmpty());
    QCOMPARE(lock.waiting(), std::size_t(1));
    await(std::move(b));
    await(std::move(a));
    QCOMPARE(log, QStringList({"A+", "A-", "B+", "B-"}));
    QVERIFY(!lock.isLocked());
}

void TstAsyncLock::releasedLockIsFree() {
    AsyncLock lock;
    QVERIFY(!lock.isLocked());
    {
        AsyncLock::Guard g = await(take(&lock));
        QVERIFY(g.ownsLock());
        QVERIFY(lock.isLocked());
    }
    QVERIFY(!lock.isLocked());
    QCOMPARE(lock.waiting(), std::size_t(0));
    auto t = take(&lock);
    QVERIFY(t.isReady()); // taken without the event loop
    AsyncLock::Guard again = await(std::move(t));
    QVERIFY(again.ownsLock());
}

QTEST_GUILESS_MAIN(TstAsyncLock)
#include "tst_async_lock.moc"
