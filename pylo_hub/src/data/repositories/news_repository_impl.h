#pragma once

#include <memory>
#include <string>

#include "data/datasources/remote/news_api_service.h"
#include "data/models/server_addresses.h"
#include "domain/repositories/news_repository.h"

namespace pylo::hub {

class LocalStorageContract;

// The news feed and its articles, cache first: the watches read the signed-in user's news
// tables, the syncs fetch from the site host and write there. It keeps no state of its own, so
// every call addresses the database of whoever is signed in at that moment.
class NewsRepositoryImpl final : public NewsRepository {
public:
    static inline const QString kLoadFailure = QStringLiteral("Ошибка загрузки новостей");
    static inline const QString kNotCached = QStringLiteral("Новость не найдена в кэше");
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_NEWS_REPOSITORY");

    NewsRepositoryImpl(std::shared_ptr<NewsApiService> api, std::shared_ptr<LocalStorageContract> storage,
                       ServerAddresses addresses)
        : m_api(std::move(api)), m_storage(std::move(storage)), m_addresses(std::move(addresses)) {}

    QCoro::Task<core::Result<core::Unit>> syncNewsList(int pageSize, int offset) override;
    core::Stream<core::Result<QList<NewsItem>>> watchNewsList(int pageSize, int offset) override;
    QCoro::Task<core::Result<core::Unit>> syncNewsDetails(QString id) override;
    core::Stream<core::Result<NewsDetail>> watchNewsDetails(QString id) override;

    // The feed answer's records as entities, in answer order; runs in a background worker (text
    // in, entities out). Throws on a text that is no JSON object and on a record of the wrong
    // shape.
    static QList<NewsItem> parseNewsList(const std::string &text, const ServerAddresses &addresses);

private:
    std::shared_ptr<NewsApiService> m_api;
    std::shared_ptr<LocalStorageContract> m_storage;
    ServerAddresses m_addresses;
};

} // namespace pylo::hub
