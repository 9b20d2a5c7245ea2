/*
 * Drives small Bloc and Cubit holders through their life and checks what they emit, report and
 * keep alive. Events given to a bloc start coroutine handlers, which may wait on a gate the test
 * opens, then read the current state and emit a new one. A recording observer turns each callback
 * into a line that can be compared, while static counters tell when a holder was destroyed or a
 * method resumed. The observer must be installed before a holder is built, and holders whose work
 * waits must be owned by a shared_ptr.
 */
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorosignal.h>

#include "error/exceptions.h"
#include "log_capture.h"
#include "state/bloc.h"
#include "state/cubit.h"
#include "test_await.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

using namespace pylo::core;

class TestStateHolders : public QObject {
    Q_OBJECT

private slots:
    // Called by Qt Test after each test function and data row.
    void cleanup();
    void handlersRunConcurrentlyAndBuildOnTheCurrentState();
    void anEqualStateIsNotEmitted();
    void aHolderClosedWhileAHandlerWaitsEmitsNothingMore();
    void aDroppedHolderLivesUntilItsHandlerReturns();
    void aDroppedCubitLivesUntilItsMethodReturns();
    void aHolderOwnedOtherwiseFailsLoudly();
    void eventsAfterCloseAreIgnored();
    void theObserverSeesTheWholeLife();
    void aHandlerThatThrowsReachesTheObserverAndTheHolderGoesOn_data();
    void aHandlerThatThrowsReachesTheObserverAndTheHolderGoesOn();
    void anEventWithoutHandlerIsReportedAsAnError();
    void holdersKeepTheObserverTheyWereBuiltWith();
    void cubitChangesWithoutTransitions();
    void textFormsAreBuiltOnlyForAnObserver_data();
    void textFormsAreBuiltOnlyForAnObserver();
    void readableTypeNames_data();
    void readableTypeNames();
};

namespace {

// How many text forms of events and states were built.
int textForms = 0;

// Opened by the test to let a waiting handler go on, in an order the test chooses.
class Gate : public QObject {
    Q_OBJECT
public:
    // A signal is not remembered, so this resumes only handlers that are already waiting. Tests
    // must add the event before they open its gate.
    void open() { emit opened(); }
signals:
    void opened();
};

// Carries the text to add to the list. An empty text adds nothing, so the handler builds the same
// list again, which is how the tests produce an equal state.
struct Append {
    static constexpr std::string_view typeName = "Append";
    QString text;
    // Null means the handler runs straight through. The gate is not owned and has to outlive the
    // waiting handler.
    Gate *gate = nullptr;
    bool operator==(const Append &) const = default;
    QString textForm() const {
        ++textForms;
        return QStringLiteral("Append(%1)").arg(text);
    }
};
// The kind selects what the handler throws: 0 an exception of the library, 1 a standard one,
// anything else a plain int.
struct Fail {
    int kind = 0;
    bool operator==(const Fail &) const = default;
};
// Part of the event variant, but ListBloc registers no handler for it.
struct Unhandled {
    bool operator==(const Unhandled &) const = default;
};
using ListEvent = std::variant<Append, Fail, Unhandled>;

// Has no textForm() of its own, so its text is built from the type name alone: "ListLoading()".
struct ListLoading {
    bool operator==(const ListLoading &) const = default;
};
struct ListLoaded {
    QStringList items;
    // Compares the items, which is what lets the holder recognise a state that changes nothing.
    bool operator==(const ListLoaded &) const = default;
    QString textForm() const {
        ++textForms;
        return QStringLiteral("ListLoaded(%1)").arg(items.join(u','));
    }
};
using ListState = std::variant<ListLoading, ListLoaded>;

// Collects texts into a list. Registered for two of the three event types, so the third can show
// what happens to an event without a handler.
class ListBloc : public Bloc<ListEvent, ListState> {
    Q_OBJECT
public:
    ListBloc() : Bloc(ListLoading{}) {
        on<Append>(&ListBloc::_onAppend);
        on<Fail>(&ListBloc::_onFail);
    }
    // The counter is static because it is read when the object is already gone. It is never reset
    // here; a test that reads it sets it to 0 first.
    ~ListBloc() override { ++destroyed; }

