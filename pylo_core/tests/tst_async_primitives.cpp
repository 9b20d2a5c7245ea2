/*
 * Exercises streams, shared results, an async lock, detached tasks and ahead-started work on one
 * thread, with the Qt event loop turned by hand. Most tests queue or complete something, check
 * that no callback or waiter has run yet, then call drainEvents() or await() and compare a log
 * that records the order of what happened. The small coroutines at the top act as waiters and lock
 * owners; they run up to their first real suspension as soon as they are called, so a test can
 * create several and know who queued first. The hand-written main() also serves as a child process
 * for the one test that has to watch a whole program exit.
 */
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
#include "utils/detach.h"
#include "utils/shared_result.h"
#include "utils/stream.h"

using namespace pylo::core;
using namespace std::chrono_literals;
using pylo::test::await;
using pylo::test::drainEvents;

namespace {

// Wraps the exception without throwing it, ready for addError() or fail(). The bytes are read as
// UTF-8, which keeps the non-ASCII messages used below intact for the comparisons.
std::exception_ptr serverError(const char *text) {
    return std::make_exception_ptr(ServerException(QString::fromUtf8(text)));
}

// For a ServerException the text holds the type name as well as the message, such as
// "ServerException: сбой", so comparisons against it must include both.
QString messageOf(std::exception_ptr e) { return textFormOf(e); }

// Coroutines take everything by value or by pointer: a coroutine must not keep references to
// temporaries of its caller.
QCoro::Task<int> awaitValue(SharedResult<int> result, QStringList *log, QString name) {
    // A failed result throws here, so the name is logged only for a waiter that got a value.
    const int v = co_await result;
    *log << name;
    co_return v;
}

// The pointer is needed only until the await has suspended.
// completerMayDropResultBeforeWaitersRun() deletes the pointed-to object after that and still
// expects the value.
QCoro::Task<int> awaitByReference(const SharedResult<int> *result) { co_return co_await *result; }

// The counter grows once per successful wake-up. A failed result throws at the co_await and leaves
// it unchanged, which is how sharedResultVoid() tells the two apart.
QCoro::Task<void> awaitVoid(SharedResult<void> result, int *resumed) {
    co_await result;
    ++*resumed;
}

// Moves the guard out to whoever awaits the task, so plain test code can own the lock. The lock
// stays held for as long as that guard lives, not just for the duration of this coroutine.
QCoro::Task<AsyncLock::Guard> take(AsyncLock *lock) { co_return co_await lock->lock(); }

// Holds the lock across a real suspension, so overlapping owners would show in the log.
QCoro::Task<void> critical(AsyncLock *lock, QStringList *log, QString name) {
    auto guard = co_await lock->lock();
    *log << name + QLatin1Char('+');
    co_await QCoro::sleepFor(1ms);
    *log << name + QLatin1Char('-');
}

// Logs the name at the moment the lock is obtained, then keeps the lock until the gate completes.
// The guard dies with the coroutine, so completing the gate is what lets the next waiter in.
QCoro::Task<void> holdUntil(AsyncLock *lock, QStringList *log, QString name, SharedResult<void> gate) {
    auto guard = co_await lock->lock();
    *log << name;
    co_await gate;
}

// The ways in which guarded() gives up its lock; each one is a data row of
// guardReleasesOnEveryExit().
enum class Exit { Return, Throw, MovedAway, MoveAssigned, ReleasedEarly };

// Return and Throw finish the coroutine at once and never reach the gate. The other three give up
// the lock inside the switch and then stay suspended on the gate with an emptied guard, so the
// test can see what that guard does when it dies later, while somebody else owns the lock.
QCoro::Task<void> guarded(AsyncLock *lock, Exit how, QStringList *log, SharedResult<void> gate) {
    auto guard = co_await lock->lock();
    *log << QStringLiteral("owner");
    switch (how) {
    case Exit::Return:
        co_return;
    case Exit::Throw:
        throw ServerException(QStringLiteral("сбой"));
    case Exit::MovedAway: {
        // Takes over the ownership and gives it up at the closing brace of this case, before the
        // coroutine reaches the gate.
        AsyncLock::Guard moved(std::move(guard));
        break;
    }
    case Exit::MoveAssigned: {
        AsyncLock::Guard other;
        // Same hand-over through assignment to an empty guard; "other" then releases at the end of
        // the block.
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

// Needed for Exit to be used as a test data column and read back with QFETCH.
Q_DECLARE_METATYPE(Exit)

class TstAsyncPrimitives : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void streamDeliversEachEventOnceInOrder();
    void streamNeverDeliversInsideAdd();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that test once
    // per row, so the two names must be changed together.
    void cancelledSubscriptionGetsNothingMore_data();
    void cancelledSubscriptionGetsNothingMore();
    void listenerCancellingItselfIsSafe();
    void closeCallsOnDoneOnce();
    void listeningToClosedStreamGetsOnlyDone_data();
    void listeningToClosedStreamGetsOnlyDone();
    void replayLatestGivesLatestFirst();
    void addErrorReachesOnError();
    void destroyingControllerWithQueuedEvents();
    void destroyingControllerInsideCallback();
    void aStreamClosedByADiscardedCallDoesNotHoldUpTheExit();

    void sharedResultWakesAllWaiters_data();
    void sharedResultWakesAllWaiters();
    void completedResultAnswersAtOnce();
    void firstCompletionWins();
    void sharedResultVoid();
    void completerMayDropResultBeforeWaitersRun();

    void lockIsFifo();
    void guardReleasesOnEveryExit_data();
    void guardReleasesOnEveryExit();
    void nobodyBargesInOnHandOver();
    void releasedLockIsFree();

    void detachedFailureIsLoggedAndReported_data();
    void detachedFailureIsLoggedAndReported();
    void detachedWorkRunsToItsEnd();
    void workStartedAheadIsTakenOrDetached_data();
    void workStartedAheadIsTakenOrDetached();
};

// Qt Test calls this slot by its name after each test function and after each data row.
void TstAsyncPrimitives::cleanup() {
    // Let queued deliveries and deferred deletions of event contexts finish inside the test.
    drainEvents(10);
    // Turning the loop by hand outside exec() can leave deleteLater() requests pending, so they
    // are sent explicitly; the null receiver means for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The order is event by event, and within one event by the order of listening: 1 goes to a and
// then b before 2 goes to either.
void TstAsyncPrimitives::streamDeliversEachEventOnceInOrder() {
    StreamController<int> c;
    QStringList log;
    // The callbacks write to the log by reference. Subscriptions are declared after what they
    // capture, so they are destroyed, and thereby cancelled, first.
    Subscription a = c.stream().listen([&](const int &v) { log << QStringLiteral("a%1").arg(v); });
    Subscription b = c.stream().listen([&](const int &v) { log << QStringLiteral("b%1").arg(v); });
    c.add(1);
    c.add(2);
    c.add(3);
    drainEvents();
    QCOMPARE(log, QStringList({"a1", "b1", "a2", "b2", "a3", "b3"}));

    // A listener that joins later sees only what comes after it; nothing is delivered twice.
    log.clear();
    Subscription late = c.stream().listen([&](const int &v) { log << QStringLiteral("late%1").arg(v); });
    drainEvents();
    QVERIFY(log.isEmpty());
    c.add(4);
    drainEvents();
    QCOMPARE(log, QStringList({"a4", "b4", "late4"}));
    QVERIFY(c.hasListeners());
}

// "inside" is true while the callback body runs, so a nested call would find it set and raise
// "reentered". Starting from 1, the callback queues 2 and then 3, and v < 3 ends the chain.
void TstAsyncPrimitives::streamNeverDeliversInsideAdd() {
    StreamController<int> c;
    QList<int> got;
    bool inside = false;
    bool reentered = false;
    Subscription s = c.stream().listen([&](const int &v) {
        reentered = reentered || inside;
        inside = true;
        got << v;
        if (v < 3)
            c.add(v + 1); // only queues; must not call back into this listener right now
        inside = false;
    });
    c.add(1);
    QVERIFY(got.isEmpty());
    drainEvents(10);
    QVERIFY(!reentered);
    QCOMPARE(got, QList<int>({1, 2, 3}));
}

// The columns hold what the victim must receive; the keeper's expectation is the same in each row
// and is checked in the test itself.
void TstAsyncPrimitives::cancelledSubscriptionGetsNothingMore_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("data");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("done");
    QTest::newRow("cancel") << "cancel" << QList<int>() << 0 << 0;
    QTest::newRow("destroy") << "destroy" << QList<int>() << 0 << 0;
    QTest::newRow("assign over") << "assign" << QList<int>() << 0 << 0;
    QTest::newRow("moved away and destroyed") << "move-destroy" << QList<int>() << 0 << 0;
    // The keeper drops the victim while handling 1, before the victim's turn in that same
    // dispatch, so the victim does not even see 1.
    QTest::newRow("cancelled by another listener during a data dispatch") << "other-on-data" << QList<int>() << 0 << 0;
    // The values 1 and 2 were dispatched before the error and reach the victim. The keeper then
    // drops it during the error dispatch, so it gets neither the error nor the 3 behind it.
    QTest::newRow("cancelled by another listener during an error dispatch")
        << "other-on-error" << QList<int>({1, 2}) << 0 << 0;
    // Moving a subscription is not a cancellation: the new holder keeps receiving data, the error
    // and the end.
    QTest::newRow("moved and kept") << "move-keep" << QList<int>({1, 2, 3}) << 1 << 1;
}

// Two listeners share one stream, and one of them, the victim, is ended in the way the row names.
// Since 1, 2, an error and 3 are queued beforehand, a dispatch has to look at who is still
// subscribed when it runs, not at who was subscribed when the event was added.
void TstAsyncPrimitives::cancelledSubscriptionGetsNothingMore() {
    QFETCH(QString, how);
    QFETCH(QList<int>, data);
    QFETCH(int, errors);
    QFETCH(int, done);

    StreamController<int> c;
    QList<int> keeper;
    QList<int> victim;
    int victimErrors = 0;
    int victimDone = 0;
    std::optional<Subscription> victimSub;
    // Declared at function level so that a subscription moved into it outlives the branches below
    // and is still active while the events are drained.
    Subscription kept;
    // The keeper listens first, so it runs before the victim within each dispatch.
    Subscription keeperSub = c.stream().listen(
        [&](const int &v) {
            keeper << v;
            // The two "other-on" rows have no branch further down; their cancellation happens in
            // the keeper's callbacks during the drain.
            if (how == QLatin1String("other-on-data") && v == 1)
                victimSub.reset();
        },
        [&](std::exception_ptr) {
            if (how == QLatin1String("other-on-error"))
                victimSub.reset();
        });
    victimSub.emplace(c.stream().listen([&](const int &v) { victim << v; }, [&](std::exception_ptr) { ++victimErrors; },
                                        [&] { ++victimDone; }));
    QVERIFY(victimSub->isActive());

    // Everything is queued before the subscription ends.
    c.add(1);
    c.add(2);
    c.addError(serverError("сбой"));
    c.add(3);
    if (how == QLatin1String("cancel")) {
        victimSub->cancel();
        QVERIFY(!victimSub->isActive());
        victimSub->cancel(); // a second cancel is harmless
    } else if (how == QLatin1String("destroy")) {
        victimSub.reset();
    } else if (how == QLatin1String("assign")) {
        *victimSub = Subscription();
    } else if (how == QLatin1String("move-destroy")) {
        // The new holder dies at the end of this branch, before anything has been delivered, and
        // that cancels the subscription.
        Subscription moved = std::move(*victimSub);
        QVERIFY(!victimSub->isActive());
        QVERIFY(moved.isActive());
    } else if (how == QLatin1String("move-keep")) {
        kept = std::move(*victimSub);
        victimSub.reset(); // the emptied original must not cancel what it gave away
    }
    // Closing comes after the cancellation, so only a victim that is still subscribed may count a
    // "done".
    c.close();
    drainEvents();

    QCOMPARE(keeper, QList<int>({1, 2, 3}));
    QCOMPARE(victim, data);
    QCOMPARE(victimErrors, errors);
    QCOMPARE(victimDone, done);
}

void TstAsyncPrimitives::listenerCancellingItselfIsSafe() {
    StreamController<int> c;
    QList<int> self;
    QList<int> other;
    int selfErrors = 0;
    QList<int> errorQuitter;
    std::optional<Subscription> selfSub;
    std::optional<Subscription> errorSub;
    // The append after the reset still uses the references captured by the callback, so the
    // dispatch must keep the callable alive until it returns.
    selfSub.emplace(c.stream().listen([&](const int &v) {
        selfSub.reset(); // destroys the stored callback while this one still runs
        self << v;
    }));
    // Quits from the error handler instead: it sees 1 and one error, and the 2 and 3 queued behind
    // the error pass it by.
    errorSub.emplace(c.stream().listen([&](const int &v) { errorQuitter << v; },
                                       [&](std::exception_ptr) {
                                           errorSub.reset();
                                           ++selfErrors;
                                       }));
    // Listens after the two that quit, so it also shows that removing entries in the middle of a
    // dispatch makes nobody skip an event.
    Subscription otherSub = c.stream().listen([&](const int &v) { other << v; });
    c.add(1);
    c.addError(serverError("сбой"));
    c.add(2);
    c.add(3);
    drainEvents();
    QCOMPARE(self, QList<int>({1}));
    QCOMPARE(errorQuitter, QList<int>({1}));
    QCOMPARE(selfErrors, 1);
    QCOMPARE(other, QList<int>({1, 2, 3}));
    QVERIFY(!selfSub && !errorSub);
}

void TstAsyncPrimitives::closeCallsOnDoneOnce() {
    auto c = std::make_unique<StreamController<int>>();
    QStringList log;
    // The empty braces leave out the error handler while still passing one for the end of the
    // stream.
    Subscription a = c->stream().listen([&](const int &v) { log << QStringLiteral("a%1").arg(v); }, {},
                                        [&] { log << QStringLiteral("a-done"); });
    Subscription b = c->stream().listen([&](const int &v) { log << QStringLiteral("b%1").arg(v); }, {},
                                        [&] { log << QStringLiteral("b-done"); });
    c->add(1);
    c->close();
    c->add(2); // after close: dropped
    c->addError(serverError("после закрытия"));
    c->close();
    QVERIFY(c->isClosed());
    // Neither add() nor close() calls a listener directly; even the end of the stream waits for
    // the event loop.
    QVERIFY(log.isEmpty());
    c.reset(); // destroying a closed controller closes nothing twice
    drainEvents();
    // The end is queued behind the data, so both listeners get 1 before either hears "done", and
    // the second close() and the destruction add no further "done".
    QCOMPARE(log, QStringList({"a1", "b1", "a-done", "b-done"}));
}

// Each state name joins two choices, how the stream ended and whether its queue was emptied before
// the new listener joined. The test picks them apart by prefix and suffix, so new rows must keep
// that form.
void TstAsyncPrimitives::listeningToClosedStreamGetsOnlyDone_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("closed, events still queued") << "closed-queued";
    QTest::newRow("closed and drained") << "closed-drained";
    QTest::newRow("controller destroyed, events still queued") << "destroyed-queued";
    QTest::newRow("controller destroyed and drained") << "destroyed-drained";
}

void TstAsyncPrimitives::listeningToClosedStreamGetsOnlyDone() {
    QFETCH(QString, state);
    auto c = std::make_unique<StreamController<int>>();
    // The stream handle is taken while the controller exists, so it can still be listened to after
    // the controller is destroyed.
    const Stream<int> stream = c->stream();
    QList<int> early;
    Subscription earlySub = stream.listen([&](const int &v) { early << v; });
    c->add(1);
    c->addError(serverError("сбой"));
    if (state.startsWith(QLatin1String("closed")))
        c->close();
    else
        c.reset();
    if (state.endsWith(QLatin1String("drained")))
        drainEvents();

    QList<int> data;
    int errors = 0;
    int done = 0;
    // In the queued rows 1 and the error are still waiting when this listener joins. They belong
    // to the earlier listener; this one must get a single "done" and nothing else.
    Subscription s = stream.listen([&](const int &v) { data << v; }, [&](std::exception_ptr) { ++errors; }, [&] { ++done; });
    drainEvents();
    QCOMPARE(done, 1);
    QCOMPARE(data, QList<int>());
    QCOMPARE(errors, 0);
    QCOMPARE(early, QList<int>({1})); // the listener from before the close still got its event
}

void TstAsyncPrimitives::replayLatestGivesLatestFirst() {
    // The argument turns on replay of the latest value to new listeners.
    StreamController<int> c(true);
    QList<int> early;
    Subscription e = c.stream().listen([&](const int &v) { early << v; });
    drainEvents();
    QVERIFY(early.isEmpty()); // nothing to replay yet
    c.add(1);
    c.add(2);
    drainEvents();
    QCOMPARE(c.latest(), std::optional<int>(2));

    QList<int> late;
    // The latest value is 2 at this point, so the new listener gets 2 as a replay and then 3 as an
    // ordinary event, but never 1.
    Subscription l = c.stream().listen([&](const int &v) { late << v; });
    QVERIFY(late.isEmpty()); // not inside listen()
    c.add(3);
    drainEvents();
    QCOMPARE(late, QList<int>({2, 3}));

    // Joining while events are still queued: the latest value arrives once, older ones not at all.
    c.add(4);
    c.add(5);
    QList<int> joiner;
    // At this moment 4 and 5 are queued and 5 is the latest. The joiner gets 5 as its replay and
    // must not get it again from the queue; 4 is older and is left out, and 6 follows normally.
    Subscription j = c.stream().listen([&](const int &v) { joiner << v; });
    c.add(6);
    drainEvents();
    QCOMPARE(joiner, QList<int>({5, 6}));
    // The older listeners are not disturbed by replays meant for others: each value reaches them
    // once.
    QCOMPARE(early, QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(late, QList<int>({2, 3, 4, 5, 6}));
}

void TstAsyncPrimitives::addErrorReachesOnError() {
    StreamController<int> c;
    QStringList log;
    QList<int> quiet;
    Subscription s = c.stream().listen([&](const int &v) { log << QString::number(v); },
                                       [&](std::exception_ptr e) { log << QStringLiteral("E:") + messageOf(e); });
    // A listener without an error handler is passed by.
    Subscription q = c.stream().listen([&](const int &v) { quiet << v; });
    c.add(1);
    c.addError(serverError("сбой"));
    c.add(2);
    QVERIFY(log.isEmpty());
    drainEvents();
    // Errors travel in the same queue as data, so the error keeps its place between 1 and 2.
    QCOMPARE(log, QStringList({"1", "E:ServerException: сбой", "2"}));
    QCOMPARE(quiet, QList<int>({1, 2}));
    QVERIFY(!c.isClosed()); // an error does not end the stream
}

void TstAsyncPrimitives::destroyingControllerWithQueuedEvents() {
    auto c = std::make_unique<StreamController<int>>();
    const Stream<int> stream = c->stream();
    QStringList log;
    Subscription s =
        stream.listen([&](const int &v) { log << QString::number(v); },
                      [&](std::exception_ptr) { log << QStringLiteral("E"); }, [&] { log << QStringLiteral("done"); });
    c->add(1);
    c->addError(serverError("сбой"));
    c->add(2);
    // Destroying an open controller ends the stream as close() does: the queued events stay
    // deliverable and "done" is put after them.
    c.reset();
    drainEvents();
    // What was queued still arrives, then the end; afterwards the state is gone.
    QCOMPARE(log, QStringList({"1", "E", "2", "done"}));
    // Neither a stream handle nor a subscription keeps the shared state alive once the controller
    // is gone and the queue has been delivered.
    QVERIFY(!stream.isValid());
    s.cancel(); // cancelling after the state is gone is harmless
}

void TstAsyncPrimitives::destroyingControllerInsideCallback() {
    auto c = std::make_unique<StreamController<QString>>();
    QStringList log;
    Subscription a = c->stream().listen(
        [&](const QString &v) {
            log << QStringLiteral("a") + v;
            // The controller dies in the middle of the dispatch of "1". The second listener must
            // still get "1", and then both get the queued "2" and the end, so the running dispatch
            // may not rely on the controller object.
            if (v == QLatin1String("1"))
                c.reset(); // the owner drops the stream while a dispatch is running
        },
        {}, [&] { log << QStringLiteral("a-done"); });
    Subscription b = c->stream().listen([&](const QString &v) { log << QStringLiteral("b") + v; }, {},
                                        [&] { log << QStringLiteral("b-done"); });
    c->add(QStringLiteral("1"));
    c->add(QStringLiteral("2"));
    drainEvents();
    QVERIFY(!c);
    QCOMPARE(log, QStringList({"a1", "b1", "a2", "b2", "a-done", "b-done"}));
}

void TstAsyncPrimitives::sharedResultWakesAllWaiters_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("value") << false;
    QTest::newRow("exception") << true;
}

void TstAsyncPrimitives::sharedResultWakesAllWaiters() {
    QFETCH(bool, fails);
    SharedResult<int> result;
    QStringList log;
    // Each call runs at once up to its co_await and suspends there, which fixes the waiting order
    // as 1, 2, 3.
    auto t1 = awaitValue(result, &log, QStringLiteral("1"));
    auto t2 = awaitValue(result, &log, QStringLiteral("2"));
    auto t3 = awaitValue(result, &log, QStringLiteral("3"));
    drainEvents();
    QVERIFY(!t1.isReady() && !t2.isReady() && !t3.isReady());
    QVERIFY(!result.isCompleted());

    if (fails)
        result.fail(serverError("сбой"));
    else
        result.complete(42);
    QVERIFY(result.isCompleted());
    QVERIFY(log.isEmpty()); // waiters resume from the event loop, not inside complete()

    // Tasks can only be moved, so the loop goes over their addresses and moves each one into
    // await().
    for (auto *t : {&t1, &t2, &t3}) {
        if (fails) {
            try {
                await(std::move(*t));
                QFAIL("the waiter did not get the exception");
            } catch (const ServerException &e) {
                QCOMPARE(e.message(), QStringLiteral("сбой"));
            }
        } else {
            QCOMPARE(await(std::move(*t)), 42);
        }
    }
    // In the failing row the log stays empty, because the exception leaves each waiter before it
    // can write its name.
    QCOMPARE(log, fails ? QStringList() : QStringList({"1", "2", "3"}));
}

void TstAsyncPrimitives::completedResultAnswersAtOnce() {
    SharedResult<int> result;
    result.complete(7);
    QStringList log;
    auto t = awaitValue(result, &log, QStringLiteral("w"));
    QVERIFY(t.isReady()); // no suspension, so no event loop was needed
    QCOMPARE(log, QStringList({"w"}));
    QCOMPARE(await(std::move(t)), 7);

    SharedResult<int> failed;
    failed.fail(serverError("сбой"));
    // A stored failure is as immediate as a stored value: the task is ready at once and throws
    // only when it is awaited.
    auto f = awaitValue(failed, &log, QStringLiteral("f"));
    QVERIFY(f.isReady());
    QVERIFY_THROWS_EXCEPTION(ServerException, await(std::move(f)));
}

void TstAsyncPrimitives::firstCompletionWins() {
    SharedResult<int> result;
    const SharedResult<int> copy = result; // copies share one completion
    QStringList log;
    auto waiter = awaitValue(copy, &log, QStringLiteral("w"));
    // The first call settles the result as 1; the later value and the later failure are ignored
    // without an error.
    result.complete(1);
    result.complete(2);
    result.fail(serverError("поздно"));
    QVERIFY(copy.isCompleted());
    QCOMPARE(await(std::move(waiter)), 1);
    // Somebody who starts waiting after all the attempts also sees the first outcome.
    QCOMPARE(await(awaitValue(result, &log, QStringLiteral("again"))), 1);

    SharedResult<int> failed;
    failed.fail(serverError("первая"));
    // The rule holds in the other direction too: a value cannot replace a failure that came first.
    failed.complete(5);
    failed.fail(serverError("вторая"));
    try {
        await(awaitValue(failed, &log, QStringLiteral("f")));
        QFAIL("the first failure was lost");
    } catch (const ServerException &e) {
        QCOMPARE(e.message(), QStringLiteral("первая"));
    }
}

void TstAsyncPrimitives::sharedResultVoid() {
    SharedResult<void> result;
    int resumed = 0;
    auto a = awaitVoid(result, &resumed);
    auto b = awaitVoid(result, &resumed);
    auto c = awaitVoid(result, &resumed);
    drainEvents();
    QCOMPARE(resumed, 0);
    result.complete();
    // A repeated completion wakes nobody a second time, so the count ends at 3 and not at 6.
    result.complete();
    QCOMPARE(resumed, 0);
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    QCOMPARE(resumed, 3);
    // Awaiting a completed result does not suspend, so the counter is already 4 when the call
    // returns.
    auto d = awaitVoid(result, &resumed);
    QVERIFY(d.isReady());
    QCOMPARE(resumed, 4);

    SharedResult<void> failed;
    auto e = awaitVoid(failed, &resumed);
    failed.fail(serverError("сбой"));
    failed.complete();
    QVERIFY_THROWS_EXCEPTION(ServerException, await(std::move(e)));
    QCOMPARE(resumed, 4);
}

void TstAsyncPrimitives::completerMayDropResultBeforeWaitersRun() {
    auto result = std::make_unique<SharedResult<int>>();
    auto t1 = awaitByReference(result.get());
    auto t2 = awaitByReference(result.get());
    result->complete(9);
    result.reset(); // the waiters hold the state, not the result object
    QCOMPARE(await(std::move(t1)), 9);
    QCOMPARE(await(std::move(t2)), 9);
}

void TstAsyncPrimitives::lockIsFifo() {
    AsyncLock lock;
    QStringList log;
    // Takes the free lock from code that is not a coroutine, so that A, B and C all have to queue
    // behind it.
    AsyncLock::Guard held = await(take(&lock));
    auto a = critical(&lock, &log, QStringLiteral("A"));
    auto b = critical(&lock, &log, QStringLiteral("B"));
    auto c = critical(&lock, &log, QStringLiteral("C"));
    drainEvents();
    // The count covers those in the queue and leaves out the current holder.
    QCOMPARE(lock.waiting(), std::size_t(3));
    QVERIFY(log.isEmpty());
    held = AsyncLock::Guard(); // hand over by assigning an empty guard
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    // Each critical section sleeps between its "+" and "-", so two owners at once would show up as
    // "A+", "B+".
    QCOMPARE(log, QStringList({"A+", "A-", "B+", "B-", "C+", "C-"}));
    QVERIFY(!lock.isLocked());
}

void TstAsyncPrimitives::guardReleasesOnEveryExit_data() {
    QTest::addColumn<Exit>("how");
    QTest::newRow("normal return") << Exit::Return;
    QTest::newRow("exception in the guarded scope") << Exit::Throw;
    QTest::newRow("guard moved and the new one dies") << Exit::MovedAway;
    QTest::newRow("guard move-assigned and the new one dies") << Exit::MoveAssigned;
    QTest::newRow("explicit release before the destructor") << Exit::ReleasedEarly;
}

// Follows three owners in turn. The first lets go in the way the row names, the waiter then holds
// the lock while the first one's guard dies, and the third must stay queued until the waiter is
// finished.
void TstAsyncPrimitives::guardReleasesOnEveryExit() {
    QFETCH(Exit, how);
    AsyncLock lock;
    QStringList log;
    SharedResult<void> ownerGate;
    SharedResult<void> waiterGate;

    // Returns with the lock already released in each row: the coroutine has either ended or is
    // suspended on ownerGate. In the Throw row the exception stays in the task until it is
    // awaited.
    auto owner = guarded(&lock, how, &log, ownerGate);
    QCOMPARE(log, QStringList({"owner"}));
    auto waiter = holdUntil(&lock, &log, QStringLiteral("waiter"), waiterGate);
    drainEvents();
    // The owner let go (its coroutine may still be running); the waiter holds the lock now.
    QCOMPARE(log.mid(0, 2), QStringList({"owner", "waiter"}));
    QVERIFY(lock.isLocked());

    // Lets the three suspended variants run to their end, where the emptied guard is destroyed
    // while the waiter owns the lock. For Return and Throw nobody is waiting on this gate.
    ownerGate.complete();
    drainEvents();
    if (how == Exit::Throw)
        QVERIFY_THROWS_EXCEPTION(ServerException, await(std::move(owner)));
    else
        await(std::move(owner));
    // The owner's emptied guard died with it and must not have released the waiter's lock.
    QVERIFY(lock.isLocked());
    // A second check that the lock is still held: if the dying guard had released it, this task
    // would be ready by now.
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

void TstAsyncPrimitives::nobodyBargesInOnHandOver() {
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

    // Arrives in the gap between the hand-over and A's resumption. If the lock looked free here, B
    // would write to the log before A; instead it becomes the only one waiting.
    auto b = critical(&lock, &log, QStringLiteral("B"));
    QVERIFY(!b.isReady());
    QVERIFY(log.isEmpty());
    QCOMPARE(lock.waiting(), std::size_t(1));
    // B is awaited first on purpose. Waiting for it turns the event loop, in which A has to run
    // and release before B can start, so the log still begins with A.
    await(std::move(b));
    await(std::move(a));
    QCOMPARE(log, QStringList({"A+", "A-", "B+", "B-"}));
    QVERIFY(!lock.isLocked());
}

void TstAsyncPrimitives::releasedLockIsFree() {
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

// The category name starts the log lines that the tests below look for, so the searched texts must
// change with it.
Q_LOGGING_CATEGORY(lcDetachTest, "PYLO_TEST_DETACH")

namespace {
QCoro::Task<int> failLater(std::exception_ptr error) {
    // Suspends first, so the failure happens after detach() has taken over the task and not during
    // the call that creates it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    std::rethrow_exception(error);
}
} // namespace

void TstAsyncPrimitives::detachedFailureIsLoggedAndReported_data() {
    QTest::addColumn<bool>("ours");
    // Our own failure family and anything else (a bug) take the same way out.
    QTest::newRow("server exception") << true;
    QTest::newRow("logic error") << false;
}

void TstAsyncPrimitives::detachedFailureIsLoggedAndReported() {
    QFETCH(bool, ours);
    pylo::test::LogCapture log;
    std::vector<QString> reported;
    // The sink is global and captures a local by reference, so it is replaced by an empty one
    // before the test returns.
    pylo::core::setUnhandledErrorSink([&](std::exception_ptr e) { reported.push_back(pylo::core::textFormOf(e)); });
    const std::exception_ptr error = ours ? std::make_exception_ptr(pylo::core::ServerException(QStringLiteral("сбой")))
                                          : std::make_exception_ptr(std::logic_error("broken"));
    pylo::core::detach(failLater(error), lcDetachTest());
    // Turns the event loop until the sink has been called, because the failure arrives only after
    // the coroutine's sleep.
    QTRY_COMPARE(reported.size(), std::size_t(1));
    pylo::core::setUnhandledErrorSink({});
    QVERIFY(reported.front().contains(ours ? QStringLiteral("сбой") : QStringLiteral("broken")));
    QVERIFY(log.contains(QStringLiteral("PYLO_TEST_DETACH: Detached work failed:")));
}

void TstAsyncPrimitives::detachedWorkRunsToItsEnd() {
    // Nobody holds the task, yet it finishes, and a clean end reports nothing.
    int reported = 0;
    pylo::core::setUnhandledErrorSink([&](std::exception_ptr) { ++reported; });
    auto done = std::make_shared<bool>(false);
    // The closure is a temporary that is gone while the coroutine still sleeps. It therefore
    // captures nothing and takes the flag as a parameter, which is copied into the coroutine's
    // frame.
    pylo::core::detach(
        [](std::shared_ptr<bool> flag) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            *flag = true;
        }(done),
        lcDetachTest());
    QTRY_VERIFY(*done);
    // Leaves time for a wrong report to come in after the flag is set; without the wait the zero
    // below would prove little.
    QTest::qWait(5);
    pylo::core::setUnhandledErrorSink({});
    QCOMPARE(reported, 0);
}

// An outcome has one audience: whoever takes the work, or else the log and the sink once the last
// holder is gone.
void TstAsyncPrimitives::workStartedAheadIsTakenOrDetached_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("takenFirst");
    QTest::addColumn<bool>("movedFirst"); // handed to another holder before it goes
    QTest::newRow("taken: its answer, nothing reported") << false << true << false;
    QTest::newRow("taken and failing: the taker hears it, nobody else") << true << true << false;
    QTest::newRow("untaken and failing: logged and reported once") << true << false << false;
    QTest::newRow("untaken, moved, failing: still once") << true << false << true;
    QTest::newRow("untaken and ending well: nothing said") << false << false << false;
}

void TstAsyncPrimitives::workStartedAheadIsTakenOrDetached() {
    QFETCH(bool, fails);
    QFETCH(bool, takenFirst);
    QFETCH(bool, movedFirst);
    pylo::test::LogCapture log;
    int reported = 0;
    pylo::core::setUnhandledErrorSink([&](std::exception_ptr) { ++reported; });
    // Captures nothing and takes its choice as a parameter, so the suspended coroutine does not
    // depend on the closure object.
    const auto work = [](bool failing) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failing)
            throw pylo::core::ServerException(QStringLiteral("не прочитано"));
        co_return 7;
    };
    bool takerHeard = false;
    {
        // The inner block bounds the holder's life. Leaving it with the work still untaken is what
        // detaches the work, while the coroutine is still in its sleep.
        std::optional<StartedAhead<int>> holder;
        holder.emplace(work(fails), lcDetachTest());
        if (movedFirst) {
            // The vector is the new holder and dies at the end of this branch, so the detaching
            // happens there.
            std::vector<StartedAhead<int>> others;
            others.push_back(std::move(*holder));
            holder.reset(); // the emptied holder detaches nothing
            QVERIFY(!others.front().taken());
        } else if (takenFirst) {
            QVERIFY(!holder->taken());
            try {
                QCOMPARE(await(holder->take()), 7);
            } catch (const pylo::core::ServerException &) {
                takerHeard = true;
            }
            // The work counts as taken even when it failed, and a second take() throws
            // std::logic_error instead of waiting again.
            QVERIFY(holder->taken());
            QVERIFY_THROWS_EXCEPTION(std::logic_error, holder->take());
        }
    }
    // Only failing work that nobody took is reported: fails = true with takenFirst = false gives
    // 1. With both true the taker caught the exception and the count stays 0.
    const int expected = fails && !takenFirst ? 1 : 0;
    // Waits for the detached work to finish before the sink is removed; otherwise a late failure
    // could miss the counter.
    QTRY_COMPARE(pylo::core::detachedWorkInFlight(), 0);
    drainEvents(10);
    pylo::core::setUnhandledErrorSink({});
    QCOMPARE(reported, expected);
    QCOMPARE(takerHeard, fails && takenFirst);
    QCOMPARE(log.count(QStringLiteral("PYLO_TEST_DETACH: Detached work failed: ")), expected);
}

