#pragma once

#include <optional>

#include <QString>

#include "data/models/server_addresses.h"
#include "domain/entities/entity_hash.h"
#include "domain/entities/news_detail.h"
#include "domain/entities/news_item.h"
#include "utils/json_read.h"

namespace pylo::hub {

// One record of the site's news collection as a feed entry (also an element of the admin news
// list). Read leniently: alternative keys, defaults, a cover completed to a thumbnail address.
// Only a value of the wrong JSON type under a key it reads makes fromJson throw
// core::JsonTypeError. No toJson: the feed is cached as entities.
struct NewsModel {
    QString id;
    QString title;
    QString authorName;
    QString previewText;
    QString slug;
    std::optional<qint64> publishedAt; // Unix seconds
    std::optional<qint64> createdAt;   // the same record time
    std::optional<QString> coverUrl;
    QString status;

    static NewsModel fromJson(const core::Json &record, const ServerAddresses &addresses);
    QString toString() const;

    friend bool operator==(const NewsModel &, const NewsModel &) = default;
    friend size_t qHash(const NewsModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.title, v.authorName, v.previewText, v.slug, v.publishedAt, v.createdAt,
                                   v.coverUrl, v.status);
    }
};

// One record of the site's news collection as a full article; the cover is the full-size file.
struct NewsDetailModel {
    QString id;
    QString title;
    QString authorName;
    QString content; // HTML
    QString slug;
    std::optional<qint64> createdAt; // Unix seconds
    std::optional<qint64> publishedAt;
    std::optional<QString> coverUrl;
    QString status;

    static NewsDetailModel fromJson(const core::Json &record, const ServerAddresses &addresses);
    QString toString() const;

    friend bool operator==(const NewsDetailModel &, const NewsDetailModel &) = default;
    friend size_t qHash(const NewsDetailModel &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.title, v.authorName, v.content, v.slug, v.createdAt, v.publishedAt,
                                   v.coverUrl, v.status);
    }
};

struct NewsModelMapper {
    static NewsItem toDomain(const NewsModel &model);
};

struct NewsDetailModelMapper {
    // The slug is not part of the article entity.
    static NewsDetail toDomain(const NewsDetailModel &model);
};

// The plain-text preview made from HTML: script, style and the like go with their content, every
// other tag becomes one blank, runs of white space collapse to one blank, the ends are trimmed.
// Entities stay as written.
QString newsPreviewFromHtml(const QString &content);

} // namespace pylo::hub
