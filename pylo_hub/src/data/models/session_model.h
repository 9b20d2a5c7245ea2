/*
 * Holds one session as plain values that can be compared and hashed, with a separate mapper that
 * turns it into the domain entity.
 */
#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"
#include "domain/entities/user_session.h"
#include "utils/json_read.h"

namespace pylo::hub {

// One element of the account's session list.
struct SessionModel {
    qint64 id = 0;
    QString deviceName;
    QString deviceType;
    std::optional<QString> browser;
    std::optional<QString> os;
    std::optional<QString> ip;
    // Empty means the answer held no time, which stays distinct from a stored 0.
    std::optional<qint64> lastUsedAt;
    std::optional<qint64> createdAt;

    static SessionModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const SessionModel &, const SessionModel &) = default;
    // Hashes the same eight fields that the defaulted equality compares. A field added to the
    // struct must be added here too, though equality picks it up by itself.
    friend size_t qHash(const SessionModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.deviceName, v.deviceType, v.browser, v.os, v.ip, v.lastUsedAt, v.createdAt);
    }
};

struct SessionModelMapper {
    static UserSession toDomain(const SessionModel &model);
};

} // namespace pylo::hub
