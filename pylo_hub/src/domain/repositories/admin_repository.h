#pragma once

#include <optional>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/addon.h"
#include "domain/entities/admin_stats.h"
#include "domain/entities/news_item.h"
#include "domain/entities/teacher_info.h"
#include "domain/entities/user.h"
#include "error/failure.h"

namespace pylo::hub {

// The administrator's server operations (statistics, users, news, teacher records, add-on
// moderation, broadcasts). Online only; nothing is cached. Every operation answers a Failure
// instead of throwing.
class AdminRepository {
public:
    virtual ~AdminRepository() = default;

    virtual QCoro::Task<core::Result<AdminStats>> getStats() = 0;
    virtual QCoro::Task<core::Result<QList<User>>> getUsers() = 0;
    virtual QCoro::Task<core::Result<core::Unit>> banUser(qint64 userId) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> unbanUser(qint64 userId) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> grantDeveloper(qint64 userId) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> revokeDeveloper(qint64 userId) = 0;
    virtual QCoro::Task<core::Result<QList<Addon>>> getAddons() = 0;
    virtual QCoro::Task<core::Result<core::Unit>> reviewAddon(QString addonId, QString action, QString reason) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> deleteAddon(QString addonId) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> broadcast(QString title, QString body) = 0;
    virtual QCoro::Task<core::Result<QList<NewsItem>>> getAdminNews() = 0;
    // Creates the item (no id) or changes it; answers the item's id when the server names it
    // (a created item's new id), else the id given.
    virtual QCoro::Task<core::Result<std::optional<QString>>> saveNews(std::optional<QString> id, QString title,
                                                                       QString content, std::optional<QString> coverUrl) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> deleteNews(QString id) = 0;
    virtual QCoro::Task<core::Result<QList<TeacherInfo>>> getTeachers() = 0;
    // The server no longer edits teacher cards: these two always fail, without a request.
    virtual QCoro::Task<core::Result<core::Unit>> setTeacher(TeacherInfo teacher) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> deleteTeacher(QString key) = 0;
};

} // namespace pylo::hub
