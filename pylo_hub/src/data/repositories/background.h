#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace pylo::hub {

namespace detail {
template <typename T> struct BackgroundOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};
} // namespace detail

// Runs `work` on a pooled worker thread and answers its value (or rethrows its exception) on
// the awaiting coroutine's thread. `work` must own everything it reads: only values cross.
template <typename F> QCoro::Task<std::invoke_result_t<F>> inBackground(F work) {
    using T = std::invoke_result_t<F>;
    using Outcome = detail::BackgroundOutcome<T>;
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    auto job = [promise, work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    };
    QThreadPool::globalInstance()->start(std::move(job));
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace pylo::hub
