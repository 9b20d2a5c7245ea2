#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "domain/entities/user_session.h"
#include "error/failure.h"

namespace pylo::hub {

// Ordered key → value pairs: the order in which the keys were put in.
using SettingsMap = QList<std::pair<QString, QString>>;

// The settings that follow the user (server storage, mirrored in the user's database) and the
// account's sessions.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    // The server's value when online (and stored here), else the value stored here.
    virtual QCoro::Task<core::Result<std::optional<QString>>> getSetting(QString key) = 0;
    // Only the value stored on this computer: no request, whatever the connection.
    virtual QCoro::Task<core::Result<std::optional<QString>>> getStoredSetting(QString key) = 0;
    virtual QCoro::Task<core::Result<SettingsMap>> getSettings(QStringList keys) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> setSetting(QString key, QString value) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> deleteSetting(QString key) = 0;

    virtual QCoro::Task<core::Result<QList<UserSession>>> getSessions() = 0;
    virtual QCoro::Task<core::Result<core::Unit>> revokeSession(qint64 sessionId) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> revokeAllOtherSessions() = 0;
};

} // namespace pylo::hub
