#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "domain/entities/news_detail.h"
#include "domain/entities/news_item.h"
#include "error/failure.h"
#include "utils/stream.h"

namespace pylo::hub {

// The news feed and its articles, served from the signed-in user's cache; the syncs fetch from
// the site host and write the cache, whose watches then deliver the new content.
class NewsRepository {
public:
    virtual ~NewsRepository() = default;

    virtual QCoro::Task<core::Result<core::Unit>> syncNewsList(int pageSize, int offset) = 0;
    virtual core::Stream<core::Result<QList<NewsItem>>> watchNewsList(int pageSize, int offset) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> syncNewsDetails(QString id) = 0;
    virtual core::Stream<core::Result<NewsDetail>> watchNewsDetails(QString id) = 0;
};

} // namespace pylo::hub
