#include "data/repositories/news_repository_impl.h"

#include "data/datasources/local/local_storage_contract.h"
#include "data/models/news_models.h"
#include "data/repositories/background.h"
#include "data/repositories/repository_support.h"
#include "error/app_exception.h"
#include "error/failure_mapper.h"
#include "network/http_client.h"
#include "sql/watch_stream.h"
#include "utils/input_limits.h"

namespace pylo::hub {

using core::Json;
using core::Left;
using core::Result;
using core::Right;
using core::Unit;

namespace {

// The record of an article answer: its "news" object, or the answer itself when it has none.
const Json &articleOf(const Json &answer) {
    if (const Json *record = core::json::objectOrNull(answer, "news"))
        return *record;
    return answer;
}

// A record of the wrong shape is a fault of the server, not of this program; the caller is told
// through the failure it already handles, so that a feed whose refresh was unreadable is known
// to have failed (and nothing of it is written, because everything is read before the write).
Result<Unit> failed(const std::exception_ptr &error) {
    return Left(core::mapExceptionToFailure(error, NewsRepositoryImpl::kLoadFailure, NewsRepositoryImpl::kLogger));
}

} // namespace

QList<NewsItem> NewsRepositoryImpl::parseNewsList(const std::string &text, const ServerAddresses &addresses) {
    const Json root = repo::decodeObject(text);
    const Json *records = core::json::arrayOrNull(root, "items");
    if (!records)
        records = core::json::arrayOrNull(root, "news");
    QList<NewsItem> out;
    if (!records)
        return out;
    out.reserve(static_cast<qsizetype>(records->size()));
    for (const Json &record : *records)
        out.append(NewsModelMapper::toDomain(NewsModel::fromJson(record, addresses)));
    return out;
}

QCoro::Task<Result<Unit>> NewsRepositoryImpl::syncNewsList(int pageSize, int offset) {
    // Copies: the coroutine must not reach back into the repository after it suspends.
    auto api = m_api;
    auto storage = m_storage;
    const ServerAddresses addresses = m_addresses;
    std::exception_ptr failure;
    try {
        const Json answer = co_await api->getNewsList(pageSize, offset);
        // Each record may carry its whole article, which the reader strips for the preview: that
        // work stays off the UI thread.
        auto parsing = inBackground(
            [text = repo::encodeCompact(answer).toStdString(), addresses] { return parseNewsList(text, addresses); });
        QList<NewsItem> items = co_await std::move(parsing);
        if (!items.isEmpty())
            co_await storage->insertNewsList(std::move(items));
        co_return Right(core::unit);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failed(failure);
}

core::Stream<Result<QList<NewsItem>>> NewsRepositoryImpl::watchNewsList(int pageSize, int offset) {
    return core::sql::mapStream<Result<QList<NewsItem>>>(
        m_storage->watchNewsList(pageSize, offset),
        [](const QList<NewsItem> &items) -> Result<QList<NewsItem>> { return Right(items); });
}

QCoro::Task<Result<Unit>> NewsRepositoryImpl::syncNewsDetails(QString id) {
    auto api = m_api;
    auto storage = m_storage;
    const ServerAddresses addresses = m_addresses;
    std::exception_ptr failure;
    try {
        const Json answer = co_await api->getNewsRecord(id);
        const Json &record = articleOf(answer);
        // An article longer than the views lay out is refused like any answer past its limit,
        // before it is read, cached or cleaned.
        if (const Json &content = core::json::member(record, "content");
            content.is_string() && qint64(content.get_ref<const std::string &>().size()) > core::limits::kArticleHtmlBytes)
            throw core::ServerException(core::kAnswerTooLarge);
        NewsDetail detail = NewsDetailModelMapper::toDomain(NewsDetailModel::fromJson(record, addresses));
        co_await storage->insertNewsDetail(std::move(detail));
        co_return Right(core::unit);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failed(failure);
}

core::Stream<Result<NewsDetail>> NewsRepositoryImpl::watchNewsDetails(QString id) {
    return core::sql::mapStream<Result<NewsDetail>>(m_storage->watchNewsDetail(std::move(id)),
                                                    [](const std::optional<NewsDetail> &detail) -> Result<NewsDetail> {
                                                        if (!detail)
                                                            return Left(core::CacheFailure(kNotCached));
                                                        return Right(*detail);
                                                    });
}

} // namespace pylo::hub
