#pragma once

#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "event_context.h"

namespace pylo::core {

// Ends a listener's interest in a stream when it dies (or on cancel()). After cancel() the
// listener receives nothing more, not even events that were already queued for it.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&o) noexcept : m_cancel(std::exchange(o.m_cancel, nullptr)) {}
    Subscription &operator=(Subscription &&o) noexcept {
        if (this != &o) {
            cancel();
            m_cancel = std::exchange(o.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto c = std::exchange(m_cancel, nullptr))
            c();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

namespace detail {
template <typename T> struct StreamState {
    struct Listener {
        std::function<void(const T &)> onData;
        std::function<void(std::exception_ptr)> onError;
        std::function<void()> onDone;
    };
    std::map<quint64, Listener> listeners;
    quint64 nextId = 1;
    bool closed = false;
    bool replay = false;
    std::optional<T> latest;
    // Called from the event loop once the last listener has cancelled, if none came back since.
    std::function<void()> onIdle;
    EventContext context; // lives in the owner's thread; deliveries are queued to it
};
} // namespace detail

template <typename T> class StreamController;

// A typed broadcast stream: any number of listeners, each event delivered once to every listener
// present when the event is dispatched (on a replaying stream: present when it was added; later
// ones get the latest value instead), always from the owner's event loop (never re-entrantly
// from inside add()). A closed stream calls onDone of each listener once.
template <typename T> class Stream {
public:
    using State = detail::StreamState<T>;

    Stream() = default;

    Subscription listen(std::function<void(const T &)> onData, std::function<void(std::exception_ptr)> onError = {},
                        std::function<void()> onDone = {}) const {
        auto state = m_state.lock();
        if (!state) {
            if (onDone)
                onDone();
            return {};
        }
        const quint64 id = state->nextId++;
        if (state->closed) {
            // Events still queued from before the close are not for a listener that came after it.
            onData = nullptr;
            onError = nullptr;
        }
        state->listeners.emplace(id, typename State::Listener{std::move(onData), std::move(onError), std::move(onDone)});
        std::weak_ptr<State> weak = state;
        if (state->closed) {
            post(state, [weak, id] { deliverDone(weak, id); });
        } else if (state->replay && state->latest) {
            T value = *state->latest;
            post(state, [weak, id, value] { deliverTo(weak, id, value); });
        }
        return Subscription([weak, id] {
            auto s = weak.lock();
            if (!s || s->listeners.erase(id) == 0 || !s->listeners.empty() || !s->onIdle)
                return;
            // From the event loop: never inside the listener's own cancel, and a listener that
            // joins in the same turn keeps the stream.
            post(s, [weak] {
                auto idle = weak.lock();
                if (!idle || !idle->listeners.empty() || !idle->onIdle || idle->closed)
                    return;
                auto fn = idle->onIdle; // may destroy the controller
                fn();
            });
        });
    }

    bool isValid() const { return !m_state.expired(); }

private:
    friend class StreamController<T>;
    explicit Stream(std::weak_ptr<State> s) : m_state(std::move(s)) {}

    template <typename F> static void post(const std::shared_ptr<State> &state, F &&f) {
        state->context.post(std::forward<F>(f));
    }
    static void deliverTo(const std::weak_ptr<State> &weak, quint64 id, const T &value) {
        auto s = weak.lock();
        if (!s)
            return;
        auto it = s->listeners.find(id);
        if (it != s->listeners.end() && it->second.onData) {
            auto fn = it->second.onData; // the listener may cancel itself while running
            fn(value);
        }
    }
    static void deliverDone(const std::weak_ptr<State> &weak, quint64 id) {
        auto s = weak.lock();
        if (!s)
            return;
        auto it = s->listeners.find(id);
        if (it == s->listeners.end())
            return;
        auto fn = std::move(it->second.onDone);
        s->listeners.erase(it);
        if (fn)
            fn();
    }

    std::weak_ptr<State> m_state;
};

// The owner's side of a Stream. Destroying the controller closes the stream.
template <typename T> class StreamController {
    using State = detail::StreamState<T>;

public:
    // replayLatest: a new listener first receives the latest value (a replaying value holder).
    explicit StreamController(bool replayLatest = false) : m_state(std::make_shared<State>()) {
        m_state->replay = replayLatest;
    }
    ~StreamController() { close(); }
    StreamController(const StreamController &) = delete;
    StreamController &operator=(const StreamController &) = delete;

    Stream<T> stream() const { return Stream<T>(m_state); }

    void add(const T &value) {
        if (m_state->closed)
            return;
        if (m_state->replay)
            m_state->latest = value;
        // A replaying stream hands its latest value to each new listener itself, so the event goes
        // only to listeners already there; one joining before the dispatch would get it twice.
        const quint64 firstLater = m_state->replay ? m_state->nextId : std::numeric_limits<quint64>::max();
        std::weak_ptr<State> weak = m_state;
        m_state->context.post([weak, value, firstLater] { dispatch(weak, value, firstLater); });
    }

    void addError(std::exception_ptr error) {
        if (m_state->closed)
            return;
        std::weak_ptr<State> weak = m_state;
        m_state->context.post([weak, error] {
            auto s = weak.lock();
            if (!s)
                return;
            for (const auto &id : ids(*s)) {
                auto it = s->listeners.find(id);
                if (it != s->listeners.end() && it->second.onError) {
                    auto fn = it->second.onError;
                    fn(error);
                }
            }
        });
    }

    void close() {
        if (m_state->closed)
            return;
        m_state->closed = true;
        // The state must outlive this controller until the done events are out.
        auto keep = m_state;
        m_state->context.post([keep] {
            auto listeners = std::move(keep->listeners);
            keep->listeners.clear();
            for (auto &[id, l] : listeners)
                if (l.onDone)
                    l.onDone();
        });
    }

    bool isClosed() const { return m_state->closed; }
    bool hasListeners() const { return !m_state->listeners.empty(); }
    // What to do once every listener has cancelled (not when the stream ends): a source that
    // runs work for its listeners stops it here.
    void setOnIdle(std::function<void()> onIdle) { m_state->onIdle = std::move(onIdle); }
    const std::optional<T> &latest() const { return m_state->latest; }

private:
    static std::vector<quint64> ids(const State &s) {
        std::vector<quint64> out;
        out.reserve(s.listeners.size());
        for (const auto &[id, l] : s.listeners)
            out.push_back(id);
        return out;
    }
    static void dispatch(const std::weak_ptr<State> &weak, const T &value, quint64 firstLater) {
        auto s = weak.lock();
        if (!s)
            return;
        for (const auto &id : ids(*s))
            if (id < firstLater)
                Stream<T>::deliverTo(weak, id, value);
    }

    std::shared_ptr<State> m_state;
};

} // namespace pylo::core
