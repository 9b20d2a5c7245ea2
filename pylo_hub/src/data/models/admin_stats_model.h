/*
 * Holds the admin statistics as a plain value with equality and a hash, and maps them to the
 * domain entity member by member.
 */
#pragma once

#include <optional>

#include <QString>

#include "domain/entities/admin_stats.h"
#include "domain/entities/entity_hash.h"
#include "utils/json_read.h"

namespace pylo::hub {

// The statistics answer of the admin API. Missing counters are 0.
struct AdminStatsModel {
    qint64 users = 0;
    qint64 activeSessions = 0;
    qint64 pushSubs = 0;
    qint64 scheduleRows = 0;
    qint64 addonsApproved = 0;
    qint64 newsPublished = 0;
    std::optional<QString> lastUpdate;

    static AdminStatsModel fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const AdminStatsModel &, const AdminStatsModel &) = default;
    // Covers the same seven members the defaulted equality compares. Equality picks up a new
    // member by itself, but this list must be extended by hand.
    friend size_t qHash(const AdminStatsModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.users, v.activeSessions, v.pushSubs, v.scheduleRows, v.addonsApproved,
                                   v.newsPublished, v.lastUpdate);
    }
};

struct AdminStatsModelMapper {
    static AdminStats toDomain(const AdminStatsModel &m) {
        // Filled by position: six counters of one type stand in a row, so a swapped pair would
        // compile unnoticed.
        return AdminStats{m.users,          m.activeSessions, m.pushSubs,  m.scheduleRows,
                          m.addonsApproved, m.newsPublished,  m.lastUpdate};
    }
};

} // namespace pylo::hub
