/*
 * Routes storage calls to four data access objects and converts between entities and table rows on
 * the way. initDatabase creates the database and its access objects together, closeDatabase drops
 * them together, and each data operation tests its own access object to learn whether a database
 * is open. The current user takes another path: a subscription to the profile row feeds a
 * controller owned by this object, so its listeners stay attached when the database changes.
 */
#include "data/datasources/local/local_storage_impl.h"

#include "data/datasources/local/app_database.h"
#include "data/datasources/local/news_dao.h"
#include "data/datasources/local/schedule_cache_dao.h"
#include "data/datasources/local/settings_dao.h"
#include "data/datasources/local/user_profile_dao.h"
#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "sql/watch_stream.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

// An empty text in an entity counts as "no value", so the row keeps what is stored there.
std::optional<QString> nonEmpty(const QString &v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); }
// A missing value and a present but empty text both end as nullopt here.
std::optional<QString> nonEmpty(const std::optional<QString> &v) { return v ? nonEmpty(*v) : std::nullopt; }

// The values fill the row by position, so their order must follow the field order of
// NewsCacheData.
NewsCacheData toRow(const NewsItem &item) {
    return {item.id,
            item.title,
            item.previewText,
            item.publishedAt,
            nonEmpty(item.coverUrl),
            nonEmpty(item.slug),
            nonEmpty(item.authorName)};
}

NewsItem toItem(const NewsCacheData &row) {
    NewsItem item;
    item.id = row.id;
    item.title = row.title;
    // The default stands in for a missing author and for an empty one alike.
    item.authorName = nonEmpty(row.authorName).value_or(LocalStorageImpl::kDefaultAuthor);
    item.previewText = row.previewText;
    // The row keeps the slug under `url`; a row without one gives an empty slug.
    item.slug = row.url.value_or(QString());
    item.publishedAt = row.date;
    item.coverUrl = row.imageUrl;
    return item;
}

NewsDetailCacheData toRow(const NewsDetail &detail) {
    // Nothing in a NewsDetail feeds the last field, and toDetail does not read it back, so it is
    // passed as no value.
    return {detail.id,
            detail.title,
            detail.content,
            detail.publishedAt,
            nonEmpty(detail.coverUrl),
            nonEmpty(detail.authorName),
            std::nullopt};
}

NewsDetail toDetail(const NewsDetailCacheData &row) {
    NewsDetail detail;
    detail.id = row.id;
    detail.title = row.title;
    detail.authorName = nonEmpty(row.author).value_or(LocalStorageImpl::kDefaultAuthor);
    detail.content = row.contentHtml;
    detail.publishedAt = row.date;
    detail.coverUrl = row.imageUrl;
    return detail;
}

UserProfileCacheData toRow(const User &u) {
    return {u.id,          nonEmpty(u.lastname),       u.name,     nonEmpty(u.firstname), u.username, u.isAdmin,
            u.isDeveloper, nonEmpty(u.moodleUsername), u.isBanned, nonEmpty(u.avatar)};
}

User toUser(const UserProfileCacheData &r) {
    return {r.id,      r.lastname,    r.name,           r.firstname, r.username,
            r.isAdmin, r.isDeveloper, r.moodleUsername, r.isBanned,  r.avatar};
}

// Takes the pointer by value, so the coroutine itself keeps the database alive until close() is
// done, while the caller's m_db already points to the next one.
QCoro::Task<void> closeInBackground(std::shared_ptr<AppDatabase> db) { co_await db->close(); }

} // namespace

// The user controller gets a first value here, so a listener that comes before any database is
// opened learns that there is no user. The other four are closed at once and serve only as ended
// streams.
LocalStorageImpl::LocalStorageImpl(std::optional<QString> directory) : m_directory(std::move(directory)) {
    m_currentUser.add(std::nullopt);
    m_noSettings.close();
    m_noSchedule.close();
    m_noNewsList.close();
    m_noNewsDetail.close();
}

// The profile listener captures `this`, so it is cancelled before the members it writes to are
// destroyed.
LocalStorageImpl::~LocalStorageImpl() { m_profileSubscription.cancel(); }

