#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "sql/sql_value.h"
#include "sql/table.h"
#include "utils/json_read.h"

namespace pylo::hub {

// One stored usage event (a row of analytics_events), one field per column in column order.
struct AnalyticsEvent {
    QString eventUuid;
    QString name;
    QDateTime clientTs; // whole seconds, read back as local time
    QString propsJson;
    std::optional<QString> userId;
    QString installUuid;
    QString sessionId;
    QString status;
    qint64 retryCount = 0;
    std::optional<QDateTime> nextRetryAt;
    std::optional<QString> batchId;

    static AnalyticsEvent fromRow(const core::sql::Row &row);
    // "AnalyticsEvent(eventUuid: ..., name: ..., ...)"
    QString toString() const;
    // Keyed by the field names; times as ISO 8601 text with their offset, absent values as null.
    core::Json toJson() const;
    friend bool operator==(const AnalyticsEvent &, const AnalyticsEvent &) = default;
};

// What to insert into analytics_events: only the fields given are written, the others take the
// column's default. The table refuses a row without eventUuid, name, clientTs, propsJson,
// installUuid and sessionId.
struct AnalyticsEventsCompanion {
    std::optional<QString> eventUuid;
    std::optional<QString> name;
    std::optional<QDateTime> clientTs;
    std::optional<QString> propsJson;
    std::optional<QString> userId;
    std::optional<QString> installUuid;
    std::optional<QString> sessionId;
    std::optional<QString> status;
    std::optional<qint64> retryCount;
    std::optional<QDateTime> nextRetryAt;
    std::optional<QString> batchId;

    core::sql::Values toValues() const;
    friend bool operator==(const AnalyticsEventsCompanion &, const AnalyticsEventsCompanion &) = default;
};

// One fact of the installation (a row of analytics_meta).
struct AnalyticsMetaData {
    QString key;
    QString value;

    static AnalyticsMetaData fromRow(const core::sql::Row &row);
    core::sql::Values toValues() const;
    core::Json toJson() const;
    friend bool operator==(const AnalyticsMetaData &, const AnalyticsMetaData &) = default;
};

} // namespace pylo::hub
