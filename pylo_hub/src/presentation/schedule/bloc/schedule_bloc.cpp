#include "presentation/schedule/bloc/schedule_bloc.h"

#include "data/datasources/local/local_storage_contract.h"
#include "network/network_info.h"
#include "utils/app_clock.h"

namespace pylo::hub {

// The shell's version of the schedule holder: it has the real constructor, states and the events
// the frame sends, and loads nothing yet. The schedule screens replace its handlers.
ScheduleBloc::ScheduleBloc(std::shared_ptr<GetWeekScheduleUseCase> getWeek, std::shared_ptr<LocalStorageContract> storage,
                           std::shared_ptr<core::AppClock> clock, std::shared_ptr<core::NetworkInfo> networkInfo)
    : Bloc(ScheduleInitial{}), _getWeek(std::move(getWeek)), _storage(std::move(storage)), _clock(std::move(clock)),
      _networkInfo(std::move(networkInfo)) {
    on<LoadWeek>(&ScheduleBloc::_onLoadWeek);
    on<ChangeWeekOffset>(&ScheduleBloc::_onChangeWeekOffset);
    on<ChangeDay>(&ScheduleBloc::_onChangeDay);
    on<RefreshSchedule>(&ScheduleBloc::_onRefreshSchedule);
}

int ScheduleBloc::activeDayIndex() const {
    if (const auto *loaded = std::get_if<ScheduleLoaded>(&state()))
        return loaded->activeDayIndex;
    return 0;
}

QCoro::Task<> ScheduleBloc::_onLoadWeek(LoadWeek, core::Emitter<ScheduleState>) { co_return; }

QCoro::Task<> ScheduleBloc::_onChangeWeekOffset(ChangeWeekOffset, core::Emitter<ScheduleState>) { co_return; }

QCoro::Task<> ScheduleBloc::_onChangeDay(ChangeDay event, core::Emitter<ScheduleState> emitter) {
    // Only a loaded week has days to choose from.
    if (const auto *loaded = std::get_if<ScheduleLoaded>(&emitter.state())) {
        ScheduleLoaded next = *loaded;
        next.activeDayIndex = event.index;
        emitter(std::move(next));
    }
    co_return;
}

QCoro::Task<> ScheduleBloc::_onRefreshSchedule(RefreshSchedule, core::Emitter<ScheduleState>) { co_return; }

} // namespace pylo::hub
