#pragma once

#include <memory>
#include <utility>

#include "di/service_locator.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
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

    // The main-tab frame's schedule holder, made and asked for its first week before the frame
    // where the start already knows that the frame opens on the timetable: the week is read from
    // this computer while the views are made, rather than after them. The next frame takes it;
    // any other frame gets a new one.
    void prepareFrameSchedule() {
        if (m_frameSchedule)
            return;
        m_frameSchedule = m_locator->get<ScheduleBloc>();
        m_frameSchedule->loadFirstWeek();
    }
    std::shared_ptr<ScheduleBloc> frameSchedule() {
        if (m_frameSchedule)
            return std::exchange(m_frameSchedule, {});
        return m_locator->get<ScheduleBloc>();
    }
    // A holder prepared for a frame that did not come is not kept for a later one (a later
    // session's, say).
    void dropPreparedFrameSchedule() {
        if (const std::shared_ptr<ScheduleBloc> unused = std::exchange(m_frameSchedule, {}))
            unused->close();
    }

private:
    core::ServiceLocator *m_locator;
    std::shared_ptr<ScheduleBloc> m_frameSchedule;
    std::shared_ptr<UpdateBloc> m_updateBloc;
    std::shared_ptr<SubgroupRegistryCubit> m_subgroupRegistry;
};

} // namespace pylo::hub
