/*
 * Turns rows of the analytics database into value objects and back. A stored event comes in
 * through fromRow and goes out as readable text or JSON, while a new one is written from
 * AnalyticsEventsCompanion. SQL uses the snake_case column names, and the text and JSON use the
 * camelCase field names, so a new column has to be added by hand to each mapping.
 */
#include "data/datasources/local/analytics/analytics_rows.h"

#include <QStringList>

#include "data/datasources/local/row_text.h"

namespace pylo::hub {

using core::Json;
using core::json::toStd;
using core::sql::Row;
using core::sql::Values;

namespace {
using rows::show;

Json json(const QString &v) { return toStd(v); }
Json json(qint64 v) { return v; }
// With its offset, so the text names one instant wherever it is read.
Json json(const QDateTime &v) { return toStd(v.toOffsetFromUtc(v.offsetFromUtc()).toString(Qt::ISODate)); }
// An absent value becomes JSON null, so its key still appears in the object. The plain overloads
// have to be declared before this template, because argument-dependent lookup on Qt types would
// not find them in this namespace.
template <typename T> Json json(const std::optional<T> &v) { return v ? json(*v) : Json(); }

// An absent field leaves its column out altogether, which lets the column's default apply; it is
// not the same as writing a null.
template <typename T> void setIf(Values &values, const char *column, const std::optional<T> &v) {
    if (v)
        values.set(QLatin1String(column), *v);
}
} // namespace

// The braces fill the fields by position, so the order must follow the struct's declaration.
// Swapping install_uuid and session_id would still compile, both being text, and mix up the two.
AnalyticsEvent AnalyticsEvent::fromRow(const Row &r) {
    return {r.text("event_uuid"),      r.text("name"),
            r.dateTime("client_ts"),   r.text("props_json"),
            r.optionalText("user_id"), r.text("install_uuid"),
            r.text("session_id"),      r.text("status"),
            r.integer("retry_count"),  r.optionalDateTime("next_retry_at"),
            r.optionalText("batch_id")};
}

QString AnalyticsEvent::toString() const {
    const QStringList parts{
        QStringLiteral("eventUuid: ") + show(eventUuid),   QStringLiteral("name: ") + show(name),
        QStringLiteral("clientTs: ") + show(clientTs),     QStringLiteral("propsJson: ") + show(propsJson),
        QStringLiteral("userId: ") + show(userId),         QStringLiteral("installUuid: ") + show(installUuid),
        QStringLiteral("sessionId: ") + show(sessionId),   QStringLiteral("status: ") + show(status),
        QStringLiteral("retryCount: ") + show(retryCount), QStringLiteral("nextRetryAt: ") + show(nextRetryAt),
        QStringLiteral("batchId: ") + show(batchId)};
    return QStringLiteral("AnalyticsEvent(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

Json AnalyticsEvent::toJson() const {
    Json j = Json::object();
    j["eventUuid"] = json(eventUuid);
    j["name"] = json(name);
    j["clientTs"] = json(clientTs);
    // The properties stay one string inside the object, so a reader has to parse that text a
    // second time.
    j["propsJson"] = json(propsJson);
    j["userId"] = json(userId);
    j["installUuid"] = json(installUuid);
    j["sessionId"] = json(sessionId);
    j["status"] = json(status);
    j["retryCount"] = json(retryCount);
    j["nextRetryAt"] = json(nextRetryAt);
    j["batchId"] = json(batchId);
    return j;
}

Values AnalyticsEventsCompanion::toValues() const {
    Values v;
    setIf(v, "event_uuid", eventUuid);
    setIf(v, "name", name);
    setIf(v, "client_ts", clientTs);
    setIf(v, "props_json", propsJson);
    setIf(v, "user_id", userId);
    setIf(v, "install_uuid", installUuid);
    setIf(v, "session_id", sessionId);
    setIf(v, "status", status);
    setIf(v, "retry_count", retryCount);
    setIf(v, "next_retry_at", nextRetryAt);
    setIf(v, "batch_id", batchId);
    return v;
}

AnalyticsMetaData AnalyticsMetaData::fromRow(const Row &r) { return {r.text("key"), r.text("value")}; }

Values AnalyticsMetaData::toValues() const {
    return Values().set(QStringLiteral("key"), key).set(QStringLiteral("value"), value);
}

Json AnalyticsMetaData::toJson() const {
    Json j = Json::object();
    j["key"] = json(key);
    j["value"] = json(value);
    return j;
}

} // namespace pylo::hub
