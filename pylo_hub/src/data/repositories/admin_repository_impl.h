#pragma once

#include <memory>
#include <optional>

#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/models/server_addresses.h"
#include "domain/repositories/admin_repository.h"
#include "network/network_info.h"

namespace pylo::hub {

// The administrator's panel against the API server. Online only: each operation first asks
// whether the server is reachable and sends nothing when it is not. Every error, an unreadable
// answer included, becomes a Failure with the operation's text.
class AdminRepositoryImpl final : public AdminRepository {
public:
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_ADMIN_REPOSITORY");
    static inline const QString kTeacherEditGone =
        QStringLiteral("Управление информацией о преподавателях больше не поддерживается по API.");
    static inline const QString kTeacherDeleteGone =
        QStringLiteral("Удаление преподавателей больше не поддерживается по API.");
    AdminRepositoryImpl(std::shared_ptr<AdminApiService> adminApi, std::shared_ptr<TeacherApiService> teacherApi,
                        std::shared_ptr<core::NetworkInfo> networkInfo, ServerAddresses addresses = {})
        : m_adminApi(std::move(adminApi)), m_teacherApi(std::move(teacherApi)), m_networkInfo(std::move(networkInfo)),
          m_addresses(std::move(addresses)) {}

    QCoro::Task<core::Result<AdminStats>> getStats() override;
    QCoro::Task<core::Result<QList<User>>> getUsers() override;
    QCoro::Task<core::Result<core::Unit>> banUser(qint64 userId) override;
    QCoro::Task<core::Result<core::Unit>> unbanUser(qint64 userId) override;
    QCoro::Task<core::Result<core::Unit>> grantDeveloper(qint64 userId) override;
    QCoro::Task<core::Result<core::Unit>> revokeDeveloper(qint64 userId) override;
    QCoro::Task<core::Result<QList<Addon>>> getAddons() override;
    QCoro::Task<core::Result<core::Unit>> reviewAddon(QString addonId, QString action, QString reason) override;
    QCoro::Task<core::Result<core::Unit>> deleteAddon(QString addonId) override;
    QCoro::Task<core::Result<core::Unit>> broadcast(QString title, QString body) override;
    QCoro::Task<core::Result<QList<NewsItem>>> getAdminNews() override;
    QCoro::Task<core::Result<std::optional<QString>>> saveNews(std::optional<QString> id, QString title, QString content,
                                                               std::optional<QString> coverUrl) override;
    // The saved item's id in the answer: its "id", else that of its "news" or "record" object.
    static std::optional<QString> savedIdOf(const core::Json &answer);
    QCoro::Task<core::Result<core::Unit>> deleteNews(QString id) override;
    QCoro::Task<core::Result<QList<TeacherInfo>>> getTeachers() override;
    QCoro::Task<core::Result<core::Unit>> setTeacher(TeacherInfo teacher) override;
    QCoro::Task<core::Result<core::Unit>> deleteTeacher(QString key) override;

private:
    std::shared_ptr<AdminApiService> m_adminApi;
    std::shared_ptr<TeacherApiService> m_teacherApi;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;
    ServerAddresses m_addresses;
};

} // namespace pylo::hub
