#pragma once

#include <optional>
#include <utility>

#include "state/state_holder.h"
#include "state/value_names.h"

namespace pylo::core {

template <typename State> class Emitter;

// The typed middle layer of Bloc and Cubit: the current state and the one way to change it.
template <typename State> class StateHolderOf : public StateHolderBase {
public:
    using StateType = State;

    const State &state() const { return m_state; }
    QString stateName() const override { return typeNameOf(m_state); }
    QString stateText() const override { return textFormOf(m_state); }

protected:
    template <typename> friend class Emitter;

    explicit StateHolderOf(State initial) : m_state(std::move(initial)) {}

    // Drops the state when the holder is closed or the state equals the current one; otherwise
    // reports it to the observer, if any (as a transition when an event caused it), and makes it
    // current. `cause` is empty when nobody observes.
    bool applyState(State next, const EventRecord *cause) {
        if (isClosed() || next == m_state)
            return false;
        if (isObserved()) {
            reportCreatedOnce();
            const QString currentText = textFormOf(m_state);
            const QString nextText = textFormOf(next);
            if (cause)
                reportTransition(TransitionRecord{currentText, *cause, nextText});
            reportChange(currentText, nextText);
        }
        m_state = std::move(next);
        emit stateChanged();
        return true;
    }

private:
    State m_state;
};

} // namespace pylo::core
