#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

// Shared by the benchmarks that measure the program's asynchronous work from a plain main: the
// work's answer awaited on the main thread's event loop, and that main.
namespace pylo::bench {

// How drive waits between the events that resume the work: asleep until the next one comes, or
// turning the loop without sleeping, so that waking up stays out of a short measured operation.
enum class DriveWait { Sleep, Spin };

// The task's answer once the events the main thread turns have ended it. What the task throws
// is thrown here: left inside the coroutine that awaits it, it would end that coroutine without a
// word and leave this loop waiting for ever.
template <typename T> T drive(QCoro::Task<T> task, DriveWait wait = DriveWait::Sleep) {
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> out;
    std::exception_ptr thrown;
    [](QCoro::Task<T> t, decltype(out) &o, std::exception_ptr &e, bool &d) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                o.emplace(true);
            } else {
                o.emplace(co_await std::move(t));
            }
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
    }(std::move(task), out, thrown, done);
    // The coroutine the events resume sets it.
    while (!done) { // NOLINT(bugprone-infinite-loop)
        if (wait == DriveWait::Spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (thrown)
        std::rethrow_exception(thrown);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out);
}

// The main of a benchmark whose work needs an event loop and no window.
inline int runEventLoopBenchmarks(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pylo::bench
