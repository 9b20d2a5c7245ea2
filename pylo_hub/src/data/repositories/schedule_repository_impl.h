/*
 * Declares the schedule repository, which answers list requests cache first and splits weeks into
 * a sync that fetches and a read and a watch over what is stored. It holds only its two services,
 * so what lasts between calls lives in the storage.
 */
#pragma once

#include <memory>

#include "data/datasources/local/local_storage_contract.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "domain/repositories/schedule_repository.h"

namespace pylo::hub {

class ScheduleRepositoryImpl final : public ScheduleRepository {
public:
    // The one entry for the whole faculty list; group lists add the faculty name to the prefix
    // below.
    static inline const QString kFacultiesKey = QStringLiteral("cache_faculties");
    static inline const QString kGroupsKeyPrefix = QStringLiteral("cache_groups_");
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_SCHEDULE_REPOSITORY");

    ScheduleRepositoryImpl(std::shared_ptr<ScheduleApiService> api, std::shared_ptr<LocalStorageContract> storage)
        : m_api(std::move(api)), m_storage(std::move(storage)) {}

    QCoro::Task<core::Result<QList<Faculty>>> getFaculties() override;
    QCoro::Task<core::Result<QList<Group>>> getGroups(QString facultyName) override;
    // The result tells only whether the sync worked; the week itself comes from getWeekSchedule or
    // watchWeeklySchedule with the same three values. skipRetry goes to the service unchanged.
    QCoro::Task<core::Result<core::Unit>> syncWeeklySchedule(QString facultyName, QString groupName, qint64 weekOffset,
                                                             bool skipRetry) override;
    QCoro::Task<core::Result<ScheduleWeek>> getWeekSchedule(QString facultyName, QString groupName,
                                                            qint64 weekOffset) override;
    core::Stream<core::Result<ScheduleWeek>> watchWeeklySchedule(QString facultyName, QString groupName,
                                                                 qint64 weekOffset) override;

    // The parses the list reads run in a background worker (text in, entities out).
    static QList<Faculty> parseFaculties(const std::string &text);
    static QList<Group> parseGroups(const std::string &text);

private:
    // Shared, and copied into the running list reads, so these do not depend on the repository
    // staying alive.
    std::shared_ptr<ScheduleApiService> m_api;
    std::shared_ptr<LocalStorageContract> m_storage;
};

} // namespace pylo::hub
