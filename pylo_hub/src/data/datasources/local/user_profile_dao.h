#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "data/datasources/local/app_database.h"
#include "data/datasources/local/app_database_rows.h"
#include "utils/stream.h"

namespace pylo::hub {

// The cached profile of the signed-in user (user_profile_cache, one row).
class UserProfileDao {
public:
    explicit UserProfileDao(AppDatabase &db) : m_db(db) {}

    // Upserted on the id: an empty optional field keeps the stored value (a cached avatar stays).
    QCoro::Task<void> insertUserProfile(UserProfileCacheData row);
    // The one row, or none; more than one row fails with a state error.
    QCoro::Task<std::optional<UserProfileCacheData>> getUserProfile();
    // The same, again after every write to the table; more than one row is an error event.
    core::Stream<std::optional<UserProfileCacheData>> watchUserProfile();

private:
    AppDatabase &m_db;
};

} // namespace pylo::hub
