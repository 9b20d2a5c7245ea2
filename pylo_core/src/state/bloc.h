#pragma once

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include <QLoggingCategory>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "error/exceptions.h"
#include "state/state_holder_of.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

namespace pylo::core {

template <typename Event, typename State> class Bloc;

// Handed to an event handler: emits on behalf of that handler and reads the state current at
// that moment, so a handler that waited builds on what other handlers emitted meanwhile.
// Emits after the handler returned, or after the holder closed, are dropped.
template <typename State> class Emitter {
public:
    bool operator()(State next) const {
        if (!isActive())
            return false;
        return m_holder->applyState(std::move(next), &m_control->event);
    }
    const State &state() const { return m_holder->state(); }
    // False once the handler has returned or the holder was closed: a handler that waited
    // should stop here.
    bool isActive() const { return !m_control->done && m_guard && !m_holder->isClosed(); }

private:
    template <typename, typename> friend class Bloc;
    struct Control {
        EventRecord event;
        bool done = false;
    };
    Emitter(StateHolderOf<State> *holder, EventRecord event)
        : m_holder(holder), m_guard(holder), m_control(std::make_shared<Control>(Control{std::move(event)})) {}
    void finish() const { m_control->done = true; }

    StateHolderOf<State> *m_holder;
    QPointer<StateHolderBase> m_guard;
    std::shared_ptr<Control> m_control;
};

// An event-driven state holder. Every event starts its handler at once; handlers of one holder
// run concurrently (one waiting for the network does not hold back the next event). A state
// equal to the current one is not emitted. An exception escaping a handler goes to the
// observer's onError and the log; it never ends the process.
//
// Writing one:
//
//   struct Load { int offset; bool operator==(const Load &) const = default; };
//   using WeekEvent = std::variant<Load>;
//   struct WeekLoading { bool operator==(const WeekLoading &) const = default; };
//   struct WeekLoaded { Week week; bool operator==(const WeekLoaded &) const = default; };
//   using WeekState = std::variant<WeekLoading, WeekLoaded>;
//
//   class WeekBloc : public pylo::core::Bloc<WeekEvent, WeekState> {
//       Q_OBJECT
//   public:
//       explicit WeekBloc(std::shared_ptr<WeekRepository> repo)
//           : Bloc(WeekLoading{}), m_repo(std::move(repo)) { on<Load>(&WeekBloc::_onLoad); }
//       Q_INVOKABLE void load(int offset) { add(Load{offset}); }
//   private:
//       QCoro::Task<> _onLoad(Load event, Emitter<WeekState> emitter) {
//           auto week = co_await m_repo->week(event.offset);   // this bloc stays alive meanwhile
//           if (!emitter.isActive()) co_return;                // closed while waiting
//           emitter(WeekLoaded{week});
//       }
//       std::shared_ptr<WeekRepository> m_repo;
//   };
//
//   auto bloc = std::make_shared<WeekBloc>(repo);   // always owned through shared_ptr: an event
//                                                   // added to a holder owned otherwise runs no
//                                                   // handler and is reported as a StateError
//
// Values may declare `static constexpr std::string_view typeName` and `QString textForm()`
// (see value_names.h); views read Q_PROPERTYs that the concrete holder declares with
// NOTIFY stateChanged, and the generic `stateName`.
template <typename Event, typename State> class Bloc : public StateHolderOf<State> {
    using Base = StateHolderOf<State>;
    using Handler = std::function<QCoro::Task<>(const Event &, Emitter<State>)>;

public:
    // Starts the handler registered for the event's type. Ignored after close().
    void add(Event event) {
        if (this->isClosed()) {
            qCDebug(stateHolderLog).noquote() << this->holderName() << "closed: ignoring" << typeNameOf(event);
            return;
        }
        EventRecord record;
        if (this->isObserved()) {
            record = EventRecord{typeNameOf(event), textFormOf(event)};
            this->reportEvent(record);
        }
        const Handler *handler = handlerFor(event);
        if (!handler) {
            this->addError(std::make_exception_ptr(StateError(QStringLiteral("no handler registered for %1 in %2")
                                                                  .arg(typeNameOf(event), this->holderName())
                                                                  .toStdString())));
            return;
        }
        // The running handler owns a reference to its holder, so handlers touch `this` after
        // a co_await without asking whether it still exists.
        std::shared_ptr<StateHolderBase> alive;
        try {
            alive = keepAlive(static_cast<StateHolderBase *>(this));
        } catch (...) {
            this->addError(std::current_exception());
            return;
        }
        Emitter<State> emitter(this, std::move(record));
        detach(runHandler(std::move(alive), this, *handler, std::move(event), std::move(emitter)), stateHolderLog());
    }

protected:
    explicit Bloc(State initial) : Base(std::move(initial)) {}

    // Registers the handler for one event type (an alternative of the Event variant, or Event
    // itself). Registering a type twice is a programming error.
    template <typename E, typename Derived> void on(QCoro::Task<> (Derived::*handler)(E, Emitter<State>)) {
        static_assert(std::is_base_of_v<Bloc, Derived>);
        const std::size_t key = indexOf<E>();
        if (m_handlers.count(key))
            throw StateError(QStringLiteral("handler registered twice in %1").arg(this->holderName()).toStdString());
        auto *self = static_cast<Derived *>(this);
        m_handlers.emplace(key, [self, handler](const Event &event, Emitter<State> emitter) -> QCoro::Task<> {
            if constexpr (std::is_same_v<E, Event>)
                return (self->*handler)(event, std::move(emitter));
            else
                return (self->*handler)(std::get<E>(event), std::move(emitter));
        });
    }

private:
    // A handler of the whole Event type answers every event without a handler of its own.
    static constexpr std::size_t kAnyEvent = std::variant_npos;

    template <typename E> static constexpr std::size_t indexOf() {
        if constexpr (std::is_same_v<E, Event>)
            return kAnyEvent;
        else
            return variantIndex<E>(std::make_index_sequence<std::variant_size_v<Event>>{});
    }
    template <typename E, std::size_t... I> static constexpr std::size_t variantIndex(std::index_sequence<I...>) {
        std::size_t found = std::variant_npos;
        (void)((std::is_same_v<E, std::variant_alternative_t<I, Event>> ? (found = I, true) : false) || ...);
        static_assert(((std::is_same_v<E, std::variant_alternative_t<I, Event>> ? 1 : 0) + ...) == 1,
                      "the handler's event type is not an alternative of the holder's event variant");
        return found;
    }

    const Handler *handlerFor(const Event &event) const {
        auto it = m_handlers.end();
        if constexpr (IsVariant<Event>::value)
            it = m_handlers.find(event.index());
        if (it == m_handlers.end())
            it = m_handlers.find(kAnyEvent);
        return it == m_handlers.end() ? nullptr : &it->second;
    }

    static QCoro::Task<> runHandler(std::shared_ptr<StateHolderBase> alive, Bloc *self, Handler handler, Event event,
                                    Emitter<State> emitter) {
        try {
            QCoro::Task<> task = handler(event, emitter);
            co_await std::move(task);
        } catch (...) {
            self->addError(std::current_exception());
        }
        emitter.finish();
        alive.reset();
    }

    std::map<std::size_t, Handler> m_handlers;
};

} // namespace pylo::core
