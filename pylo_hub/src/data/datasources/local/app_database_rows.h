/*
 * Declares plain value types that carry rows between the SQL layer and its callers. A query result
 * becomes a struct through fromRow, and toValues hands the columns back for a write; custom_themes
 * splits the two, reading CustomTheme and writing CustomThemesCompanion. The row types are
 * aggregates that fromRow fills by position, so adding a constructor breaks that code and
 * reordering fields can silently change its meaning. Equality is defaulted and takes in a new
 * field by itself, while the qHash functions list their fields by hand.
 */
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "domain/entities/entity_hash.h"
#include "sql/sql_value.h"
#include "sql/table.h"

namespace pylo::hub {

// The rows of the per-user database, one field per column in column order. Each compares and
// hashes over all its fields; toString() gives "ClassName(field: value, ...)".

struct CachedScheduleWeek {
    QString cacheKey;
    QString jsonPayload; // the API's answer as JSON text
    QDateTime cachedAt;  // whole seconds, local time
    qint64 ttlSeconds = 300;

    static CachedScheduleWeek fromRow(const core::sql::Row &row);
    core::sql::Values toValues() const;
    QString toString() const;
    friend bool operator==(const CachedScheduleWeek &, const CachedScheduleWeek &) = default;
};

struct AppSetting {
    QString key;
    QString value;

    static AppSetting fromRow(const core::sql::Row &row);
    core::sql::Values toValues() const;
    QString toString() const;
    friend bool operator==(const AppSetting &, const AppSetting &) = default;
};

// The optional fields are the nullable columns of news_cache; the other three must have a value.
struct NewsCacheData {
    QString id;
    QString title;
    QString previewText;
    std::optional<qint64> date; // publication time, Unix seconds
    std::optional<QString> imageUrl;
    std::optional<QString> url;
    std::optional<QString> authorName;

    static NewsCacheData fromRow(const core::sql::Row &row);
    core::sql::Values toValues() const;
    QString toString() const;
    friend bool operator==(const NewsCacheData &, const NewsCacheData &) = default;
};

struct NewsDetailCacheData {
    QString id;
    QString title;
    QString contentHtml;
    std::optional<qint64> date;
    std::optional<QString> imageUrl;
    std::optional<QString> author;
    std::optional<QString> galleryUrls;

    static NewsDetailCacheData fromRow(const core::sql::Row &row);
    core::sql::Values toValues() const;
    QString toString() const;
    friend bool operator==(const NewsDetailCacheData &, const NewsDetailCacheData &) = default;
};

struct UserProfileCacheData {
    qint64 id = 0;
    std::optional<QString> lastname;
    QString name;
    std::optional<QString> firstname;
    QString username;
    bool isAdmin = false;
    bool isDeveloper = false;
    std::optional<QString> moodleUsername;
    bool isBanned = false;
    std::optional<QString> avatar;

    static UserProfileCacheData fromRow(const core::sql::Row &row);
    core::sql::Values toValues() const;
    QString toString() const;
    friend bool operator==(const UserProfileCacheData &, const UserProfileCacheData &) = default;
};

struct CustomTheme {
    qint64 id = 0;
    QString jsonPayload; // a custom theme manifest as JSON text
    bool isActive = false;

    static CustomTheme fromRow(const core::sql::Row &row);
    QString toString() const;
    friend bool operator==(const CustomTheme &, const CustomTheme &) = default;
};

// The values to insert into or update in custom_themes: only those present are written.
struct CustomThemesCompanion {
    // Left out of an insert, it is assigned by SQLite. Given in an update, it would change the id
    // of the row that the separate id argument selects.
    std::optional<qint64> id;
    // Needed for an insert, since json_payload is neither nullable nor given a default; an update
    // may leave it out to keep the stored text.
    std::optional<QString> jsonPayload;
    // Has three states: true, false, or absent, which means false on insert through the column's
    // default and no change on update.
    std::optional<bool> isActive;

    core::sql::Values toValues() const;
    friend bool operator==(const CustomThemesCompanion &, const CustomThemesCompanion &) = default;
};

// The qHash functions sit in the namespace of the types so that Qt's hash containers find them by
// argument-dependent lookup. They may use only what equality compares, or equal rows could hash
// differently.
inline size_t qHash(const CachedScheduleWeek &v, size_t seed = 0) {
    return entity_hash::fields(seed, v.cacheKey, v.jsonPayload, v.cachedAt, v.ttlSeconds);
}
inline size_t qHash(const AppSetting &v, size_t seed = 0) { return entity_hash::fields(seed, v.key, v.value); }
inline size_t qHash(const NewsCacheData &v, size_t seed = 0) {
    return entity_hash::fields(seed, v.id, v.title, v.previewText, v.date, v.imageUrl, v.url, v.authorName);
}
inline size_t qHash(const NewsDetailCacheData &v, size_t seed = 0) {
    return entity_hash::fields(seed, v.id, v.title, v.contentHtml, v.date, v.imageUrl, v.author, v.galleryUrls);
}
// A field added to the struct belongs here too; leaving it out keeps the hash valid but makes rows
// that differ only in that field collide.
inline size_t qHash(const UserProfileCacheData &v, size_t seed = 0) {
    return entity_hash::fields(seed, v.id, v.lastname, v.name, v.firstname, v.username, v.isAdmin, v.isDeveloper,
                               v.moodleUsername, v.isBanned, v.avatar);
}
inline size_t qHash(const CustomTheme &v, size_t seed = 0) {
    return entity_hash::fields(seed, v.id, v.jsonPayload, v.isActive);
}

} // namespace pylo::hub
