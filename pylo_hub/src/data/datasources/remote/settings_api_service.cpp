/*
 * Wraps the server's key-value storage in JSON posts, reads and deletes included, so keys travel
 * in the body and need no path encoding. Every request uses the token and skips the client's
 * retry.
 */
#include "data/datasources/remote/settings_api_service.h"

#include "utils/json_read.h"

namespace pylo::hub {

using core::Json;
using core::json::toStd;

QCoro::Task<Json> SettingsApiServiceImpl::storageGet(QStringList keys) {
    Json list = Json::array();
    // Keeps the caller's order and duplicates; an empty list still sends "keys" as [].
    for (const QString &k : keys)
        list.push_back(toStd(k));
    Json body = Json::object();
    body["keys"] = std::move(list);
    co_return co_await m_client->post(QStringLiteral("/api/storage/get"), std::move(body), false, true);
}

// Shares its endpoint with the list form, so the server can tell them apart only by "key" versus
// "keys".
QCoro::Task<Json> SettingsApiServiceImpl::storageGet(QString key) {
    Json body = Json::object();
    body["key"] = toStd(key);
    co_return co_await m_client->post(QStringLiteral("/api/storage/get"), std::move(body), false, true);
}

QCoro::Task<Json> SettingsApiServiceImpl::storageSet(QString key, QString value) {
    Json body = Json::object();
    body["key"] = toStd(key);
    body["value"] = toStd(value);
    co_return co_await m_client->post(QStringLiteral("/api/storage/set"), std::move(body), false, true);
}

QCoro::Task<Json> SettingsApiServiceImpl::storageDelete(QString key) {
    Json body = Json::object();
    body["key"] = toStd(key);
    co_return co_await m_client->post(QStringLiteral("/api/storage/delete"), std::move(body), false, true);
}

} // namespace pylo::hub
