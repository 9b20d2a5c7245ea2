/*
 * Relays a state holder's stateChanged as notified through one stored connection, whose validity
 * doubles as the disposed flag, so a null holder leaves the object disposed from the start.
 */
#include "presentation/router/bloc_refresh_listenable.h"

#include "state/state_holder.h"

namespace pylo::hub {

BlocRefreshListenable::BlocRefreshListenable(core::StateHolderBase *stateHolder, QObject *parent) : QObject(parent) {
    if (stateHolder)
        m_subscription = connect(stateHolder, &core::StateHolderBase::stateChanged, this, &BlocRefreshListenable::notified);
}

BlocRefreshListenable::~BlocRefreshListenable() { dispose(); }

void BlocRefreshListenable::dispose() {
    if (m_subscription)
        disconnect(m_subscription);
    m_subscription = {};
}

} // namespace pylo::hub