    // Gives an empty list while still loading, so it cannot tell that from a loaded list without
    // items. Tests that care look at the state itself.
    QStringList items() const {
        const auto *loaded = std::get_if<ListLoaded>(&state());
        return loaded ? loaded->items : QStringList();
    }

    static inline int destroyed = 0;
    int resumedHandlers = 0;

private:
    // The event and the emitter are taken by value, so they live in the coroutine frame across the
    // wait. A reference to the caller's event could dangle by the time the gate opens.
    QCoro::Task<> _onAppend(Append event, Emitter<ListState> emitter) {
        if (event.gate)
            co_await qCoro(event.gate, &Gate::opened);
        ++resumedHandlers; // touches the holder after waiting: must be alive
        // Read after the wait, not before. A handler that resumes late therefore adds to what
        // others have emitted meanwhile instead of overwriting it.
        const auto *loaded = std::get_if<ListLoaded>(&emitter.state());
        QStringList items = loaded ? loaded->items : QStringList();
        if (!event.text.isEmpty())
            items.append(event.text);
        emitter(ListLoaded{items});
    }
    // Throws before it ever waits, so the failure is known by the time add() returns.
    QCoro::Task<> _onFail(Fail event, Emitter<ListState>) {
        if (event.kind == 0)
            throw HttpProtocolError(QStringLiteral("garbled answer"));
        if (event.kind == 1)
            throw std::runtime_error("plain failure");
        throw 42;
        // Never reached, but its presence makes this function a coroutine. The exceptions then end
        // up in the task, like those of any other handler, and do not leave the call directly.
        co_return;
    }
};

class CounterCubit : public Cubit<int> {
    Q_OBJECT
public:
    CounterCubit() : Cubit(0) {}
    // Passes on whether the state was really emitted: false for an equal value and false once the
    // cubit is closed.
    bool set(int value) { return emitState(value); }
    // Reports an error without throwing it; the state stays as it is.
    void fail() { addError(std::make_exception_ptr(StateError("counter broke"))); }
};

// A cubit whose method waits, then touches the holder.
class WaitingCubit : public Cubit<int> {
    Q_OBJECT
public:
    WaitingCubit() : Cubit(0) {}
    ~WaitingCubit() override { ++destroyed; }
    QCoro::Task<> countAfter(Gate *gate) {
        // Must come before the wait, and the result must stay a local variable: it sits in the
        // coroutine frame and holds the cubit until the method returns. If nothing shared-owns the
        // cubit, it throws StateError here and the wait is never reached.
        const auto alive = keepAlive(this);
        co_await qCoro(gate, &Gate::opened);
        ++resumed; // after waiting: must be alive
        // The cubit may have been closed during the wait.
        if (!isClosed())
            emitState(state() + 1);
    }
    static inline int destroyed = 0;
    static inline int resumed = 0;
};

// One observer callback as plain text. What "detail" holds depends on the hook, and it is empty
// for creation and closing.
struct Recorded {
    QString hook;
    QString holder;
    QString detail;
    bool operator==(const Recorded &) const = default;
};

// Writes all callbacks into one list, in the order they come, so tests can check the order across
// hooks as well as the number of each.
class RecordingObserver : public StateHolderObserver {
public:
    std::vector<Recorded> log;
    void onCreate(const StateHolderBase &h) override { log.push_back({"create", h.holderName(), {}}); }
    // Joins the type name and the text form, for example "Append|Append(a)".
    void onEvent(const StateHolderBase &h, const EventRecord &e) override {
        log.push_back({"event", h.holderName(), e.typeName + '|' + e.textForm});
    }
    void onChange(const StateHolderBase &h, const ChangeRecord &c) override {
        log.push_back({"change", h.holderName(), c.currentText + "->" + c.nextText});
    }
    void onTransition(const StateHolderBase &h, const TransitionRecord &t) override {
        log.push_back({"transition", h.holderName(), t.currentText + '|' + t.event.typeName + '|' + t.nextText});
    }
    // Keeps the type name only, so tests do not depend on the wording of an error.
    void onError(const StateHolderBase &h, const ErrorRecord &e) override {
        log.push_back({"error", h.holderName(), e.typeName});
    }
    void onClose(const StateHolderBase &h) override { log.push_back({"close", h.holderName(), {}}); }

