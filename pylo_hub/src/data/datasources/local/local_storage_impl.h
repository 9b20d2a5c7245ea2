/*
 * Declares a storage gateway that holds one current database at a time, together with the access
 * objects built on it. The database pointer and the access objects are set and cleared as a group,
 * which is why a null access object tells an operation that nothing is open. The current user and
 * the ended streams stand outside that group and live as long as the gateway itself.
 */
#pragma once

#include <memory>
#include <optional>

#include "data/datasources/local/local_storage_contract.h"

namespace pylo::hub {

// Forward declarations are enough, because the constructor and destructor are defined in the
// source file, where the unique_ptr members see the complete types.
class AppDatabase;
class NewsDao;
class ScheduleCacheDao;
class SettingsDao;
class UserProfileDao;

class LocalStorageImpl final : public LocalStorageContract {
public:
    // The default author of news read back without one.
    static inline const QString kDefaultAuthor = QStringLiteral("Пило");
    static inline const QString kNotInitialized =
        QStringLiteral("AppDatabase has not been initialized. Call initDatabase first.");

    // `directory` replaces the documents directory for the databases (tests use a temporary one).
    explicit LocalStorageImpl(std::optional<QString> directory = std::nullopt);
    ~LocalStorageImpl() override;
    // A copy is ruled out because the profile listener holds this object's address.
    LocalStorageImpl(const LocalStorageImpl &) = delete;
    LocalStorageImpl &operator=(const LocalStorageImpl &) = delete;

    void initDatabase(const QString &userId) override;
    QCoro::Task<void> closeDatabase() override;
    std::shared_ptr<AppDatabase> db() const override;

    QCoro::Task<std::optional<QString>> getSetting(QString key) override;
    QCoro::Task<void> setSetting(QString key, QString value) override;
    QCoro::Task<void> deleteSetting(QString key) override;
    core::Stream<QMap<QString, QString>> watchSettings(QStringList keys) override;

    QCoro::Task<std::optional<QString>> getCachedSchedule(QString cacheKey) override;
    QCoro::Task<void> cacheSchedule(QString cacheKey, QString json, qint64 ttlSeconds) override;
    core::Stream<std::optional<QString>> watchSchedule(QString cacheKey) override;
    QCoro::Task<void> invalidateScheduleCache() override;

    QCoro::Task<void> insertNewsList(QList<NewsItem> items) override;
    core::Stream<QList<NewsItem>> watchNewsList(qint64 limit, qint64 offset) override;
    QCoro::Task<void> insertNewsDetail(NewsDetail detail) override;
    core::Stream<std::optional<NewsDetail>> watchNewsDetail(QString id) override;

    QCoro::Task<void> insertUserProfile(User user) override;
    QCoro::Task<std::optional<User>> getCachedUserProfile() override;
    core::Stream<std::optional<User>> watchUserProfile() const override;

private:
    std::optional<QString> m_directory;
    // Shared, because db() hands it out and a closing coroutine outlasts this pointer. It is
    // declared before the access objects, so they are destroyed first.
    std::shared_ptr<AppDatabase> m_db;
    std::unique_ptr<ScheduleCacheDao> m_schedule;
    std::unique_ptr<SettingsDao> m_settings;
    std::unique_ptr<NewsDao> m_news;
    std::unique_ptr<UserProfileDao> m_profile;
    // Written by the constructor, the profile watch and closeDatabase.
    core::StreamController<std::optional<User>> m_currentUser{true};
    core::Subscription m_profileSubscription;
    // What the watches answer while no database is open: streams that have already ended.
    core::StreamController<QMap<QString, QString>> m_noSettings;
    core::StreamController<std::optional<QString>> m_noSchedule;
    core::StreamController<QList<NewsItem>> m_noNewsList;
    core::StreamController<std::optional<NewsDetail>> m_noNewsDetail;
};

} // namespace pylo::hub