void LocalStorageImpl::initDatabase(const QString &userId) {
    // Without this check a repeated call for the same user would close a working database and end
    // the watches on it.
    if (m_db && m_db->userId() == userId)
        return;
    if (m_db)
        // The database's own channel: a close that fails belongs to the file it was closing.
        core::detach(closeInBackground(std::move(m_db)), appDatabaseLog());
    m_db = std::make_shared<AppDatabase>(userId, m_directory);
    // The access objects are rebuilt along with the database, because they are bound to the one
    // they were constructed with.
    m_schedule = std::make_unique<ScheduleCacheDao>(*m_db);
    m_settings = std::make_unique<SettingsDao>(*m_db);
    m_news = std::make_unique<NewsDao>(*m_db);
    m_profile = std::make_unique<UserProfileDao>(*m_db);
    // The previous user's watch stops before the new one starts, so a late row of theirs cannot
    // replace the new user.
    m_profileSubscription.cancel();
    // The first statement of the new database: it opens, creates or upgrades the file now. Until
    // it delivers, the holder keeps the previous user; its errors leave the holder as it is.
    m_profileSubscription = m_profile->watchUserProfile().listen(
        [this](const std::optional<UserProfileCacheData> &row) {
            // A missing row is passed on as "no user". Switching from a user with a stored profile
            // to one without therefore shows listeners the old user first, then none.
            m_currentUser.add(row ? std::optional<User>(toUser(*row)) : std::nullopt);
        },
        [](const std::exception_ptr &) {});
}

QCoro::Task<void> LocalStorageImpl::closeDatabase() {
    // Cancelled before the empty value goes out, so a row still on its way cannot bring the user
    // back. A QCoro task runs at once up to its first suspension, so everything above the co_await
    // is done when the call returns.
    m_profileSubscription.cancel();
    m_currentUser.add(std::nullopt);
    // The local pointer keeps the database alive during the wait. As m_db is already empty by
    // then, an initDatabase called meanwhile sets up its own database, and this coroutine does not
    // touch it.
    std::shared_ptr<AppDatabase> db = std::move(m_db);
    m_db.reset();
    m_schedule.reset();
    m_settings.reset();
    m_news.reset();
    m_profile.reset();
    // With nothing open there is nothing to wait for, though listeners have still been sent the
    // empty user.
    if (db)
        co_await db->close();
}

// The caller receives a share in the ownership, so the object stays valid after closeDatabase,
// although the database behind it is closed by then.
std::shared_ptr<AppDatabase> LocalStorageImpl::db() const {
    if (!m_db)
        throw core::StateError(kNotInitialized.toStdString());
    return m_db;
}

// Each operation below picks its data access object before its first suspension and touches
// nothing of this object afterwards.

QCoro::Task<std::optional<QString>> LocalStorageImpl::getSetting(QString key) {
    if (!m_settings)
        co_return std::nullopt;
    auto pending = m_settings->getSetting(std::move(key));
    co_return co_await std::move(pending);
}

QCoro::Task<void> LocalStorageImpl::setSetting(QString key, QString value) {
    if (!m_settings)
        co_return;
    auto pending = m_settings->setSetting(std::move(key), std::move(value));
    co_await std::move(pending);
}

QCoro::Task<void> LocalStorageImpl::deleteSetting(QString key) {
    if (!m_settings)
        co_return;
    auto pending = m_settings->deleteSetting(std::move(key));
    co_await std::move(pending);
}

core::Stream<QMap<QString, QString>> LocalStorageImpl::watchSettings(QStringList keys) {
    if (!m_settings)
        return m_noSettings.stream();
    return core::sql::mapStream<QMap<QString, QString>>(m_settings->watchMultiple(std::move(keys)),
                                                        [](const QList<AppSetting> &rows) {
                                                            // Each event builds a new map, so a key whose row
                                                            // was deleted disappears instead of keeping its old
                                                            // value. If "a" and "b" are watched and only "a" has
                                                            // a row, the map has one entry.
                                                            QMap<QString, QString> out;
                                                            for (const auto &r : rows)
                                                                out.insert(r.key, r.value);
                                                            return out;
                                                        });
}

