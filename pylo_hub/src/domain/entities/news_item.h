#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// An entry of the news feed. Items read back from the cache carry no createdAt and no status.
struct NewsItem {
    QString id;
    QString title;
    QString authorName;
    QString previewText;
    QString slug;
    std::optional<qint64> publishedAt; // Unix seconds
    std::optional<qint64> createdAt;   // Unix seconds
    std::optional<QString> coverUrl;
    std::optional<QString> status;

    friend bool operator==(const NewsItem &, const NewsItem &) = default;
    friend size_t qHash(const NewsItem &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.title, v.authorName, v.previewText, v.slug, v.publishedAt, v.createdAt,
                                   v.coverUrl, v.status);
    }
};

} // namespace pylo::hub
