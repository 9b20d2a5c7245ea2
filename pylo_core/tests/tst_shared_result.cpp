// The shared result: every waiter woken with the one value or failure, an answer at once when it is
// already there, the first completion winning, and a completer that drops the result early.
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "error/app_exception.h"
#include "log_capture.h"
#include "server_error.h"
#include "test_await.h"
#include "utils/shared_result.h"

using namespace pylo::core;
using namespace std::chrono_literals;
using pylo::test::await;
using pylo::test::drainEvents;
using pylo::test::serverError;

namespace {

// Coroutines take everything by value or by pointer: a coroutine must not keep references to
// temporaries of its caller.
QCoro::Task<int> awaitValue(SharedResult<int> result, QStringList *log, QString name) {
    // A failure is rethrown here, which skips the log line below. The log therefore names only
    // waiters that received a value.
    const int v = co_await result;
    *log << name;
    co_return v;
}

// The pointer is read when the coroutine starts, which happens during the call. Once it is
// suspended the pointed-to object may go away, as the last test requires.
QCoro::Task<int> awaitByReference(const SharedResult<int> *result) { co_return co_await *result; }

QCoro::Task<void> awaitVoid(SharedResult<void> result, int *resumed) {
    co_await result;
    // Reached only after success, so the counter does not move for a failed result.
    ++*resumed;
}

} // namespace

class TstSharedResult : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and data row, including those that ended early
    // on a failed check.
    void cleanup();

    void sharedResultWakesAllWaiters_data();
    void sharedResultWakesAllWaiters();
    void completedResultAnswersAtOnce();
    void firstCompletionWins();
    void sharedResultVoid();
    void completerMayDropResultBeforeWaitersRun();
};

void TstSharedResult::cleanup() {
    // Let queued deliveries and deferred deletions of event contexts finish inside the test.
    drainEvents(10);
    // Deferred deletions are not reliably handled by plain event processing outside a running
    // loop, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstSharedResult::sharedResultWakesAllWaiters_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("value") << false;
    QTest::newRow("exception") << true;
}

void TstSharedResult::sharedResultWakesAllWaiters() {
    QFETCH(bool, fails);
    SharedResult<int> result;
    QStringList log;
    // The call runs the coroutine up to its first suspension, so all three are already waiting
    // when it returns.
    auto t1 = awaitValue(result, &log, QStringLiteral("1"));
    auto t2 = awaitValue(result, &log, QStringLiteral("2"));
    auto t3 = awaitValue(result, &log, QStringLiteral("3"));
    // Running the loop first shows that events alone do not wake a waiter; only completion does.
    drainEvents();
    QVERIFY(!t1.isReady() && !t2.isReady() && !t3.isReady());
    QVERIFY(!result.isCompleted());

    if (fails)
        result.fail(serverError("сбой"));
    else
        result.complete(42);
    // The state changes at once, although the waiters have not run yet.
    QVERIFY(result.isCompleted());
    QVERIFY(log.isEmpty()); // waiters resume from the event loop, not inside complete()

    // Pointers are used because tasks can be moved but not copied. Each is awaited and so used up
    // once.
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
    // With a value the waiters resume in the order they began waiting. With a failure each one
    // throws before it logs, so the list stays empty.
    QCOMPARE(log, fails ? QStringList() : QStringList({"1", "2", "3"}));
}

void TstSharedResult::completedResultAnswersAtOnce() {
    SharedResult<int> result;
    result.complete(7);
    QStringList log;
    auto t = awaitValue(result, &log, QStringLiteral("w"));
    QVERIFY(t.isReady()); // no suspension, so no event loop was needed
    // The name was logged during the call to awaitValue() itself.
    QCOMPARE(log, QStringList({"w"}));
    QCOMPARE(await(std::move(t)), 7);

    SharedResult<int> failed;
    failed.fail(serverError("сбой"));
    auto f = awaitValue(failed, &log, QStringLiteral("f"));
    // Ready covers failure too: the exception is stored in the task and appears only when it is
    // awaited.
    QVERIFY(f.isReady());
    QVERIFY_THROWS_EXCEPTION(ServerException, await(std::move(f)));
}

void TstSharedResult::firstCompletionWins() {
    SharedResult<int> result;
    const SharedResult<int> copy = result; // copies share one completion
    QStringList log;
    // This waiter goes through the copy while completion goes through the original, so the value 1
    // can arrive only by way of shared state.
    auto waiter = awaitValue(copy, &log, QStringLiteral("w"));
    result.complete(1);
    // Later completions are ignored without an error, and a later failure cannot replace a stored
    // value.
    result.complete(2);
    result.fail(serverError("поздно"));
    QVERIFY(copy.isCompleted());
    QCOMPARE(await(std::move(waiter)), 1);
    // A waiter that comes after all three calls also gets 1, so the stored value was not
    // overwritten.
    QCOMPARE(await(awaitValue(result, &log, QStringLiteral("again"))), 1);

    SharedResult<int> failed;
    // The same rule with the failure first: neither the value 5 nor the second failure may replace
    // it.
    failed.fail(serverError("первая"));
    failed.complete(5);
    failed.fail(serverError("вторая"));
    try {
        await(awaitValue(failed, &log, QStringLiteral("f")));
        QFAIL("the first failure was lost");
    } catch (const ServerException &e) {
        QCOMPARE(e.message(), QStringLiteral("первая"));
    }
}

void TstSharedResult::sharedResultVoid() {
    SharedResult<void> result;
    int resumed = 0;
    auto a = awaitVoid(result, &resumed);
    auto b = awaitVoid(result, &resumed);
    auto c = awaitVoid(result, &resumed);
    drainEvents();
    QCOMPARE(resumed, 0);
    result.complete();
    result.complete();
    // Two completions have been made and no waiter has run, because resumption needs the event
    // loop.
    QCOMPARE(resumed, 0);
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    // Three waiters and two completions give 3, not 6: the second completion wakes nobody again.
    QCOMPARE(resumed, 3);
    auto d = awaitVoid(result, &resumed);
    QVERIFY(d.isReady());
    // A late waiter finishes inside the call, so the count rises from 3 to 4 without an await.
    QCOMPARE(resumed, 4);

    SharedResult<void> failed;
    auto e = awaitVoid(failed, &resumed);
    failed.fail(serverError("сбой"));
    failed.complete();
    QVERIFY_THROWS_EXCEPTION(ServerException, await(std::move(e)));
    // The failed waiter left its coroutine at co_await and did not reach the increment.
    QCOMPARE(resumed, 4);
}

void TstSharedResult::completerMayDropResultBeforeWaitersRun() {
    // Held by pointer so that the test can destroy it at an exact moment, between completion and
    // the resumption of the waiters.
    auto result = std::make_unique<SharedResult<int>>();
    auto t1 = awaitByReference(result.get());
    auto t2 = awaitByReference(result.get());
    result->complete(9);
    result.reset(); // the waiters hold the state, not the result object
    // The value must come from state the suspended waiters keep alive, since the object they were
    // given by pointer no longer exists.
    QCOMPARE(await(std::move(t1)), 9);
    QCOMPARE(await(std::move(t2)), 9);
}

QTEST_GUILESS_MAIN(TstSharedResult)
#include "tst_shared_result.moc"
