/*
 * Lists the store's add-ons and changes the user's own set of them, returning the server's JSON
 * unparsed. Reads carry their options in the query, while installing, removing and toggling post
 * the add-on id in the body.
 */
#include "data/datasources/remote/store_api_service.h"

namespace pylo::hub {

using core::Json;

QCoro::Task<Json> StoreApiServiceImpl::storeList(std::optional<QString> search) {
    // A fixed first page, so a search is the way to reach add-ons beyond the first fifty.
    core::QueryParams query{{QStringLiteral("limit"), QStringLiteral("50")},
                            {QStringLiteral("offset"), QStringLiteral("0")}};
    // No search and an empty search produce the same request.
    if (search && !search->isEmpty())
        query.emplace_back(QStringLiteral("search"), *search);
    co_return co_await m_client->get(QStringLiteral("/api/addons"), std::move(query));
}

QCoro::Task<Json> StoreApiServiceImpl::storeMyAddons() {
    co_return co_await m_client->get(QStringLiteral("/api/addons/my"));
}

QCoro::Task<Json> StoreApiServiceImpl::storeInstall(qint64 addonId) {
    Json body = Json::object();
    body["addon_id"] = addonId;
    co_return co_await m_client->post(QStringLiteral("/api/addons/install"), std::move(body));
}

QCoro::Task<Json> StoreApiServiceImpl::storeUninstall(qint64 addonId) {
    Json body = Json::object();
    body["addon_id"] = addonId;
    co_return co_await m_client->post(QStringLiteral("/api/addons/uninstall"), std::move(body));
}

// Sends the wanted state rather than a flip, so the caller must pass the new value.
QCoro::Task<Json> StoreApiServiceImpl::storeToggle(qint64 addonId, bool active) {
    Json body = Json::object();
    body["addon_id"] = addonId;
    body["is_active"] = active;
    co_return co_await m_client->post(QStringLiteral("/api/addons/toggle"), std::move(body));
}

} // namespace pylo::hub