QCoro::Task<std::optional<QString>> LocalStorageImpl::getCachedSchedule(QString cacheKey) {
    if (!m_schedule)
        co_return std::nullopt;
    auto pending = m_schedule->getCachedSchedule(std::move(cacheKey));
    co_return co_await std::move(pending);
}

QCoro::Task<void> LocalStorageImpl::cacheSchedule(QString cacheKey, QString json, qint64 ttlSeconds) {
    if (!m_schedule)
        co_return;
    auto pending = m_schedule->cacheSchedule(std::move(cacheKey), std::move(json), ttlSeconds);
    co_await std::move(pending);
}

core::Stream<std::optional<QString>> LocalStorageImpl::watchSchedule(QString cacheKey) {
    if (!m_schedule)
        return m_noSchedule.stream();
    // No mapping is needed, as the access object already delivers the bare payload.
    return m_schedule->watchSchedule(std::move(cacheKey));
}

QCoro::Task<void> LocalStorageImpl::invalidateScheduleCache() {
    if (!m_schedule)
        co_return;
    auto pending = m_schedule->clearCache();
    co_await std::move(pending);
}

QCoro::Task<void> LocalStorageImpl::insertNewsList(QList<NewsItem> items) {
    if (!m_news)
        co_return;
    // An empty list still goes through to the access object, which returns without writing.
    QList<NewsCacheData> rows;
    rows.reserve(items.size());
    for (const auto &item : std::as_const(items))
        rows.append(toRow(item));
    auto pending = m_news->insertNewsList(std::move(rows));
    co_await std::move(pending);
}

core::Stream<QList<NewsItem>> LocalStorageImpl::watchNewsList(qint64 limit, qint64 offset) {
    if (!m_news)
        return m_noNewsList.stream();
    // The converter captures nothing, so the mapped stream does not rely on this object staying
    // alive.
    return core::sql::mapStream<QList<NewsItem>>(m_news->watchNewsList(limit, offset), [](const QList<NewsCacheData> &rows) {
        QList<NewsItem> out;
        out.reserve(rows.size());
        for (const auto &r : rows)
            out.append(toItem(r));
        return out;
    });
}

QCoro::Task<void> LocalStorageImpl::insertNewsDetail(NewsDetail detail) {
    if (!m_news)
        co_return;
    auto pending = m_news->insertNewsDetail(toRow(detail));
    co_await std::move(pending);
}

core::Stream<std::optional<NewsDetail>> LocalStorageImpl::watchNewsDetail(QString id) {
    if (!m_news)
        return m_noNewsDetail.stream();
    return core::sql::mapStream<std::optional<NewsDetail>>(
        m_news->watchNewsDetail(std::move(id)), [](const std::optional<NewsDetailCacheData> &row) {
            // An id without a row gives nullopt, so a watch may start before the article has been
            // cached.
            return row ? std::optional<NewsDetail>(toDetail(*row)) : std::nullopt;
        });
}

QCoro::Task<void> LocalStorageImpl::insertUserProfile(User user) {
    if (!m_profile)
        co_return;
    // m_currentUser is not touched here: a user reaches it only as a row delivered by the watch
    // that initDatabase started.
    auto pending = m_profile->insertUserProfile(toRow(user));
    co_await std::move(pending);
}

// Asks the database itself, whereas watchUserProfile answers from the value held in memory. Right
// after a switch of users the two can differ, until the new profile watch delivers.
QCoro::Task<std::optional<User>> LocalStorageImpl::getCachedUserProfile() {
    if (!m_profile)
        co_return std::nullopt;
    auto pending = m_profile->getUserProfile();
    const auto row = co_await std::move(pending);
    co_return row ? std::optional<User>(toUser(*row)) : std::nullopt;
}

// Hands out this object's own controller and not the access object's stream, which is tied to one
// database.
core::Stream<std::optional<User>> LocalStorageImpl::watchUserProfile() const { return m_currentUser.stream(); }

} // namespace pylo::hub
