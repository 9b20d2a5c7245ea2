#pragma once

#include <memory>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// The news feed and one article, from the site server's "site_news" records, through the API
// client without a token.
class NewsApiService {
public:
    virtual ~NewsApiService() = default;
    virtual QCoro::Task<core::Json> getNewsList(qint64 limit, qint64 offset) = 0;
    virtual QCoro::Task<core::Json> getNewsRecord(QString recordId) = 0;
};

class NewsApiServiceImpl final : public NewsApiService {
public:
    NewsApiServiceImpl(std::shared_ptr<core::PyloApiClient> client, QString siteBase)
        : m_client(std::move(client)), m_siteBase(std::move(siteBase)) {}

    QCoro::Task<core::Json> getNewsList(qint64 limit, qint64 offset) override;
    QCoro::Task<core::Json> getNewsRecord(QString recordId) override;

private:
    std::shared_ptr<core::PyloApiClient> m_client;
    QString m_siteBase;
};

} // namespace pylo::hub
