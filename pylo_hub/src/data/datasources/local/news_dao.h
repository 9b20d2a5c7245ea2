#pragma once

#include <optional>

#include <QList>

#include <qcoro/qcorotask.h>

#include "data/datasources/local/app_database.h"
#include "data/datasources/local/app_database_rows.h"
#include "utils/stream.h"

namespace pylo::hub {

// The cached news feed (news_cache) and articles (news_detail_cache). Rows are upserted on their
// id, so a field left empty keeps what is stored; nothing ever deletes a news row.
class NewsDao {
public:
    explicit NewsDao(AppDatabase &db) : m_db(db) {}

    // All rows in one transaction, all or nothing, waking the feed's watchers once; an empty
    // list writes nothing and wakes nobody.
    QCoro::Task<void> insertNewsList(QList<NewsCacheData> rows);
    // Newest first by date (undated rows last), at most `limit` rows after skipping `offset`.
    core::Stream<QList<NewsCacheData>> watchNewsList(qint64 limit, qint64 offset);
    QCoro::Task<void> insertNewsDetail(NewsDetailCacheData row);
    core::Stream<std::optional<NewsDetailCacheData>> watchNewsDetail(QString id);

private:
    AppDatabase &m_db;
};

} // namespace pylo::hub
