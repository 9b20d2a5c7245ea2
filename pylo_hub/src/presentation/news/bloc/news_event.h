#pragma once

#include <string_view>
#include <variant>

#include <QList>
#include <QString>

#include "domain/entities/news_detail.h"
#include "domain/entities/news_item.h"

namespace pylo::hub {

// Starts a background sync of the feed and (re)subscribes to the cached feed.
struct LoadNewsList {
    static constexpr std::string_view typeName = "LoadNewsList";
    int limit = 20;
    int offset = 0;
    friend bool operator==(const LoadNewsList &, const LoadNewsList &) = default;
    QString textForm() const { return QStringLiteral("LoadNewsList(limit: %1, offset: %2)").arg(limit).arg(offset); }
};

// Starts a background sync of one article and (re)subscribes to its cached copy.
struct LoadNewsDetail {
    static constexpr std::string_view typeName = "LoadNewsDetail";
    QString id;
    friend bool operator==(const LoadNewsDetail &, const LoadNewsDetail &) = default;
    QString textForm() const { return QStringLiteral("LoadNewsDetail(id: %1)").arg(id); }
};

// Fetches one article into the cache without showing it.
struct PrefetchNewsDetail {
    static constexpr std::string_view typeName = "PrefetchNewsDetail";
    QString id;
    friend bool operator==(const PrefetchNewsDetail &, const PrefetchNewsDetail &) = default;
    QString textForm() const { return QStringLiteral("PrefetchNewsDetail(id: %1)").arg(id); }
};

// The cache delivered the feed.
struct NewsListUpdated {
    static constexpr std::string_view typeName = "NewsListUpdated";
    QList<NewsItem> news;
    friend bool operator==(const NewsListUpdated &, const NewsListUpdated &) = default;
    QString textForm() const { return QStringLiteral("NewsListUpdated(news: %1 items)").arg(news.size()); }
};

// The cache delivered the article.
struct NewsDetailUpdated {
    static constexpr std::string_view typeName = "NewsDetailUpdated";
    NewsDetail detail;
    friend bool operator==(const NewsDetailUpdated &, const NewsDetailUpdated &) = default;
    QString textForm() const { return QStringLiteral("NewsDetailUpdated(id: %1)").arg(detail.id); }
};

// A sync failed or the cache stream broke.
struct NewsSyncFailed {
    static constexpr std::string_view typeName = "NewsSyncFailed";
    QString message;
    friend bool operator==(const NewsSyncFailed &, const NewsSyncFailed &) = default;
    QString textForm() const { return QStringLiteral("NewsSyncFailed(message: %1)").arg(message); }
};

using NewsEvent =
    std::variant<LoadNewsList, LoadNewsDetail, PrefetchNewsDetail, NewsListUpdated, NewsDetailUpdated, NewsSyncFailed>;

} // namespace pylo::hub
