#pragma once

#include <string_view>
#include <variant>

#include <QList>
#include <QString>

#include "domain/entities/news_detail.h"
#include "domain/entities/news_item.h"

namespace pylo::hub {

// Nothing shown yet; the views show it as loading.
struct NewsInitial {
    static constexpr std::string_view typeName = "NewsInitial";
    friend bool operator==(const NewsInitial &, const NewsInitial &) = default;
};

// The feed, newest first, one item per non-empty slug. `syncError` is the message of the last
// failed sync while the list is empty: an empty cache after a failed sync is not "no news", and
// the feed offers a retry instead (empty when the last sync did not fail).
struct NewsListLoaded {
    static constexpr std::string_view typeName = "NewsListLoaded";
    QList<NewsItem> news;
    QString syncError;
    friend bool operator==(const NewsListLoaded &, const NewsListLoaded &) = default;
    QString textForm() const { return QStringLiteral("NewsListLoaded(news: %1 items)").arg(news.size()); }
};

struct NewsDetailLoaded {
    static constexpr std::string_view typeName = "NewsDetailLoaded";
    NewsDetail detail;
    friend bool operator==(const NewsDetailLoaded &, const NewsDetailLoaded &) = default;
    QString textForm() const { return QStringLiteral("NewsDetailLoaded(id: %1)").arg(detail.id); }
};

// A failure while nothing was shown.
struct NewsError {
    static constexpr std::string_view typeName = "NewsError";
    QString message;
    friend bool operator==(const NewsError &, const NewsError &) = default;
    QString textForm() const { return QStringLiteral("NewsError(message: %1)").arg(message); }
};

using NewsState = std::variant<NewsInitial, NewsListLoaded, NewsDetailLoaded, NewsError>;

} // namespace pylo::hub
