// The event stream: each event delivered once, in order and never inside add(); what a cancelled
// or self-cancelling listener gets; close, errors and the replay of the latest; and a controller
// that goes with events queued, inside its own callback or at the program's exit.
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
#include "utils/stream.h"

using namespace pylo::core;
using namespace std::chrono_literals;
using pylo::test::await;
using pylo::test::drainEvents;
using pylo::test::serverError;

namespace {

QString messageOf(std::exception_ptr e) { return textFormOf(e); }

} // namespace

class TstStream : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void streamDeliversEachEventOnceInOrder();
    void streamNeverDeliversInsideAdd();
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
};

// The child of aStreamClosedByADiscardedCallDoesNotHoldUpTheExit: a call that holds the last
// owner of an open stream is still queued when the application object goes. Qt discards it with
// the event list locked, and the stream's close must not post into that list.
constexpr char kExitWithAQueuedStream[] = "--exit-with-a-queued-stream";

int exitWithAQueuedStream(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    auto owner = std::make_shared<StreamController<int>>();
    Subscription listening = owner->stream().listen([](int) {});
    QMetaObject::invokeMethod(
        &app, [owner] { owner->add(1); }, Qt::QueuedConnection);
    owner.reset();
    return 0;
}

void TstStream::cleanup() {
    // Let queued deliveries and deferred deletions of event contexts finish inside the test.
    drainEvents(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstStream::streamDeliversEachEventOnceInOrder() {
    StreamController<int> c;
    QStringList log;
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

void TstStream::streamNeverDeliversInsideAdd() {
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

void TstStream::cancelledSubscriptionGetsNothingMore_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("data");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("done");
    QTest::newRow("cancel") << "cancel" << QList<int>() << 0 << 0;
    QTest::newRow("destroy") << "destroy" << QList<int>() << 0 << 0;
    QTest::newRow("assign over") << "assign" << QList<int>() << 0 << 0;
    QTest::newRow("moved away and destroyed") << "move-destroy" << QList<int>() << 0 << 0;
    QTest::newRow("cancelled by another listener during a data dispatch") << "other-on-data" << QList<int>() << 0 << 0;
    QTest::newRow("cancelled by another listener during an error dispatch")
        << "other-on-error" << QList<int>({1, 2}) << 0 << 0;
    QTest::newRow("moved and kept") << "move-keep" << QList<int>({1, 2, 3}) << 1 << 1;
}

void TstStream::cancelledSubscriptionGetsNothingMore() {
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
    Subscription kept;
    // The keeper listens first, so it runs before the victim within each dispatch.
    Subscription keeperSub = c.stream().listen(
        [&](const int &v) {
            keeper << v;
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
        Subscription moved = std::move(*victimSub);
        QVERIFY(!victimSub->isActive());
        QVERIFY(moved.isActive());
    } else if (how == QLatin1String("move-keep")) {
        kept = std::move(*victimSub);
        victimSub.reset(); // the emptied original must not cancel what it gave away
    }
    c.close();
    drainEvents();

    QCOMPARE(keeper, QList<int>({1, 2, 3}));
    QCOMPARE(victim, data);
    QCOMPARE(victimErrors, errors);
    QCOMPARE(victimDone, done);
}

void TstStream::listenerCancellingItselfIsSafe() {
    StreamController<int> c;
    QList<int> self;
    QList<int> other;
    int selfErrors = 0;
    QList<int> errorQuitter;
    std::optional<Subscription> selfSub;
    std::optional<Subscription> errorSub;
    selfSub.emplace(c.stream().listen([&](const int &v) {
        selfSub.reset(); // destroys the stored callback while this one still runs
        self << v;
    }));
    errorSub.emplace(c.stream().listen([&](const int &v) { errorQuitter << v; },
                                       [&](std::exception_ptr) {
                                           errorSub.reset();
                                           ++selfErrors;
                                       }));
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

void TstStream::closeCallsOnDoneOnce() {
    auto c = std::make_unique<StreamController<int>>();
    QStringList log;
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
    QVERIFY(log.isEmpty());
    c.reset(); // destroying a closed controller closes nothing twice
    drainEvents();
    QCOMPARE(log, QStringList({"a1", "b1", "a-done", "b-done"}));
}

void TstStream::listeningToClosedStreamGetsOnlyDone_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("closed, events still queued") << "closed-queued";
    QTest::newRow("closed and drained") << "closed-drained";
    QTest::newRow("controller destroyed, events still queued") << "destroyed-queued";
    QTest::newRow("controller destroyed and drained") << "destroyed-drained";
}

void TstStream::listeningToClosedStreamGetsOnlyDone() {
    QFETCH(QString, state);
    auto c = std::make_unique<StreamController<int>>();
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
    Subscription s = stream.listen([&](const int &v) { data << v; }, [&](std::exception_ptr) { ++errors; }, [&] { ++done; });
    drainEvents();
    QCOMPARE(done, 1);
    QCOMPARE(data, QList<int>());
    QCOMPARE(errors, 0);
    QCOMPARE(early, QList<int>({1})); // the listener from before the close still got its event
}

void TstStream::replayLatestGivesLatestFirst() {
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
    Subscription l = c.stream().listen([&](const int &v) { late << v; });
    QVERIFY(late.isEmpty()); // not inside listen()
    c.add(3);
    drainEvents();
    QCOMPARE(late, QList<int>({2, 3}));

    // Joining while events are still queued: the latest value arrives once, older ones not at all.
    c.add(4);
    c.add(5);
    QList<int> joiner;
    Subscription j = c.stream().listen([&](const int &v) { joiner << v; });
    c.add(6);
    drainEvents();
    QCOMPARE(joiner, QList<int>({5, 6}));
    QCOMPARE(early, QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(late, QList<int>({2, 3, 4, 5, 6}));
}

void TstStream::addErrorReachesOnError() {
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
    QCOMPARE(log, QStringList({"1", "E:ServerException: сбой", "2"}));
    QCOMPARE(quiet, QList<int>({1, 2}));
    QVERIFY(!c.isClosed()); // an error does not end the stream
}

void TstStream::destroyingControllerWithQueuedEvents() {
    auto c = std::make_unique<StreamController<int>>();
    const Stream<int> stream = c->stream();
    QStringList log;
    Subscription s =
        stream.listen([&](const int &v) { log << QString::number(v); },
                      [&](std::exception_ptr) { log << QStringLiteral("E"); }, [&] { log << QStringLiteral("done"); });
    c->add(1);
    c->addError(serverError("сбой"));
    c->add(2);
    c.reset();
    drainEvents();
    // What was queued still arrives, then the end; afterwards the state is gone.
    QCOMPARE(log, QStringList({"1", "E", "2", "done"}));
    QVERIFY(!stream.isValid());
    s.cancel(); // cancelling after the state is gone is harmless
}

void TstStream::destroyingControllerInsideCallback() {
    auto c = std::make_unique<StreamController<QString>>();
    QStringList log;
    Subscription a = c->stream().listen(
        [&](const QString &v) {
            log << QStringLiteral("a") + v;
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

void TstStream::aStreamClosedByADiscardedCallDoesNotHoldUpTheExit() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kExitWithAQueuedStream)});
    QVERIFY(child.waitForStarted());
    const bool ended = child.waitForFinished(30000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the program hung at its exit");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], kExitWithAQueuedStream) == 0)
        return exitWithAQueuedStream(argc, argv);
    QCoreApplication app(argc, argv);
    TstStream suite;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&suite, argc, argv);
}
#include "tst_stream.moc"
