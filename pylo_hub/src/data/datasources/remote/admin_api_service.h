/*
 * Declares the administrator's requests as an abstract interface and implements it on top of the
 * shared API client. Callers can depend on the interface alone, and each method is a coroutine
 * yielding the server's JSON unparsed. String arguments are taken by value, so the coroutine frame
 * owns them across suspensions.
 */
#pragma once

#include <memory>
#include <optional>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// The administrator's requests: news, broadcasts, add-on moderation, users and statistics.
class AdminApiService {
public:
    // Virtual so that an implementation can be destroyed through a pointer to the interface.
    virtual ~AdminApiService() = default;
    virtual QCoro::Task<core::Json> getAdminNews(QString recordId) = 0;
    virtual QCoro::Task<core::Json> adminNewsList() = 0;
    // Content comes first and title last. Passing them in the other order would still compile for
    // plain strings. The presence of recordId chooses between updating and creating.
    virtual QCoro::Task<core::Json> saveNews(QString content, std::optional<QString> coverUrl,
                                             std::optional<QString> recordId, QString title) = 0;
    virtual QCoro::Task<core::Json> deleteNews(QString recordId) = 0;
    // As in saveNews, the text precedes the title.
    virtual QCoro::Task<core::Json> adminBroadcast(QString body, QString title) = 0;
    virtual QCoro::Task<core::Json> adminAddonsAll() = 0;
    // The action string is forwarded unchecked, and an empty reason means none is sent.
    virtual QCoro::Task<core::Json> adminAddonReview(QString action, qint64 addonId, QString reason) = 0;
    virtual QCoro::Task<core::Json> adminAddonDelete(qint64 addonId) = 0;
    virtual QCoro::Task<core::Json> adminUsers() = 0;
    virtual QCoro::Task<core::Json> adminBan(qint64 userId) = 0;
    virtual QCoro::Task<core::Json> adminUnban(qint64 userId) = 0;
    virtual QCoro::Task<core::Json> adminGrantDeveloper(qint64 userId) = 0;
    virtual QCoro::Task<core::Json> adminRevokeDeveloper(qint64 userId) = 0;
    virtual QCoro::Task<core::Json> stats() = 0;
};

class AdminApiServiceImpl final : public AdminApiService {
public:
    AdminApiServiceImpl(std::shared_ptr<core::PyloApiClient> client, QString siteBase)
        : m_client(std::move(client)), m_siteBase(std::move(siteBase)) {}

    QCoro::Task<core::Json> getAdminNews(QString recordId) override;
    QCoro::Task<core::Json> adminNewsList() override;
    QCoro::Task<core::Json> saveNews(QString content, std::optional<QString> coverUrl, std::optional<QString> recordId,
                                     QString title) override;
    QCoro::Task<core::Json> deleteNews(QString recordId) override;
    QCoro::Task<core::Json> adminBroadcast(QString body, QString title) override;
    QCoro::Task<core::Json> adminAddonsAll() override;
    QCoro::Task<core::Json> adminAddonReview(QString action, qint64 addonId, QString reason) override;
    QCoro::Task<core::Json> adminAddonDelete(qint64 addonId) override;
    QCoro::Task<core::Json> adminUsers() override;
    QCoro::Task<core::Json> adminBan(qint64 userId) override;
    QCoro::Task<core::Json> adminUnban(qint64 userId) override;
    QCoro::Task<core::Json> adminGrantDeveloper(qint64 userId) override;
    QCoro::Task<core::Json> adminRevokeDeveloper(qint64 userId) override;
    QCoro::Task<core::Json> stats() override;

private:
    // The pointer is kept in the coroutine frame without a copy of the text, so pass string
    // literals only.
    QCoro::Task<core::Json> userAction(qint64 userId, const char *action);

    std::shared_ptr<core::PyloApiClient> m_client;
    // Base address of the site server, needed only by getAdminNews; the other requests use paths
    // relative to the API client.
    QString m_siteBase;
};

} // namespace pylo::hub
