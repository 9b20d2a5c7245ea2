#pragma once

#include <memory>

#include <QObject>

class QSocketNotifier;

namespace pylo::hub {

// The signals a desktop and a terminal send to end a program, SIGTERM (the session's log-out) and
// SIGINT (Ctrl+C), end this one as the tray's "Выход" does: the event loop stops with exit code 0
// and the run's own ending follows (the views go, the services close their files, the work still
// on its way settles), instead of the process being cut off wherever it was. A second such signal
// while that ending runs ends the process at once, as it would have without this.
//
// One at a time per process; the handlers are the process's default ones again once it is gone.
// Where the platform has no such signals (Windows) it does nothing.
class EndOnSignals final : public QObject {
    Q_OBJECT

public:
    explicit EndOnSignals(QObject *parent = nullptr);
    ~EndOnSignals() override;

    // Whether the handlers are in place.
    bool isActive() const { return m_notifier != nullptr; }

private:
    void takeSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace pylo::hub
