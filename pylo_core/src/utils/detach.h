#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QLoggingCategory>
#include <QString>

#include <qcoro/qcorotask.h>

namespace pylo::core {

// Where an exception that escaped detached work goes after it was logged on its channel: the
// start-up points this at the crash handler. None installed: the log line is all there is.
using UnhandledErrorSink = std::function<void(std::exception_ptr error)>;
void setUnhandledErrorSink(UnhandledErrorSink next);
// Logs the error on `channel` and hands it to the sink. Never throws, never recurses: an error
// raised while the sink runs is only logged.
void reportUnhandled(std::exception_ptr error, const QLoggingCategory &channel);

// How many detached tasks, in all threads, have started and not ended yet.
int detachedWorkInFlight();

// Runs this thread's event loop until no detached task is in flight or the deadline passes;
// answers whether all of them ended. Whoever ends a run (a suite, the program) calls it after
// dropping the services whose work it aborted: a task left suspended when the loop stops for
// good never frees what it holds.
bool settleDetachedWork(std::chrono::milliseconds deadline);

namespace detail {
void countDetached(int change);

// Counts one detached task for as long as its wrapper's frame lives.
struct DetachedCount {
    DetachedCount() { countDetached(1); }
    ~DetachedCount() { countDetached(-1); }
    DetachedCount(const DetachedCount &) = delete;
    DetachedCount &operator=(const DetachedCount &) = delete;
};

template <typename T> QCoro::Task<> runDetached(QCoro::Task<T> task, const QLoggingCategory *channel) {
    const DetachedCount counted;
    try {
        co_await std::move(task);
    } catch (...) {
        reportUnhandled(std::current_exception(), *channel);
    }
}
} // namespace detail

// Work that nobody awaits. QCoro drops the exception of a task that is never awaited, so every
// such task goes through here: what escapes it is logged on `channel` and reported as unhandled.
// The work must keep what it touches alive itself (shared state or a checked QPointer); the
// channel must live for the whole run, as every logging category of ours does.
template <typename T> void detach(QCoro::Task<T> task, const QLoggingCategory &channel) {
    // The wrapper finishes and frees itself once the task ends; it is never awaited.
    [[maybe_unused]] QCoro::Task<> wrapper = detail::runDetached(std::move(task), &channel);
}

// Work started before it is known whether its answer will be wanted (reads asked together, so
// that their answers come back in one turn of the event loop). The answer is taken with `take()`;
// a task still untaken when this goes is detached on `channel`, so whatever it ends with is heard.
template <typename T> class StartedAhead {
public:
    StartedAhead(QCoro::Task<T> task, const QLoggingCategory &channel) : m_task(std::move(task)), m_channel(&channel) {}
    StartedAhead(StartedAhead &&other) noexcept
        : m_task(std::exchange(other.m_task, std::nullopt)), m_channel(other.m_channel) {}
    StartedAhead &operator=(StartedAhead &&other) noexcept {
        if (this != &other) {
            letGo();
            m_task = std::exchange(other.m_task, std::nullopt);
            m_channel = other.m_channel;
        }
        return *this;
    }
    StartedAhead(const StartedAhead &) = delete;
    StartedAhead &operator=(const StartedAhead &) = delete;
    ~StartedAhead() { letGo(); }

    bool taken() const { return !m_task; }
    // The task itself, for its caller to await; once only.
    QCoro::Task<T> take() {
        if (!m_task)
            throw std::logic_error("StartedAhead: the task was taken already");
        QCoro::Task<T> task = std::move(*m_task);
        m_task.reset();
        return task;
    }

private:
    void letGo() noexcept {
        if (!m_task)
            return;
        try {
            detach(std::move(*m_task), *m_channel);
        } catch (...) {
            // Only the wrapper's frame can fail to be made; the task runs on, unheard, as it would bare.
        }
        m_task.reset();
    }

    std::optional<QCoro::Task<T>> m_task;
    const QLoggingCategory *m_channel;
};

} // namespace pylo::core
