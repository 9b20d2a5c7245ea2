#pragma once

#include "state/state_holder_of.h"

namespace pylo::core {

// A state holder changed by its own methods rather than by events. Methods that wait must
// re-check isClosed() (or a weak pointer to themselves) after every co_await; the holder is
// owned through std::shared_ptr, so a method may keep it alive with shared_from_this().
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
