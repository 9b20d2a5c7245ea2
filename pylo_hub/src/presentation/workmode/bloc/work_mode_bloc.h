#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/repositories/schedule_repository.h"
#include "domain/repositories/teacher_repository.h"
#include "domain/usecases/storage_use_cases.h"
#include "presentation/workmode/bloc/work_mode_event.h"
#include "presentation/workmode/bloc/work_mode_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The work-mode page's state: whose timetable the application shows (a study group or a teacher)
// and the user's favourites.
class WorkModeBloc : public PYLO_STATE_HOLDER(core::Bloc<WorkModeEvent, WorkModeState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each work-mode page gets its own from the composition root")

public:
    WorkModeBloc(std::shared_ptr<StorageGetMultipleUseCase> getMultiple, std::shared_ptr<StorageSetUseCase> setSetting,
                 std::shared_ptr<StorageDeleteUseCase> deleteSetting,
                 std::shared_ptr<ScheduleRepository> scheduleRepository,
                 std::shared_ptr<TeacherRepository> teacherRepository);

private:
    QCoro::Task<> _onLoadWorkMode(LoadWorkMode event, core::Emitter<WorkModeState> emitter);

    std::shared_ptr<StorageGetMultipleUseCase> _getMultiple;
    std::shared_ptr<StorageSetUseCase> _setSetting;
    std::shared_ptr<StorageDeleteUseCase> _deleteSetting;
    std::shared_ptr<ScheduleRepository> _scheduleRepository;
    std::shared_ptr<TeacherRepository> _teacherRepository;
};

} // namespace pylo::hub
