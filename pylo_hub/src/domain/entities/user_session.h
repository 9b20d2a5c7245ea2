#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// One signed-in device of the account.
struct UserSession {
    qint64 id = 0;
    QString deviceName;
    QString deviceType;
    std::optional<QString> browser;
    std::optional<QString> os;
    std::optional<QString> ip;
    std::optional<qint64> lastUsedAt; // as the server counts it
    std::optional<qint64> createdAt;  // as the server counts it

    friend bool operator==(const UserSession &, const UserSession &) = default;
    friend size_t qHash(const UserSession &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.deviceName, v.deviceType, v.browser, v.os, v.ip, v.lastUsedAt, v.createdAt);
    }
};

} // namespace pylo::hub
