#pragma once

#include <coroutine>
#include <deque>
#include <memory>

#include "event_context.h"

namespace pylo::core {

// A first-in, first-out lock for coroutines on one event loop. lock() is awaited and yields a
// Guard; the lock passes to the next waiter when the Guard dies, whichever way its scope ends
// (return, exception, or the coroutine frame being destroyed). The next waiter is resumed from
// the event loop, so releasing never runs another coroutine on the releaser's stack.
class AsyncLock {
    struct State {
        bool locked = false;
        std::deque<std::coroutine_handle<>> waiters;
        EventContext context;
    };

public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(std::shared_ptr<State> s) : m_state(std::move(s)) {}
        Guard(Guard &&o) noexcept : m_state(std::move(o.m_state)) {}
        Guard &operator=(Guard &&o) noexcept {
            if (this != &o) {
                release();
                m_state = std::move(o.m_state);
            }
            return *this;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { release(); }

        bool ownsLock() const { return m_state != nullptr; }

        void release() {
            auto state = std::move(m_state);
            m_state.reset();
            if (!state)
                return;
            if (state->waiters.empty()) {
                state->locked = false;
                return;
            }
            // Ownership moves straight to the next waiter, so nobody can barge in between.
            auto next = state->waiters.front();
            state->waiters.pop_front();
            state->context.post([next] { next.resume(); });
        }

    private:
        std::shared_ptr<State> m_state;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() noexcept {
            if (!state->locked) {
                state->locked = true;
                return true;
            }
            return false;
        }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        Guard await_resume() { return Guard(state); }
    };

    AsyncLock() : m_state(std::make_shared<State>()) {}

    Awaiter lock() { return Awaiter{m_state}; }
    bool isLocked() const { return m_state->locked; }
    std::size_t waiting() const { return m_state->waiters.size(); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace pylo::core
