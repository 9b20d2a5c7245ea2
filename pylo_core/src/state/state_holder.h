#pragma once

#include <exception>
#include <memory>
#include <vector>

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include "utils/stream.h"

// A concrete holder names its framework base through this macro:
//   class AuthBloc final : public PYLO_STATE_HOLDER(core::Bloc<AuthEvent, AuthState>) { Q_OBJECT ...
// moc cannot see through the framework's templates, so without it QML's type information would
// not know a holder as a StateHolderBase (stateChanged, stateName, closed, close()) and the views'
// bindings to those would not compile ahead of time. moc reads the QObject base, the compiler the
// template; both are the same meta-object at run time, since the templates declare no Q_OBJECT.
#ifdef Q_MOC_RUN
#define PYLO_STATE_HOLDER(...) pylo::core::StateHolderBase
#else
#define PYLO_STATE_HOLDER(...) __VA_ARGS__
#endif

namespace pylo::core {

class StateHolderBase;

// "PYLO_HUB_STATE": the framework's own diagnostics.
const QLoggingCategory &stateHolderLog();

// What the process-wide observer is told. Texts, not values: the observer sees every holder
// through one interface whatever its event and state types are.
struct EventRecord {
    QString typeName;
    QString textForm;
};

struct ChangeRecord {
    QString currentText;
    QString nextText;
};

struct TransitionRecord {
    QString currentText;
    EventRecord event;
    QString nextText;
};

struct ErrorRecord {
    QString typeName;
    QString message;
    std::exception_ptr error;

    static ErrorRecord from(const std::exception_ptr &error);
};

// Watches every state holder built while it is installed. Callbacks run on the holder's thread;
// an exception thrown by one is logged and dropped, so observing can never break a screen.
class StateHolderObserver {
public:
    virtual ~StateHolderObserver() = default;
    virtual void onCreate(const StateHolderBase &) {}
    virtual void onEvent(const StateHolderBase &, const EventRecord &) {}
    virtual void onChange(const StateHolderBase &, const ChangeRecord &) {}
    virtual void onTransition(const StateHolderBase &, const TransitionRecord &) {}
    virtual void onError(const StateHolderBase &, const ErrorRecord &) {}
    virtual void onClose(const StateHolderBase &) {}
};

// The QObject side shared by Bloc and Cubit: the change signal QML binds to, closing, the name
// of the concrete holder and the observer it was built under.
//
// Holders are owned through std::shared_ptr (std::make_shared): a running handler keeps its
// holder alive until it returns, so a page may drop its holder while a request is in flight.
// They take no QObject parent for the same reason.
class StateHolderBase : public QObject, public std::enable_shared_from_this<StateHolderBase> {
    Q_OBJECT
    Q_PROPERTY(QString stateName READ stateName NOTIFY stateChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

public:
    ~StateHolderBase() override;

    // The observer that holders built from now on report to; nullptr removes it. Holders
    // already built keep the one they were built with.
    static void installObserver(std::shared_ptr<StateHolderObserver> observer);
    static std::shared_ptr<StateHolderObserver> installedObserver();

    // The concrete class's own name without namespaces ("ScheduleBloc").
    QString holderName() const;
    // The type name of the current state ("AuthLoading"), for views that switch on it.
    virtual QString stateName() const = 0;
    virtual QString stateText() const = 0;
    bool isClosed() const { return m_closed; }

    // Stops the holder: nothing is emitted afterwards, events are ignored, subscriptions kept
    // with keepSubscription() end. Idempotent.
    Q_INVOKABLE void close();

signals:
    void stateChanged();
    void closedChanged();

protected:
    StateHolderBase();

    // Reports an error to the observer (and the log) without ending anything.
    void addError(const std::exception_ptr &error);
    // Ends with the holder's close().
    void keepSubscription(Subscription subscription);
    // Subclasses release their own resources here; called once, before closedChanged.
    virtual void onClosing() {}

    // Whether an observer watches this holder. The text forms of events and states exist for
    // the observer alone: without one, an event or an emit builds no text.
    bool isObserved() const { return m_observer != nullptr; }

    void reportCreatedOnce();
    void reportChange(const QString &currentText, const QString &nextText);
    void reportEvent(const EventRecord &event);
    void reportTransition(const TransitionRecord &transition);

private:
    template <typename F> void notifyObserver(const char *hook, F &&call) const;

    std::shared_ptr<StateHolderObserver> m_observer;
    std::vector<Subscription> m_subscriptions;
    bool m_closed = false;
    bool m_createdReported = false;
};

} // namespace pylo::core
