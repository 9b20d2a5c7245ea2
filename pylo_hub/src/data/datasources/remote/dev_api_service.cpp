/*
 * Sends the developer's add-on requests. The list answer is parsed into a typed model, while
 * saving and submitting drop the server's answer and return an empty value.
 */
#include "data/datasources/remote/dev_api_service.h"

#include "data/datasources/remote/path_segment.h"

namespace pylo::hub {

using core::Json;

QCoro::Task<DevMyAddonsResponse> DevApiServiceImpl::devMyAddons() {
    const Json answer = co_await m_client->get(QStringLiteral("/api/addons/dev/list"));
    co_return DevMyAddonsResponse::fromJson(answer);
}

QCoro::Task<DevEmptyResponse> DevApiServiceImpl::devAddonSave(DevAddonRequest request) {
    // The reply body is ignored, so completion without an exception is the caller's only sign of
    // success.
    co_await m_client->post(QStringLiteral("/api/addons/dev/save"), request.toJson());
    co_return DevEmptyResponse{};
}

QCoro::Task<DevEmptyResponse> DevApiServiceImpl::devAddonSubmit(qint64 addonId) {
    const QString path = QStringLiteral("/api/addons/dev/") + pathSegment(addonId) + QStringLiteral("/submit");
    co_await m_client->post(path);
    co_return DevEmptyResponse{};
}

} // namespace pylo::hub