// The child of aStreamClosedByADiscardedCallDoesNotHoldUpTheExit: a call that holds the last
// owner of an open stream is still queued when the application object goes. Qt discards it with
// the event list locked, and the stream's close must not post into that list.
constexpr char kExitWithAQueuedStream[] = "--exit-with-a-queued-stream";

// The event loop is never run, so the queued call is still pending when the function returns.
// Locals die in reverse order, which makes the application object the last to go, after the
// subscription.
int exitWithAQueuedStream(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    auto owner = std::make_shared<StreamController<int>>();
    Subscription listening = owner->stream().listen([](int) {});
    QMetaObject::invokeMethod(
        &app, [owner] { owner->add(1); }, Qt::QueuedConnection);
    // Leaves the copy inside the queued lambda as the last owner, so the controller is destroyed
    // only when that call is discarded.
    owner.reset();
    return 0;
}

// A hang at exit would block the test program itself, so the scenario runs in a second process
// that can be timed and killed.
void TstAsyncPrimitives::aStreamClosedByADiscardedCallDoesNotHoldUpTheExit() {
    QProcess child;
    // Starts this same executable again; the argument makes main() take the child branch instead
    // of running the suite.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kExitWithAQueuedStream)});
    QVERIFY(child.waitForStarted());
    // Allows 30 seconds; a false result means that the child is still running.
    const bool ended = child.waitForFinished(30000);
    if (!ended) {
        // The second wait collects the killed child, so the QProcess is not destroyed with its
        // process still running.
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the program hung at its exit");
    // Checked before the exit code, which has a meaning only if the process did not crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv) {
    // Has to come before the application object below, because the child branch creates its own
    // and a process may have only one at a time. It also keeps the argument away from qExec(),
    // which would not know it.
    if (argc > 1 && qstrcmp(argv[1], kExitWithAQueuedStream) == 0)
        return exitWithAQueuedStream(argc, argv);
    QCoreApplication app(argc, argv);
    TstAsyncPrimitives suite;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&suite, argc, argv);
}
#include "tst_async_primitives.moc"
