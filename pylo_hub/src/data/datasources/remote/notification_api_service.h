/*
 * Declares a one-request service and its implementation, which fetches the notification settings
 * through the shared API client with its default flags and returns the JSON unparsed.
 */
#pragma once

#include <memory>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// The server's notification settings (fetched, not used).
class NotificationApiService {
public:
    virtual ~NotificationApiService() = default;
    virtual QCoro::Task<core::Json> getSettings() = 0;
};

class NotificationApiServiceImpl final : public NotificationApiService {
public:
    // The client is shared ownership, so it outlives this service if others hold it.
    explicit NotificationApiServiceImpl(std::shared_ptr<core::PyloApiClient> client) : m_client(std::move(client)) {}
    QCoro::Task<core::Json> getSettings() override {
        co_return co_await m_client->get(QStringLiteral("/api/notifications/settings"));
    }

private:
    std::shared_ptr<core::PyloApiClient> m_client;
};

} // namespace pylo::hub
