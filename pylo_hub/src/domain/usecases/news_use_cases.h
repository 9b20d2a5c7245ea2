/*
 * Splits news access into a feed and a single record, each with a stream to watch and a sync that
 * reports just success or failure. Both forward to the news repository.
 */
#pragma once

#include <memory>

#include "domain/repositories/news_repository.h"

namespace pylo::hub {

// The feed is always the newest twenty records.
class GetNewsListUseCase {
public:
    static constexpr int kPageSize = 20;
    static constexpr int kOffset = 0;

    explicit GetNewsListUseCase(std::shared_ptr<NewsRepository> repository) : m_repository(std::move(repository)) {}

    // Watch and sync must pass the same size and offset, or the sync would refresh a different
    // page from the one watched.
    core::Stream<core::Result<QList<NewsItem>>> watch() { return m_repository->watchNewsList(kPageSize, kOffset); }
    QCoro::Task<core::Result<core::Unit>> sync() { return m_repository->syncNewsList(kPageSize, kOffset); }

private:
    std::shared_ptr<NewsRepository> m_repository;
};

class GetNewsDetailUseCase {
public:
    explicit GetNewsDetailUseCase(std::shared_ptr<NewsRepository> repository) : m_repository(std::move(repository)) {}

    QCoro::Task<core::Result<core::Unit>> sync(QString id) { return m_repository->syncNewsDetails(std::move(id)); }
    core::Stream<core::Result<NewsDetail>> watch(QString id) { return m_repository->watchNewsDetails(std::move(id)); }

private:
    std::shared_ptr<NewsRepository> m_repository;
};

} // namespace pylo::hub
