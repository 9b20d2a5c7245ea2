#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "domain/entities/news_detail.h"
#include "domain/entities/news_item.h"
#include "domain/entities/user.h"
#include "utils/stream.h"

namespace pylo::hub {

class AppDatabase;

// The one gateway to the signed-in user's database: the settings store, the schedule cache, the
// news cache and the cached profile. While no database is open every data operation is a
// harmless no-op: reads give nothing, writes write nothing, watches end at once. Failures of an
// open database reach the caller unchanged. Called on the UI thread only.
class LocalStorageContract {
public:
    virtual ~LocalStorageContract() = default;

    // Opens (lazily) the database of that user, closing another user's in the background; the
    // same user again changes nothing. Returns at once.
    virtual void initDatabase(const QString &userId) = 0;
    // Forgets the database at once, then waits for it to close; its watches end.
    virtual QCoro::Task<void> closeDatabase() = 0;
    // The open database (its customThemesDao serves the custom themes). Throws StateError when
    // none is open.
    virtual std::shared_ptr<AppDatabase> db() const = 0;

    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    virtual QCoro::Task<void> setSetting(QString key, QString value) = 0;
    virtual QCoro::Task<void> deleteSetting(QString key) = 0;
    // The keys that have a value, as a map, again after every write to the settings store.
    virtual core::Stream<QMap<QString, QString>> watchSettings(QStringList keys) = 0;

    virtual QCoro::Task<std::optional<QString>> getCachedSchedule(QString cacheKey) = 0;
    virtual QCoro::Task<void> cacheSchedule(QString cacheKey, QString json, qint64 ttlSeconds) = 0;
    virtual core::Stream<std::optional<QString>> watchSchedule(QString cacheKey) = 0;
    // Every cached week of every key.
    virtual QCoro::Task<void> invalidateScheduleCache() = 0;

    virtual QCoro::Task<void> insertNewsList(QList<NewsItem> items) = 0;
    virtual core::Stream<QList<NewsItem>> watchNewsList(qint64 limit, qint64 offset) = 0;
    virtual QCoro::Task<void> insertNewsDetail(NewsDetail detail) = 0;
    virtual core::Stream<std::optional<NewsDetail>> watchNewsDetail(QString id) = 0;

    virtual QCoro::Task<void> insertUserProfile(User user) = 0;
    virtual QCoro::Task<std::optional<User>> getCachedUserProfile() = 0;
    // The current user: each listener first gets the latest value, then every later one. It
    // never ends, whichever database opens or closes.
    virtual core::Stream<std::optional<User>> watchUserProfile() const = 0;
};

} // namespace pylo::hub
