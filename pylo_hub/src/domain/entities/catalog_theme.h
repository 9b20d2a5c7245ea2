#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "domain/entities/entity_hash.h"
#include "utils/json_read.h"

namespace pylo::hub {

// One theme of the shared catalog. `themeData` carries a custom theme manifest, as a JSON object
// or as JSON text; JSON null when the catalog has none.
struct CatalogTheme {
    qint64 id = 0;
    std::optional<QString> authorId;
    QString authorName;
    QString title;
    core::Json themeData;
    QString category;
    qint64 isDefault = 0;
    qint64 isHidden = 0;
    std::optional<QString> createdAt;
    qint64 likesCount = 0;
    qint64 downloadsCount = 0;

    bool hasThemeData() const { return !themeData.is_null(); }

    // `themeData` compares deeply, members in their order.
    friend bool operator==(const CatalogTheme &a, const CatalogTheme &b) {
        return a.id == b.id && a.authorId == b.authorId && a.authorName == b.authorName && a.title == b.title &&
               a.themeData == b.themeData && a.category == b.category && a.isDefault == b.isDefault &&
               a.isHidden == b.isHidden && a.createdAt == b.createdAt && a.likesCount == b.likesCount &&
               a.downloadsCount == b.downloadsCount;
    }
    friend size_t qHash(const CatalogTheme &v, size_t seed = 0) {
        size_t h = entity_hash::fields(seed, v.id, v.authorId, v.authorName, v.title);
        h = core::json::deepHash(v.themeData, h);
        return entity_hash::fields(h, v.category, v.isDefault, v.isHidden, v.createdAt, v.likesCount, v.downloadsCount);
    }
};

// One page of the catalog.
struct CatalogThemePage {
    qint64 total = 0;
    qint64 page = 1;
    qint64 limit = 20;
    QList<CatalogTheme> themes;

    friend bool operator==(const CatalogThemePage &, const CatalogThemePage &) = default;
};

} // namespace pylo::hub