    // Copies the entries of one hook and keeps their order.
    std::vector<Recorded> only(const QString &hook) const {
        std::vector<Recorded> out;
        for (const auto &r : log)
            if (r.hook == hook)
                out.push_back(r);
        return out;
    }
};

} // namespace

void TestStateHolders::cleanup() {
    // The observer is global to later holders, so it is taken out before the next test builds any.
    // The events still queued are then run here, not in the middle of that test.
    StateHolderBase::installObserver(nullptr);
    pylo::test::drainEvents();
}

void TestStateHolders::handlersRunConcurrentlyAndBuildOnTheCurrentState() {
    // Shared ownership is needed here: a handler that waits keeps its holder alive through it.
    auto bloc = std::make_shared<ListBloc>();
    Gate first, second;
    bloc->add(Append{QStringLiteral("slow"), &first});
    bloc->add(Append{QStringLiteral("fast"), &second});
    QCOMPARE(bloc->resumedHandlers, 0); // both are waiting: the first does not hold back the second

    // Opened in the reverse order of the events, so the second handler finishes first.
    second.open();
    pylo::test::drainEvents();
    QCOMPARE(bloc->items(), QStringList{QStringLiteral("fast")});
    first.open();
    pylo::test::drainEvents();
    // The slow handler emitted after the fast one and built on what it found then.
    QCOMPARE(bloc->items(), (QStringList{QStringLiteral("fast"), QStringLiteral("slow")}));
}

// An equal state is dropped after the handler has run, not before. All three events are therefore
// reported, but only the step from loading to the list with "a" counts as a change.
void TestStateHolders::anEqualStateIsNotEmitted() {
    auto observer = std::make_shared<RecordingObserver>();
    StateHolderBase::installObserver(observer);
    auto bloc = std::make_shared<ListBloc>();
    QSignalSpy changed(bloc.get(), &StateHolderBase::stateChanged);

    bloc->add(Append{QStringLiteral("a"), nullptr});
    bloc->add(Append{QString(), nullptr}); // builds ListLoaded{"a"} again
    bloc->add(Append{QString(), nullptr});

    QCOMPARE(changed.count(), 1);
    QCOMPARE(observer->only("transition").size(), std::size_t(1));
    QCOMPARE(observer->only("event").size(), std::size_t(3));
}

