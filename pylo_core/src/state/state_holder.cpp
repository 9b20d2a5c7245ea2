/*
 * Carries the lifecycle of a state holder and its reports to an observer. A holder takes the
 * installed observer when it is built, and the hooks reach it through notifyObserver(), which
 * contains whatever the observer throws. Events, errors and closing first make sure that creation
 * has been reported, so onCreate precedes them.
 */
#include "state/state_holder.h"

#include <mutex>

#include <QLoggingCategory>

#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "state/value_names.h"

namespace pylo::core {

const QLoggingCategory &stateHolderLog() { return logChannel(QStringLiteral("PYLO_HUB_STATE")); }

namespace {

std::mutex &observerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Read or replace the slot only with observerMutex() held; the function itself does not lock.
std::shared_ptr<StateHolderObserver> &observerSlot() {
    static std::shared_ptr<StateHolderObserver> slot;
    return slot;
}

} // namespace

// Rethrows the error to learn its type. A null pointer, or a thrown value that neither typed
// clause catches, keeps the name "unknown" and an empty message.
ErrorRecord ErrorRecord::from(const std::exception_ptr &error) {
    ErrorRecord record{QStringLiteral("unknown"), QString(), error};
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Exception &e) {
        record.typeName = e.typeName();
        record.message = e.message();
    } catch (const std::exception &e) {
        record.typeName = readableTypeName(typeid(e));
        record.message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return record;
}

// A later installObserver() call does not reach this holder. The queued call is dropped if the
// holder is destroyed before the event loop runs it.
StateHolderBase::StateHolderBase() : m_observer(installedObserver()) {
    // The concrete class is not built yet, so its name is unknown here: creation is reported
    // from the event loop, or earlier at the first event, emit or close.
    QMetaObject::invokeMethod(
        this, [this] { reportCreatedOnce(); }, Qt::QueuedConnection);
}

StateHolderBase::~StateHolderBase() = default;

void StateHolderBase::installObserver(std::shared_ptr<StateHolderObserver> observer) {
    std::lock_guard lock(observerMutex());
    observerSlot() = std::move(observer);
}

std::shared_ptr<StateHolderObserver> StateHolderBase::installedObserver() {
    std::lock_guard lock(observerMutex());
    return observerSlot();
}

QString StateHolderBase::holderName() const {
    const QString name = QString::fromLatin1(metaObject()->className());
    // For "pylo::core::WeekBloc" the last "::" is at 10, so the name starts at 12: "WeekBloc".
    const qsizetype cut = name.lastIndexOf(QLatin1String("::"));
    return cut < 0 ? name : name.mid(cut + 2);
}

void StateHolderBase::close() {
    if (m_closed)
        return;
    reportCreatedOnce();
    // Set before onClosing(), so that a nested close() returns at once and a subscription added
    // meanwhile is cancelled. An exception from onClosing() is reported, and closing still
    // completes.
    m_closed = true;
    m_subscriptions.clear();
    try {
        onClosing();
    } catch (...) {
        addError(std::current_exception());
    }
    notifyObserver("onClose", [this](StateHolderObserver &o) { o.onClose(*this); });
    emit closedChanged();
}

void StateHolderBase::addError(const std::exception_ptr &error) {
    reportCreatedOnce();
    const ErrorRecord record = ErrorRecord::from(error);
    qCWarning(stateHolderLog).noquote() << holderName() << "error:" << record.typeName << record.message;
    notifyObserver("onError", [this, &record](StateHolderObserver &o) { o.onError(*this, record); });
}

void StateHolderBase::keepSubscription(Subscription subscription) {
    // close() has already emptied the list and will not do so again, so a late subscription is
    // cancelled here instead of being kept.
    if (m_closed) {
        subscription.cancel();
        return;
    }
    m_subscriptions.push_back(std::move(subscription));
}

void StateHolderBase::reportCreatedOnce() {
    if (m_createdReported)
        return;
    // Set before the hook runs, so an observer that triggers an event or error from onCreate does
    // not cause a second report.
    m_createdReported = true;
    notifyObserver("onCreate", [this](StateHolderObserver &o) { o.onCreate(*this); });
}

void StateHolderBase::reportChange(const QString &currentText, const QString &nextText) {
    const ChangeRecord record{currentText, nextText};
    notifyObserver("onChange", [this, &record](StateHolderObserver &o) { o.onChange(*this, record); });
}

void StateHolderBase::reportEvent(const EventRecord &event) {
    reportCreatedOnce();
    notifyObserver("onEvent", [this, &event](StateHolderObserver &o) { o.onEvent(*this, event); });
}

void StateHolderBase::reportTransition(const TransitionRecord &transition) {
    notifyObserver("onTransition", [this, &transition](StateHolderObserver &o) { o.onTransition(*this, transition); });
}

// A failing observer is logged and otherwise ignored, so close() still gets to emit closedChanged.
// The call runs before this returns, which lets callers capture their local records by reference.
template <typename F> void StateHolderBase::notifyObserver(const char *hook, F &&call) const {
    if (!m_observer)
        return;
    try {
        call(*m_observer);
    } catch (const std::exception &e) {
        qCWarning(stateHolderLog) << "observer" << hook << "failed:" << e.what();
    } catch (...) {
        qCWarning(stateHolderLog) << "observer" << hook << "failed";
    }
}

} // namespace pylo::core
