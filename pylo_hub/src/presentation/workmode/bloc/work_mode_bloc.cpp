#include "presentation/workmode/bloc/work_mode_bloc.h"

namespace pylo::hub {

// The shell's version: the real constructor, initial state and first event, and no work yet;
// the work-mode page gives it its handlers.
WorkModeBloc::WorkModeBloc(std::shared_ptr<StorageGetMultipleUseCase> getMultiple,
                           std::shared_ptr<StorageSetUseCase> setSetting,
                           std::shared_ptr<StorageDeleteUseCase> deleteSetting,
                           std::shared_ptr<ScheduleRepository> scheduleRepository,
                           std::shared_ptr<TeacherRepository> teacherRepository)
    : Bloc(WorkModeInitial{}), _getMultiple(std::move(getMultiple)), _setSetting(std::move(setSetting)),
      _deleteSetting(std::move(deleteSetting)), _scheduleRepository(std::move(scheduleRepository)),
      _teacherRepository(std::move(teacherRepository)) {
    on<LoadWorkMode>(&WorkModeBloc::_onLoadWorkMode);
}

QCoro::Task<> WorkModeBloc::_onLoadWorkMode(LoadWorkMode, core::Emitter<WorkModeState>) { co_return; }

} // namespace pylo::hub