void TestStateHolders::aHolderClosedWhileAHandlerWaitsEmitsNothingMore() {
    auto bloc = std::make_shared<ListBloc>();
    QSignalSpy changed(bloc.get(), &StateHolderBase::stateChanged);
    QSignalSpy closed(bloc.get(), &StateHolderBase::closedChanged);
    Gate gate;
    bloc->add(Append{QStringLiteral("late"), &gate});
    bloc->close();
    // A second close has no effect: the signal is counted once below.
    bloc->close();
    gate.open();
    pylo::test::drainEvents();

    // Closing does not cancel the handler. It resumes and runs to its end, and only what it tries
    // to emit is dropped, so the state is still the first one.
    QCOMPARE(bloc->resumedHandlers, 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(closed.count(), 1);
    QVERIFY(std::holds_alternative<ListLoading>(bloc->state()));
}

// The last outside pointer goes while a handler is waiting. The QPointer turns null when the
// object is destroyed, so it shows the moment without keeping the bloc alive.
void TestStateHolders::aDroppedHolderLivesUntilItsHandlerReturns() {
    ListBloc::destroyed = 0;
    auto bloc = std::make_shared<ListBloc>();
    QPointer<ListBloc> watch(bloc.get());
    Gate gate;
    bloc->add(Append{QStringLiteral("x"), &gate});
    bloc->close();
    bloc.reset();
    QVERIFY(watch); // the waiting handler still holds it
    QCOMPARE(ListBloc::destroyed, 0);

    gate.open(); // resumes, touches its holder, emits nothing, lets go
    pylo::test::drainEvents();
    QVERIFY(!watch);
    QCOMPARE(ListBloc::destroyed, 1);
}

// The event is dropped before anything sees it: no handler runs and the observer is not told.
void TestStateHolders::eventsAfterCloseAreIgnored() {
    auto observer = std::make_shared<RecordingObserver>();
    StateHolderBase::installObserver(observer);
    auto bloc = std::make_shared<ListBloc>();
    bloc->close();
    bloc->add(Append{QStringLiteral("a"), nullptr});
    QVERIFY(std::holds_alternative<ListLoading>(bloc->state()));
    QCOMPARE(bloc->resumedHandlers, 0);
    QVERIFY(observer->only("event").empty());
}

void TestStateHolders::theObserverSeesTheWholeLife() {
    auto observer = std::make_shared<RecordingObserver>();
    StateHolderBase::installObserver(observer);
    auto bloc = std::make_shared<ListBloc>();
    pylo::test::drainEvents(); // creation is reported once the concrete class exists
    bloc->add(Append{QStringLiteral("a"), nullptr});
    bloc->close();
    pylo::test::drainEvents();

    // The order matters: the event comes first, then the transition, which names its event, then
    // the change with the same two states. The first state has no text form of its own and shows
    // as "ListLoading()".
    const std::vector<Recorded> expected{
        {"create", "ListBloc", {}},
        {"event", "ListBloc", "Append|Append(a)"},
        {"transition", "ListBloc", "ListLoading()|Append|ListLoaded(a)"},
        {"change", "ListBloc", "ListLoading()->ListLoaded(a)"},
        {"close", "ListBloc", {}},
    };
    // Checked before the loop, which indexes both lists and would run past the end of a shorter
    // log.
    QCOMPARE(observer->log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(observer->log[i].hook, expected[i].hook);
        QCOMPARE(observer->log[i].holder, expected[i].holder);
        QCOMPARE(observer->log[i].detail, expected[i].detail);
    }
    // The property names the alternative the variant holds, and it can still be read after the
    // close.
    QCOMPARE(bloc->property("stateName").toString(), QStringLiteral("ListLoaded"));
}

// Names come without their namespace, so std::runtime_error is reported as "runtime_error". A
// thrown int has no exception type to name and becomes "unknown".
void TestStateHolders::aHandlerThatThrowsReachesTheObserverAndTheHolderGoesOn_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("expected failure") << 0 << QStringLiteral("HttpProtocolError");
    QTest::newRow("standard exception") << 1 << QStringLiteral("runtime_error");
    QTest::newRow("not an exception") << 2 << QStringLiteral("unknown");
}

void TestStateHolders::aHandlerThatThrowsReachesTheObserverAndTheHolderGoesOn() {
    QFETCH(int, kind);
    QFETCH(QString, typeName);
    auto observer = std::make_shared<RecordingObserver>();
    StateHolderBase::installObserver(observer);
    auto bloc = std::make_shared<ListBloc>();
    pylo::test::LogCapture logs;

    bloc->add(Fail{kind});
    // No event loop has to run in between: the handler throws before any wait, so the error is
    // reported within add().
    const auto errors = observer->only("error");
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors[0].detail, typeName);
    QVERIFY(logs.contains(QStringLiteral("ListBloc error:")));

    // The failure belongs to one event only; the next one is handled as usual.
    bloc->add(Append{QStringLiteral("after"), nullptr});
    QCOMPARE(bloc->items(), QStringList{QStringLiteral("after")});
}

