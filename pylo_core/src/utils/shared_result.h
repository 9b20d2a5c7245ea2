#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "event_context.h"

namespace pylo::core {

namespace detail {
struct Void {};
template <typename T> using StoredT = std::conditional_t<std::is_void_v<T>, Void, T>;

template <typename T> struct SharedResultState {
    std::optional<StoredT<T>> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
    bool completed() const { return value.has_value() || error; }
};
} // namespace detail

// A result that many coroutines can await at once. The first completion wins; later ones are
// ignored. Waiters are resumed from the event loop (not from inside complete()), so a completer
// never runs foreign coroutine code on its own stack.
template <typename T> class SharedResult {
    using State = detail::SharedResultState<T>;

public:
    SharedResult() : m_state(std::make_shared<State>()) {}

    bool isCompleted() const { return m_state->completed(); }

    template <typename U = T>
    requires(!std::is_void_v<U>) void complete(U value) {
        if (m_state->completed())
            return;
        m_state->value.emplace(std::move(value));
        wakeAll();
    }
    void complete() requires std::is_void_v<T> {
        if (m_state->completed())
            return;
        m_state->value.emplace();
        wakeAll();
    }
    void fail(std::exception_ptr error) {
        if (m_state->completed())
            return;
        m_state->error = std::move(error);
        wakeAll();
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->completed(); }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() const {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };
    // Copies of a SharedResult share one state, so awaiting a copy waits for the same completion.
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void wakeAll() {
        auto waiters = std::move(m_state->waiters);
        m_state->waiters.clear();
        for (auto h : waiters) {
            m_context.post([h] { h.resume(); });
        }
    }

    std::shared_ptr<State> m_state;
    EventContext m_context;
};

} // namespace pylo::core
