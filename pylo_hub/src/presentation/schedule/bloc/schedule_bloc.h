#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/usecases/get_week_schedule_use_case.h"
#include "presentation/schedule/bloc/schedule_event.h"
#include "presentation/schedule/bloc/schedule_state.h"
#include "state/bloc.h"

namespace pylo::core {
class AppClock;
class NetworkInfo;
} // namespace pylo::core

namespace pylo::hub {

class LocalStorageContract;

// The schedule tab's state: the week on screen, its active day and where it came from. The
// main-tab frame owns one for as long as it exists and steps it from the keyboard.
class ScheduleBloc : public PYLO_STATE_HOLDER(core::Bloc<ScheduleEvent, ScheduleState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main-tab frame")
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY stateChanged)
    Q_PROPERTY(int activeDayIndex READ activeDayIndex NOTIFY stateChanged)

public:
    ScheduleBloc(std::shared_ptr<GetWeekScheduleUseCase> getWeek, std::shared_ptr<LocalStorageContract> storage,
                 std::shared_ptr<core::AppClock> clock, std::shared_ptr<core::NetworkInfo> networkInfo);

    bool isLoaded() const { return std::holds_alternative<ScheduleLoaded>(state()); }
    int activeDayIndex() const;

private:
    QCoro::Task<> _onLoadWeek(LoadWeek event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onChangeWeekOffset(ChangeWeekOffset event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onChangeDay(ChangeDay event, core::Emitter<ScheduleState> emitter);
    QCoro::Task<> _onRefreshSchedule(RefreshSchedule event, core::Emitter<ScheduleState> emitter);

    std::shared_ptr<GetWeekScheduleUseCase> _getWeek;
    std::shared_ptr<LocalStorageContract> _storage;
    std::shared_ptr<core::AppClock> _clock;
    std::shared_ptr<core::NetworkInfo> _networkInfo;
};

} // namespace pylo::hub