// The same promise as for a bloc's handler, but here it is the method itself that holds the cubit,
// through keepAlive(), since no event dispatch is involved.
void TestStateHolders::aDroppedCubitLivesUntilItsMethodReturns() {
    WaitingCubit::destroyed = 0;
    WaitingCubit::resumed = 0;
    auto cubit = std::make_shared<WaitingCubit>();
    QPointer<WaitingCubit> watch(cubit.get());
    Gate gate;
    // Nobody awaits the task, so it goes on by itself until it reaches the gate. Only then is the
    // last outside pointer dropped.
    detach(cubit->countAfter(&gate), stateHolderLog());
    cubit.reset();
    QVERIFY(watch);
    QCOMPARE(WaitingCubit::destroyed, 0);

    gate.open();
    pylo::test::drainEvents();
    QCOMPARE(WaitingCubit::resumed, 1);
    QVERIFY(!watch);
    QCOMPARE(WaitingCubit::destroyed, 1);
}

// A holder that nothing shared-owns has nothing to keep it alive across a wait: its work must not
// start at all, and say why, rather than run on into a dangling `this`.
void TestStateHolders::aHolderOwnedOtherwiseFailsLoudly() {
    auto observer = std::make_shared<RecordingObserver>();
    StateHolderBase::installObserver(observer);
    Gate gate;
    {
        // On the stack, so no shared_ptr owns it. The event is refused at once with a StateError
        // and its handler never starts.
        ListBloc bloc;
        bloc.add(Append{QStringLiteral("x"), &gate});
        const auto errors = observer->only("error");
        QCOMPARE(errors.size(), std::size_t(1));
        QCOMPARE(errors[0].detail, QStringLiteral("StateError"));
        QCOMPARE(bloc.resumedHandlers, 0);
        QCOMPARE(bloc.items(), QStringList());
    }
    WaitingCubit::resumed = 0;
    WaitingCubit cubit;
    QVERIFY_THROWS_EXCEPTION(StateError, pylo::test::await(cubit.countAfter(&gate)));
    // Opening the gate shows that nothing was left waiting on it: had the method got that far, the
    // counter would now be 1.
    gate.open();
    pylo::test::drainEvents();
    QCOMPARE(WaitingCubit::resumed, 0);
    QCOMPARE(cubit.state(), 0);
}

// The event type is valid for the variant, so the compiler cannot catch the missing handler; it
// comes to light when the event is added.
void TestStateHolders::anEventWithoutHandlerIsReportedAsAnError() {
    auto observer = std::make_shared<RecordingObserver>();
    StateHolderBase::installObserver(observer);
    auto bloc = std::make_shared<ListBloc>();
    bloc->add(Unhandled{});
    const auto errors = observer->only("error");
    QCOMPARE(errors.size(), std::size_t(1));
    QCOMPARE(errors[0].detail, QStringLiteral("StateError"));
}

// The observer is picked up when a holder is built. The early bloc was built without one and stays
// silent even for events added after the installation.
void TestStateHolders::holdersKeepTheObserverTheyWereBuiltWith() {
    auto early = std::make_shared<ListBloc>();
    auto observer = std::make_shared<RecordingObserver>();
    StateHolderBase::installObserver(observer);
    auto late = std::make_shared<ListBloc>();
    early->add(Append{QStringLiteral("e"), nullptr});
    late->add(Append{QStringLiteral("l"), nullptr});
    pylo::test::drainEvents();
    for (const auto &r : observer->log)
        QVERIFY2(!r.detail.contains(QStringLiteral("Append(e)")), qPrintable(r.detail));
    // Two events were added, but only the one of the late bloc was recorded.
    QCOMPARE(observer->only("event").size(), std::size_t(1));
}

