/*
 * Carries a set of counters as one comparable, hashable value, with zeros and no update text until
 * filled.
 */
#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// The counters of the admin overview.
struct AdminStats {
    qint64 users = 0;
    qint64 activeSessions = 0;
    qint64 pushSubs = 0;
    qint64 scheduleRows = 0;
    qint64 addonsApproved = 0;
    qint64 newsPublished = 0;
    std::optional<QString> lastUpdate; // shown as it comes

    friend bool operator==(const AdminStats &, const AdminStats &) = default;
    // An absent lastUpdate hashes to a constant of its own, so it is kept apart from an empty
    // text, just as operator== does.
    friend size_t qHash(const AdminStats &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.users, v.activeSessions, v.pushSubs, v.scheduleRows, v.addonsApproved,
                                   v.newsPublished, v.lastUpdate);
    }
};

} // namespace pylo::hub
