#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "data/datasources/local/local_storage_contract.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/models/server_addresses.h"
#include "domain/repositories/teacher_repository.h"
#include "network/network_info.h"

namespace pylo::hub {

class TeacherRepositoryImpl final : public TeacherRepository {
public:
    static inline const QString kTeachersKey = QStringLiteral("cache_teachers_list");
    static inline const QString kTeacherKeyPrefix = QStringLiteral("cache_teacher_");
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_TEACHER_REPOSITORY");

    // How long after a download of the teacher list the cached list is served without another.
    static constexpr std::chrono::milliseconds kListRefreshPause = std::chrono::minutes(5);

    TeacherRepositoryImpl(std::shared_ptr<TeacherApiService> api, std::shared_ptr<core::NetworkInfo> networkInfo,
                          std::shared_ptr<LocalStorageContract> storage, ServerAddresses addresses,
                          std::chrono::milliseconds listRefreshPause = kListRefreshPause)
        : m_refresh(std::make_shared<ListRefresh>(listRefreshPause)), m_api(std::move(api)),
          m_networkInfo(std::move(networkInfo)), m_storage(std::move(storage)), m_addresses(std::move(addresses)) {}

    QCoro::Task<core::Result<QList<TeacherInfo>>> getTeachers() override;
    QCoro::Task<core::Result<TeacherInfo>> getTeacherInfo(QString teacherName) override;
    QCoro::Task<core::Result<core::Unit>> syncTeacherWeeklySchedule(QString teacherName, qint64 weekOffset,
                                                                    bool skipRetry) override;
    QCoro::Task<core::Result<ScheduleWeek>> getTeacherSchedule(QString teacherName, qint64 weekOffset) override;
    core::Stream<core::Result<ScheduleWeek>> watchTeacherWeeklySchedule(QString teacherName, qint64 weekOffset) override;

    // The parse of a stored teacher list (run in a background worker).
    static QList<TeacherInfo> parseTeachers(const std::string &text, const ServerAddresses &addresses);

    // The list parsed from the stored text last time: every enrichment reads the list, and a
    // text equal to the one already parsed is not parsed again. UI thread only.
    struct ParsedList {
        QString text;
        QList<TeacherInfo> teachers;
    };

    // The background refreshes of the list. Every week the screen shows is enriched from the
    // list, several times over (the week, its neighbours, each change): one refresh at a time and
    // none again within the pause after a download keep that from downloading the list each time.
    // UI thread only.
    struct ListRefresh {
        explicit ListRefresh(std::chrono::milliseconds p) : pause(p) {}
        std::chrono::milliseconds pause;
        bool running = false;
        std::optional<std::chrono::steady_clock::time_point> lastDownload;
        bool due() const { return !running && (!lastDownload || std::chrono::steady_clock::now() - *lastDownload >= pause); }
    };

private:
    std::shared_ptr<ListRefresh> m_refresh;
    std::shared_ptr<ParsedList> m_parsed = std::make_shared<ParsedList>();
    std::shared_ptr<TeacherApiService> m_api;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;
    std::shared_ptr<LocalStorageContract> m_storage;
    ServerAddresses m_addresses;
};

} // namespace pylo::hub
