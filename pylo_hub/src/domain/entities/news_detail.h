/*
 * Plain value type for one article, compared and hashed over the same eight fields, so equal
 * articles hash alike in Qt containers.
 */
#pragma once

#include <optional>

#include <QString>

#include "domain/entities/entity_hash.h"

namespace pylo::hub {

// A full news article; content is HTML.
struct NewsDetail {
    QString id;
    QString title;
    QString authorName;
    QString content;
    std::optional<qint64> createdAt;   // Unix seconds
    std::optional<qint64> publishedAt; // Unix seconds
    std::optional<QString> coverUrl;
    std::optional<QString> status;

    friend bool operator==(const NewsDetail &, const NewsDetail &) = default;
    // A field added to the struct joins the defaulted comparison by itself, but has to be listed
    // here by hand.
    friend size_t qHash(const NewsDetail &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.title, v.authorName, v.content, v.createdAt, v.publishedAt, v.coverUrl,
                                   v.status);
    }
};

} // namespace pylo::hub
