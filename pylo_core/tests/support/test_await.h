#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <qcoro/qcorotask.h>

namespace pylo::test {

// What a short deadline that a TLS handshake with the stand-in in the same process must meet is
// multiplied by: under the address sanitizer that handshake alone takes several hundred
// milliseconds on a busy machine.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowBuildFactor = 5;
#else
inline constexpr int kSlowBuildFactor = 1;
#endif

class AwaitTimeout : public std::runtime_error {
public:
    AwaitTimeout() : std::runtime_error("the awaited task did not finish before its deadline") {}
};

namespace detail {
template <typename T> struct AwaitState {
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
};
struct AwaitVoidState {
    std::exception_ptr error;
    bool done = false;
};
// The state is shared with the driving coroutine, so a task that ends after its deadline
// writes into live memory rather than into a returned stack frame.
template <typename T> QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        state->out.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}
inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::shared_ptr<AwaitVoidState> state) {
    try {
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}
inline void spin(const bool &done, std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (!done && !timer.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}
} // namespace detail

// Runs the event loop until the task ends, then answers its value or rethrows its exception.
// Unlike QCoro::waitFor it never hangs on a thrown exception and needs no default-constructible T.
template <typename T> T await(QCoro::Task<T> task, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::drive<T>(std::move(task), state);
    detail::spin(state->done, deadline);
    if (!state->done)
        throw AwaitTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->out);
}

inline void await(QCoro::Task<void> task, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    auto state = std::make_shared<detail::AwaitVoidState>();
    detail::driveVoid(std::move(task), state);
    detail::spin(state->done, deadline);
    if (!state->done)
        throw AwaitTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
}

// Runs the event loop until the predicate holds or the deadline passes; answers the predicate.
template <typename P> bool spinUntil(P &&predicate, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    QDeadlineTimer timer(deadline);
    while (!predicate() && !timer.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return predicate();
}

// Lets queued deliveries run (stream events, lock hand-overs) without waiting for anything.
inline void drainEvents(int rounds = 5) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace pylo::test
