#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/schedule_week.h"
#include "domain/entities/teacher_info.h"
#include "error/failure.h"
#include "utils/json_read.h"
#include "utils/stream.h"

namespace pylo::hub {

// The teacher list, one teacher's card and a teacher's weeks.
class TeacherRepository {
public:
    virtual ~TeacherRepository() = default;

    virtual QCoro::Task<core::Result<QList<TeacherInfo>>> getTeachers() = 0;
    virtual QCoro::Task<core::Result<TeacherInfo>> getTeacherInfo(QString teacherName) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> syncTeacherWeeklySchedule(QString teacherName, qint64 weekOffset,
                                                                            bool skipRetry) = 0;
    virtual QCoro::Task<core::Result<ScheduleWeek>> getTeacherSchedule(QString teacherName, qint64 weekOffset) = 0;
    // The stored week, again whenever it changes; an entry that does not read is an error event.
    virtual core::Stream<core::Result<ScheduleWeek>> watchTeacherWeeklySchedule(QString teacherName, qint64 weekOffset) = 0;
};

} // namespace pylo::hub
