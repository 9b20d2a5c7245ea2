#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "domain/entities/catalog_theme.h"
#include "utils/json_read.h"

namespace pylo::hub {

// One theme of the themes service's shared catalog. `themeData` carries a custom theme
// manifest, as a JSON object or as JSON text; JSON null when the service sent none.
struct RemoteThemeModel {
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

    // Throws core::JsonTypeError when "id", "author_name", "title" or "category" is missing or
    // of another type, or when a counter is not a number.
    static RemoteThemeModel fromJson(const core::Json &object);
    // The eleven keys in their fixed order.
    core::Json toJson() const;
    QString toString() const;

    bool hasThemeData() const { return !themeData.is_null(); }

    // `themeData` compares deeply, members in their order.
    friend bool operator==(const RemoteThemeModel &a, const RemoteThemeModel &b);
};

size_t qHash(const RemoteThemeModel &v, size_t seed = 0);

// One page of the catalog.
struct RemoteThemeListResponse {
    qint64 total = 0;
    qint64 page = 1;
    qint64 limit = 20;
    QList<RemoteThemeModel> data;

    // Throws core::JsonTypeError when a number is mistyped, "data" is not a list, or one of its
    // themes does not read: a page with one broken theme fails as a whole.
    static RemoteThemeListResponse fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const RemoteThemeListResponse &, const RemoteThemeListResponse &) = default;
};

struct RemoteThemeModelMapper {
    static CatalogTheme toDomain(const RemoteThemeModel &model);
    static CatalogThemePage toDomain(const RemoteThemeListResponse &response);
};

} // namespace pylo::hub
