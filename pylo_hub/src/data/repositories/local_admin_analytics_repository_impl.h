#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QList>

#include "data/datasources/local/analytics/analytics_rows.h"
#include "domain/repositories/admin_analytics_repository.h"

namespace pylo::hub {

class AnalyticsDatabase;

// The admin dashboard's figures, computed on this computer from its own analytics database; no
// server is asked. Reading the rows is one query on the database's worker; condensing them is
// the pure aggregate() below, run on a pooled worker so a long period never stalls the window.
class LocalAdminAnalyticsRepositoryImpl final : public AdminAnalyticsRepository {
public:
    static inline const QString kLogger = QStringLiteral("LocalAdminAnalyticsRepositoryImpl");
    static inline const QString kReadFailure = QStringLiteral("Не удалось проанализировать локальные данные аналитики");
    static inline const QString kClearFailure = QStringLiteral("Не удалось очистить БД аналитики");
    // The longest series the charts draw.
    static constexpr int kMaxSeriesDays = 14;

    using Now = std::function<QDateTime()>;

    // apiHost names the API server in the demonstration set's sample error; now is the system
    // clock unless a test fixes it.
    explicit LocalAdminAnalyticsRepositoryImpl(std::shared_ptr<AnalyticsDatabase> database, QString apiHost = {},
                                               Now now = {});

    QCoro::Task<core::Result<AdminAnalyticsData>> getAnalyticsData(int days) override;
    QCoro::Task<core::Result<core::Unit>> clearAnalyticsData() override;

    // The start of the period of `days` calendar days that ends at `end`.
    static QDateTime periodStart(const QDateTime &end, int days);

    // The dashboard's figures over `rows` (oldest first) for the period of `days` days ending at
    // `now`. Rows outside the period are ignored. A period without any event gives the
    // demonstration set; otherwise every figure is measured: a day or an aggregate without events
    // counts zero, and a day without a response time of a kind has none of that kind. Props that
    // cannot be read never fail it.
    static AdminAnalyticsData aggregate(const QList<AnalyticsEvent> &rows, const QDateTime &now, int days,
                                        const QString &apiHost);
    // The fixed sample set shown for a period without events.
    static AdminAnalyticsData demonstration(const QDateTime &now, int days, const QString &apiHost);

private:
    std::shared_ptr<AnalyticsDatabase> m_database;
    QString m_apiHost;
    Now m_now;
};

} // namespace pylo::hub
