#pragma once

#include <memory>

#include "di/service_locator.h"
#include "presentation/schedule/bloc/subgroup_registry_cubit.h"
#include "presentation/update/bloc/update_bloc.h"

namespace pylo::hub {

// The state holders the root view keeps for the whole run, each made once from its factory.
// The root view and the pages that follow them (the About page's update row, the appearance
// page's subgroup switch) get the same instances from here.
class ProcessStateHolders {
public:
    explicit ProcessStateHolders(core::ServiceLocator &locator) : m_locator(&locator) {}

    std::shared_ptr<UpdateBloc> updateBloc() {
        if (!m_updateBloc)
            m_updateBloc = m_locator->get<UpdateBloc>();
        return m_updateBloc;
    }
    std::shared_ptr<SubgroupRegistryCubit> subgroupRegistry() {
        if (!m_subgroupRegistry)
            m_subgroupRegistry = m_locator->get<SubgroupRegistryCubit>();
        return m_subgroupRegistry;
    }

private:
    core::ServiceLocator *m_locator;
    std::shared_ptr<UpdateBloc> m_updateBloc;
    std::shared_ptr<SubgroupRegistryCubit> m_subgroupRegistry;
};

} // namespace pylo::hub
