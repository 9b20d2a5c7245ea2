#include "data/repositories/news_repository_impl.h"

namespace pylo::hub {

QCoro::Task<core::Result<core::Unit>> NewsRepositoryImpl::syncNewsList(int, int) {
    co_return core::Left(core::ServerFailure(kLoadFailure));
}

core::Stream<core::Result<QList<NewsItem>>> NewsRepositoryImpl::watchNewsList(int, int) { return {}; }

QCoro::Task<core::Result<core::Unit>> NewsRepositoryImpl::syncNewsDetails(QString) {
    co_return core::Left(core::ServerFailure(kLoadFailure));
}

core::Stream<core::Result<NewsDetail>> NewsRepositoryImpl::watchNewsDetails(QString) { return {}; }

} // namespace pylo::hub