// A cubit has no events, so a new state is reported as a change and never as a transition. Of the
// three calls to set(), only the first succeeds: the second repeats the value and the third comes
// after the close.
void TestStateHolders::cubitChangesWithoutTransitions() {
    auto observer = std::make_shared<RecordingObserver>();
    StateHolderBase::installObserver(observer);
    auto cubit = std::make_shared<CounterCubit>();
    QSignalSpy changed(cubit.get(), &StateHolderBase::stateChanged);

    QVERIFY(cubit->set(1));
    QVERIFY(!cubit->set(1));
    cubit->fail();
    cubit->close();
    QVERIFY(!cubit->set(2));

    QCOMPARE(cubit->state(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(observer->only("transition").empty());
    QCOMPARE(observer->only("change").size(), std::size_t(1));
    QCOMPARE(observer->only("error").size(), std::size_t(1));
    QCOMPARE(observer->only("error")[0].holder, QStringLiteral("CounterCubit"));
}

namespace outer::inner {
// Sit in a nested, named namespace to show what is cut from a type name: the outer qualification
// goes, while that of a template argument stays.
template <typename T> struct Box {};
struct Plain {};
} // namespace outer::inner

void TestStateHolders::textFormsAreBuiltOnlyForAnObserver_data() {
    QTest::addColumn<bool>("observed");
    QTest::newRow("nobody observes") << false;
    QTest::newRow("an observer is installed") << true;
}

// Building texts costs time on every event, so it is done only if somebody will read them. The
// same three events run with and without an observer, and the handling must not differ.
void TestStateHolders::textFormsAreBuiltOnlyForAnObserver() {
    QFETCH(bool, observed);
    auto observer = std::make_shared<RecordingObserver>();
    if (observed)
        StateHolderBase::installObserver(observer);
    auto bloc = std::make_shared<ListBloc>();
    QSignalSpy changed(bloc.get(), &StateHolderBase::stateChanged);
    pylo::test::LogCapture log;
    // Set to zero after the bloc was built, so only the texts for the events below are counted.
    textForms = 0;
    bloc->add(Append{QStringLiteral("a"), nullptr});
    bloc->add(Append{QStringLiteral("b"), nullptr});
    bloc->add(Unhandled{});
    pylo::test::drainEvents();

    QCOMPARE(bloc->items(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(textForms > 0, observed);
    // All three events are reported, including the one without a handler, but only the two that
    // were handled lead to a transition.
    QCOMPARE(observer->only("event").size(), std::size_t(observed ? 3 : 0));
    QCOMPARE(observer->only("transition").size(), std::size_t(observed ? 2 : 0));
    // A fault still names its event.
    QVERIFY2(log.contains("no handler registered for Unhandled in ListBloc"), qPrintable(log.all()));
    // Asked for, the text is there either way.
    textForms = 0;
    QCOMPARE(bloc->stateText(), QStringLiteral("ListLoaded(a,b)"));
    // One call for the state as a whole; the items are plain strings and add nothing to the count.
    QCOMPARE(textForms, 1);
}

// The names are worked out while the rows are built, so the test itself only compares. For a
// variant, both the name and the text are those of the alternative it holds, not of the variant.
void TestStateHolders::readableTypeNames_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("namespaced") << readableTypeName(typeid(outer::inner::Plain)) << QStringLiteral("Plain");
    QTest::newRow("template") << readableTypeName(typeid(outer::inner::Box<outer::inner::Plain>))
                              << QStringLiteral("Box<outer::inner::Plain>");
    QTest::newRow("declared name") << typeNameOfType<Append>() << QStringLiteral("Append");
    QTest::newRow("variant holds") << typeNameOf(ListState{ListLoaded{}}) << QStringLiteral("ListLoaded");
    QTest::newRow("text without fields") << textFormOf(ListState{ListLoading{}}) << QStringLiteral("ListLoading()");
}

void TestStateHolders::readableTypeNames() {
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TestStateHolders)
#include "tst_state_holders.moc"
