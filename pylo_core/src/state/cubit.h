#pragma once

#include "state/state_holder_of.h"
#include "utils/keep_alive.h"

namespace pylo::core {

// A state holder changed by its own methods rather than by events. Like a Bloc it is owned
// through std::shared_ptr, and a method that touches `this` after a co_await keeps it alive as a
// Bloc's handler is kept: `const auto alive = core::keepAlive(this);` before its first wait,
// which fails with a StateError when the holder is owned otherwise. After each co_await it
// re-checks isClosed(): a closed holder's screen is gone, so it emits nothing more.
//
//   class CounterCubit : public pylo::core::Cubit<int> {
//       Q_OBJECT
//       Q_PROPERTY(int count READ count NOTIFY stateChanged)
//   public:
//       CounterCubit() : Cubit(0) {}
//       int count() const { return state(); }
//       Q_INVOKABLE void increment() { emitState(state() + 1); }
//   };
template <typename State> class Cubit : public StateHolderOf<State> {
protected:
    explicit Cubit(State initial) : StateHolderOf<State>(std::move(initial)) {}

    // Returns whether the state changed (false when equal, or after close()).
    bool emitState(State next) { return this->applyState(std::move(next), nullptr); }
};

} // namespace pylo::core
