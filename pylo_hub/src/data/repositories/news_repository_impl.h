#pragma once

#include <memory>

#include "data/datasources/remote/news_api_service.h"
#include "domain/repositories/news_repository.h"

namespace pylo::hub {

class LocalStorageContract;

// The news feed served from the user's cache. The news screens fill it in; until then nothing is
// cached, so every watch ends at once without content and every sync answers the feed's failure.
class NewsRepositoryImpl final : public NewsRepository {
public:
    static inline const QString kLoadFailure = QStringLiteral("Ошибка загрузки новостей");

    NewsRepositoryImpl(std::shared_ptr<NewsApiService> api, std::shared_ptr<LocalStorageContract> storage)
        : m_api(std::move(api)), m_storage(std::move(storage)) {}

    QCoro::Task<core::Result<core::Unit>> syncNewsList(int pageSize, int offset) override;
    core::Stream<core::Result<QList<NewsItem>>> watchNewsList(int pageSize, int offset) override;
    QCoro::Task<core::Result<core::Unit>> syncNewsDetails(QString id) override;
    core::Stream<core::Result<NewsDetail>> watchNewsDetails(QString id) override;

private:
    std::shared_ptr<NewsApiService> m_api;
    std::shared_ptr<LocalStorageContract> m_storage;
};

} // namespace pylo::hub
