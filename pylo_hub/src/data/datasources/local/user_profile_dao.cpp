/*
 * Stores and reads the cached profile, both once and as a stream. The two reads share one query
 * and one row check, so they agree on what counts as no profile and what counts as an error.
 */
#include "data/datasources/local/user_profile_dao.h"

#include "data/datasources/local/dao_support.h"
#include "sql/watch_stream.h"

namespace pylo::hub {

using core::sql::Rows;
using core::sql::Statement;

namespace {
// There is no LIMIT, so that a surplus row reaches single() and is reported instead of being
// hidden.
const QString kSelectAll = QStringLiteral("SELECT * FROM \"user_profile_cache\"");

// A plain function, so its address can also serve as the stream's mapper.
std::optional<UserProfileCacheData> single(const Rows &rows) {
    return dao::singleOrNone<UserProfileCacheData>(rows, "user_profile_cache");
}
} // namespace

QCoro::Task<void> UserProfileDao::insertUserProfile(UserProfileCacheData row) {
    Statement s = AppDatabase::userProfileCache().upsert(row.toValues());
    auto pending = m_db.sql().execute(std::move(s));
    co_await std::move(pending);
}

QCoro::Task<std::optional<UserProfileCacheData>> UserProfileDao::getUserProfile() {
    auto pending = m_db.sql().query(Statement(kSelectAll));
    co_return single(co_await std::move(pending));
}

core::Stream<std::optional<UserProfileCacheData>> UserProfileDao::watchUserProfile() {
    return core::sql::mapStream<std::optional<UserProfileCacheData>>(m_db.sql().watch(Statement(kSelectAll)), &single);
}

} // namespace pylo::hub
