/*
 * Turns news rows into upserts and live queries; each stream pairs a watched SELECT with a
 * converter that rebuilds typed rows from the result.
 */
#include "data/datasources/local/news_dao.h"

#include "data/datasources/local/dao_support.h"
#include "sql/watch_stream.h"

namespace pylo::hub {

using core::sql::Rows;
using core::sql::Statement;

QCoro::Task<void> NewsDao::insertNewsList(QList<NewsCacheData> rows) {
    if (rows.isEmpty())
        co_return;
    std::vector<Statement> batch;
    batch.reserve(static_cast<size_t>(rows.size()));
    for (const auto &row : std::as_const(rows))
        batch.push_back(AppDatabase::newsCache().upsert(row.toValues()));
    auto pending = m_db.sql().batch(std::move(batch));
    co_await std::move(pending);
}

// A page is a window on the current order, not a fixed set of rows. With a limit of 20 and an
// offset of 40 it shows rows 41 to 60, and a newer article stored later moves each of them down
// one place.
core::Stream<QList<NewsCacheData>> NewsDao::watchNewsList(qint64 limit, qint64 offset) {
    // SQLite sorts NULL below every number, so DESC puts undated rows last.
    Statement s(QStringLiteral("SELECT * FROM \"news_cache\" ORDER BY \"date\" DESC LIMIT ? OFFSET ?"), {limit, offset});
    return core::sql::mapStream<QList<NewsCacheData>>(m_db.sql().watch(std::move(s)), &dao::all<NewsCacheData>);
}

QCoro::Task<void> NewsDao::insertNewsDetail(NewsDetailCacheData row) {
    Statement s = AppDatabase::newsDetailCache().upsert(row.toValues());
    auto pending = m_db.sql().execute(std::move(s));
    co_await std::move(pending);
}

core::Stream<std::optional<NewsDetailCacheData>> NewsDao::watchNewsDetail(QString id) {
    // The id is bound to the placeholder, so quotes inside it cannot break the statement.
    Statement s(QStringLiteral("SELECT * FROM \"news_detail_cache\" WHERE \"id\" = ?"), {std::move(id)});
    return core::sql::mapStream<std::optional<NewsDetailCacheData>>(m_db.sql().watch(std::move(s)), [](const Rows &rows) {
        return dao::singleOrNone<NewsDetailCacheData>(rows, "news_detail_cache");
    });
}

} // namespace pylo::hub
