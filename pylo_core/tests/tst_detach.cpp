// Work that nobody awaits: a failure of detached work logged and reported, the work run to its end,
// and work started ahead either taken by its caller or detached.
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "error/app_exception.h"
#include "log_capture.h"
#include "test_await.h"
#include "utils/detach.h"

using namespace pylo::core;
using namespace std::chrono_literals;
using pylo::test::await;
using pylo::test::drainEvents;

// The error sink is shared by the whole process. The tests that install one replace it with an
// empty sink once the work is over, because their lambdas refer to local variables.
class TstDetach : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void detachedFailureIsLoggedAndReported_data();
    void detachedFailureIsLoggedAndReported();
    void detachedWorkRunsToItsEnd();
    void workStartedAheadIsTakenOrDetached_data();
    void workStartedAheadIsTakenOrDetached();
};

void TstDetach::cleanup() {
    // Let queued deliveries and deferred deletions of event contexts finish inside the test.
    drainEvents(10);
    // Ordinary event processing can leave deferred deletions queued, so they are sent explicitly;
    // the null receiver means for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Q_LOGGING_CATEGORY(lcDetachTest, "PYLO_TEST_DETACH")
namespace {
// The sleep makes the task suspend before it fails, so the error arises after detach() has
// returned and no caller is left to catch it.
QCoro::Task<int> failLater(std::exception_ptr error) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    std::rethrow_exception(error);
}
} // namespace
void TstDetach::detachedFailureIsLoggedAndReported_data() {
    QTest::addColumn<bool>("ours");
    // Our own failure family and anything else (a bug) take the same way out.
    QTest::newRow("server exception") << true;
    QTest::newRow("logic error") << false;
}

void TstDetach::detachedFailureIsLoggedAndReported() {
    QFETCH(bool, ours);
    pylo::test::LogCapture log;
    std::vector<QString> reported;
    pylo::core::setUnhandledErrorSink([&](std::exception_ptr e) { reported.push_back(pylo::core::textFormOf(e)); });
    const std::exception_ptr error = ours ? std::make_exception_ptr(pylo::core::ServerException(QStringLiteral("сбой")))
                                          : std::make_exception_ptr(std::logic_error("broken"));
    pylo::core::detach(failLater(error), lcDetachTest());
    // The macro keeps the event loop running while it waits, and without that the timer inside
    // failLater() would not fire.
    QTRY_COMPARE(reported.size(), std::size_t(1));
    pylo::core::setUnhandledErrorSink({});
    QVERIFY(reported.front().contains(ours ? QStringLiteral("сбой") : QStringLiteral("broken")));
    QVERIFY(log.contains(QStringLiteral("PYLO_TEST_DETACH: Detached work failed:")));
}

void TstDetach::detachedWorkRunsToItsEnd() {
    // Nobody holds the task, yet it finishes, and a clean end reports nothing.
    int reported = 0;
    pylo::core::setUnhandledErrorSink([&](std::exception_ptr) { ++reported; });
    auto done = std::make_shared<bool>(false);
    // The flag is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while captures would disappear with the temporary lambda at the end of
    // this statement.
    pylo::core::detach(
        [](std::shared_ptr<bool> flag) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            *flag = true;
        }(done),
        lcDetachTest());
    QTRY_VERIFY(*done);
    // The flag is set just before the coroutine ends, so a mistaken report could still follow it.
    // The short wait gives such a report time to arrive.
    QTest::qWait(5);
    pylo::core::setUnhandledErrorSink({});
    QCOMPARE(reported, 0);
}

// The rows never set takenFirst and movedFirst together, since the test body would then only
// follow the move.
void TstDetach::workStartedAheadIsTakenOrDetached_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("takenFirst");
    QTest::addColumn<bool>("movedFirst"); // handed to another holder before it goes
    QTest::newRow("taken: its answer, nothing reported") << false << true << false;
    QTest::newRow("taken and failing: the taker hears it, nobody else") << true << true << false;
    QTest::newRow("untaken and failing: logged and reported once") << true << false << false;
    QTest::newRow("untaken, moved, failing: still once") << true << false << true;
    QTest::newRow("untaken and ending well: nothing said") << false << false << false;
}

void TstDetach::workStartedAheadIsTakenOrDetached() {
    QFETCH(bool, fails);
    QFETCH(bool, takenFirst);
    QFETCH(bool, movedFirst);
    pylo::test::LogCapture log;
    int reported = 0;
    pylo::core::setUnhandledErrorSink([&](std::exception_ptr) { ++reported; });
    // The sleep keeps the work unfinished while the holder is taken, moved or destroyed, so the
    // outcome arrives after that decision.
    const auto work = [](bool failing) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failing)
            throw pylo::core::ServerException(QStringLiteral("не прочитано"));
        co_return 7;
    };
    bool takerHeard = false;
    {
        std::optional<StartedAhead<int>> holder;
        // The optional lets the test end the holder's life at a chosen point: by reset() after a
        // move, otherwise at the closing brace of this block.
        holder.emplace(work(fails), lcDetachTest());
        if (movedFirst) {
            // The vector dies at the end of this branch, and there the moved work, still untaken,
            // is detached.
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
            // This is reached whether the await returned 7 or threw. Taking counts as done either
            // way, and a second take() is a logic_error.
            QVERIFY(holder->taken());
            QVERIFY_THROWS_EXCEPTION(std::logic_error, holder->take());
        }
    }
    // Only failing work that nobody took is reported. The moved row expects 1 as well, which shows
    // that a move neither loses nor doubles the report.
    const int expected = fails && !takenFirst ? 1 : 0;
    // The counts mean something only when no detached work is left running, above all in the rows
    // that expect zero.
    QTRY_COMPARE(pylo::core::detachedWorkInFlight(), 0);
    drainEvents(10);
    pylo::core::setUnhandledErrorSink({});
    QCOMPARE(reported, expected);
    QCOMPARE(takerHeard, fails && takenFirst);
    QCOMPARE(log.count(QStringLiteral("PYLO_TEST_DETACH: Detached work failed: ")), expected);
}

QTEST_GUILESS_MAIN(TstDetach)
#include "tst_detach.moc"
