#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/faculty.h"
#include "domain/entities/group.h"
#include "domain/entities/schedule_week.h"
#include "error/failure.h"
#include "utils/stream.h"

namespace pylo::hub {

// Faculties, groups and the weeks of a study group, served from the user's cache.
class ScheduleRepository {
public:
    virtual ~ScheduleRepository() = default;

    virtual QCoro::Task<core::Result<QList<Faculty>>> getFaculties() = 0;
    virtual QCoro::Task<core::Result<QList<Group>>> getGroups(QString facultyName) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> syncWeeklySchedule(QString facultyName, QString groupName,
                                                                     qint64 weekOffset, bool skipRetry) = 0;
    virtual QCoro::Task<core::Result<ScheduleWeek>> getWeekSchedule(QString facultyName, QString groupName,
                                                                    qint64 weekOffset) = 0;
    // The stored week, again whenever it changes: a cache failure while none is stored, one for
    // an entry that is no JSON object, and an error event for an object that is no week.
    virtual core::Stream<core::Result<ScheduleWeek>> watchWeeklySchedule(QString facultyName, QString groupName,
                                                                         qint64 weekOffset) = 0;
};

} // namespace pylo::hub
