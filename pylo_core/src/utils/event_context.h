#pragma once

#include <QObject>
#include <QPointer>

namespace pylo::core {

// Where queued calls of one owner go: a QObject of the owner's thread, shared by everything in
// that thread and never deleted before the thread ends. Owners hold no QObject of their own, so
// an owner may die anywhere — even while Qt discards its pending calls with its event lists
// locked — without posting or deleting anything itself.
class EventContext {
public:
    EventContext() : m_target(threadTarget()) {}

    template <typename F> void post(F &&f) const {
        QObject *target = m_target.data();
        if (target && !afterTheLastLoop())
            QMetaObject::invokeMethod(target, std::forward<F>(f), Qt::QueuedConnection);
    }

private:
    static QObject *threadTarget();
    // Once the application object is being destroyed no event loop runs again, and Qt discards
    // the calls still queued with the event list locked: a call posted from the destructor of a
    // discarded one (a stream closed by the last owner going) would wait for that lock forever.
    static bool afterTheLastLoop();
    QPointer<QObject> m_target;
};

} // namespace pylo::core
