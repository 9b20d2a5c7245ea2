/*
 * Maps the rows of the per-user database to and from their structs. Each fromRow reads columns by
 * name and fills the struct by position, toValues names the columns for a write, and toString
 * builds a readable text through the Fields helper. The reads follow the table definitions in
 * AppDatabase: nullable columns use the optional getters, the rest the plain ones. For
 * custom_themes the values to write come from CustomThemesCompanion and not from CustomTheme.
 */
#include "data/datasources/local/app_database_rows.h"

#include <QStringList>

#include "data/datasources/local/row_text.h"

namespace pylo::hub {

using core::sql::Row;
using core::sql::Values;

namespace {
using rows::show;

// Collects one "name: value" part per add() call, in call order, and joins them in text(). Parts
// for key and value give AppSetting(key: ..., value: ...); with no parts the result is the class
// name and an empty pair of parentheses.
class Fields {
public:
    explicit Fields(const char *className) : m_class(QLatin1String(className)) {}
    template <typename T> Fields &add(const char *name, const T &value) {
        m_parts << QLatin1String(name) + QStringLiteral(": ") + show(value);
        return *this;
    }
    QString text() const { return m_class + QLatin1Char('(') + m_parts.join(QStringLiteral(", ")) + QLatin1Char(')'); }

private:
    QString m_class;
    QStringList m_parts;
};
} // namespace

// The order inside the braces must be the declaration order of the fields. Exchanging cache_key
// and json_payload would still compile, as both are text.
CachedScheduleWeek CachedScheduleWeek::fromRow(const Row &r) {
    return {r.text("cache_key"), r.text("json_payload"), r.dateTime("cached_at"), r.integer("ttl_seconds")};
}
// ttl_seconds is always among the values, so a save uses the struct's number and not the column's
// default.
Values CachedScheduleWeek::toValues() const {
    return Values()
        .set(QStringLiteral("cache_key"), cacheKey)
        .set(QStringLiteral("json_payload"), jsonPayload)
        .set(QStringLiteral("cached_at"), cachedAt)
        .set(QStringLiteral("ttl_seconds"), ttlSeconds);
}
// The temporary Fields lives until the end of the whole expression, so chaining on references to
// it is valid, and text() returns a string of its own.
QString CachedScheduleWeek::toString() const {
    return Fields("CachedScheduleWeek")
        .add("cacheKey", cacheKey)
        .add("jsonPayload", jsonPayload)
        .add("cachedAt", cachedAt)
        .add("ttlSeconds", ttlSeconds)
        .text();
}

AppSetting AppSetting::fromRow(const Row &r) { return {r.text("key"), r.text("value")}; }
Values AppSetting::toValues() const { return Values().set(QStringLiteral("key"), key).set(QStringLiteral("value"), value); }
QString AppSetting::toString() const { return Fields("AppSetting").add("key", key).add("value", value).text(); }

NewsCacheData NewsCacheData::fromRow(const Row &r) {
    return {r.text("id"),
            r.text("title"),
            r.text("preview_text"),
            r.optionalInteger("date"),
            r.optionalText("image_url"),
            r.optionalText("url"),
            r.optionalText("author_name")};
}
// The optional fields are passed as they are, so their columns are named even when there is no
// value, unlike in CustomThemesCompanion::toValues.
Values NewsCacheData::toValues() const {
    return Values()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("title"), title)
        .set(QStringLiteral("preview_text"), previewText)
        .set(QStringLiteral("date"), date)
        .set(QStringLiteral("image_url"), imageUrl)
        .set(QStringLiteral("url"), url)
        .set(QStringLiteral("author_name"), authorName);
}
QString NewsCacheData::toString() const {
    return Fields("NewsCacheData")
        .add("id", id)
        .add("title", title)
        .add("previewText", previewText)
        .add("date", date)
        .add("imageUrl", imageUrl)
        .add("url", url)
        .add("authorName", authorName)
        .text();
}

// The author's column is author here but author_name in news_cache, so the column lists of the two
// types are not interchangeable.
NewsDetailCacheData NewsDetailCacheData::fromRow(const Row &r) {
    return {r.text("id"),
            r.text("title"),
            r.text("content_html"),
            r.optionalInteger("date"),
            r.optionalText("image_url"),
            r.optionalText("author"),
            r.optionalText("gallery_urls")};
}
Values NewsDetailCacheData::toValues() const {
    return Values()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("title"), title)
        .set(QStringLiteral("content_html"), contentHtml)
        .set(QStringLiteral("date"), date)
        .set(QStringLiteral("image_url"), imageUrl)
        .set(QStringLiteral("author"), author)
        .set(QStringLiteral("gallery_urls"), galleryUrls);
}
QString NewsDetailCacheData::toString() const {
    return Fields("NewsDetailCacheData")
        .add("id", id)
        .add("title", title)
        .add("contentHtml", contentHtml)
        .add("date", date)
        .add("imageUrl", imageUrl)
        .add("author", author)
        .add("galleryUrls", galleryUrls)
        .text();
}

// is_admin and is_developer stand side by side and are both boolean, so exchanging them would
// compile and swap the user's roles.
UserProfileCacheData UserProfileCacheData::fromRow(const Row &r) {
    return {r.integer("id"),
            r.optionalText("lastname"),
            r.text("name"),
            r.optionalText("firstname"),
            r.text("username"),
            r.boolean("is_admin"),
            r.boolean("is_developer"),
            r.optionalText("moodle_username"),
            r.boolean("is_banned"),
            r.optionalText("avatar")};
}
Values UserProfileCacheData::toValues() const {
    return Values()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("lastname"), lastname)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("firstname"), firstname)
        .set(QStringLiteral("username"), username)
        .set(QStringLiteral("is_admin"), isAdmin)
        .set(QStringLiteral("is_developer"), isDeveloper)
        .set(QStringLiteral("moodle_username"), moodleUsername)
        .set(QStringLiteral("is_banned"), isBanned)
        .set(QStringLiteral("avatar"), avatar);
}
QString UserProfileCacheData::toString() const {
    return Fields("UserProfileCacheData")
        .add("id", id)
        .add("lastname", lastname)
        .add("name", name)
        .add("firstname", firstname)
        .add("username", username)
        .add("isAdmin", isAdmin)
        .add("isDeveloper", isDeveloper)
        .add("moodleUsername", moodleUsername)
        .add("isBanned", isBanned)
        .add("avatar", avatar)
        .text();
}

CustomTheme CustomTheme::fromRow(const Row &r) { return {r.integer("id"), r.text("json_payload"), r.boolean("is_active")}; }
QString CustomTheme::toString() const {
    return Fields("CustomTheme").add("id", id).add("jsonPayload", jsonPayload).add("isActive", isActive).text();
}

Values CustomThemesCompanion::toValues() const {
    Values v;
    // Without an id the column is left out, and SQLite chooses the id of an inserted row.
    if (id)
        v.set(QStringLiteral("id"), *id);
    if (jsonPayload)
        v.set(QStringLiteral("json_payload"), *jsonPayload);
    // The test asks whether a value is present, not what it is: an isActive holding false passes
    // it and is written as false.
    if (isActive)
        v.set(QStringLiteral("is_active"), *isActive);
    return v;
}

} // namespace pylo::hub
