/*
 * Reads the site_news collection, either a page or one record, by combining RecordsApi addresses
 * with the shared client.
 */
#include "data/datasources/remote/news_api_service.h"

#include "data/datasources/remote/records_api.h"

namespace pylo::hub {

using core::Json;

QCoro::Task<Json> NewsApiServiceImpl::getNewsList(qint64 limit, qint64 offset) {
    const QString path = RecordsApi::listPath(m_siteBase, QStringLiteral("site_news"));
    core::QueryParams query = RecordsApi::pageQuery(limit, offset);
    // The page query also fixes the order, newest first. An offset that is not a multiple of limit
    // is rounded down to a page start.
    co_return co_await m_client->get(path, std::move(query), true, false);
}

QCoro::Task<Json> NewsApiServiceImpl::getNewsRecord(QString recordId) {
    const QString path = RecordsApi::recordPath(m_siteBase, QStringLiteral("site_news"), recordId);
    co_return co_await m_client->get(path, {}, true, false);
}

} // namespace pylo::hub
