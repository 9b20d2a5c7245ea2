/*
 * Declares the account requests and their implementation over the shared API client. Besides
 * one-shot requests, the interface exposes the client's session-expiry stream, so that code which
 * knows only this service can react to the end of a session.
 */
#pragma once

#include <memory>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// Sign-in, sign-out, the profile and the account's sessions on the API server.
class AuthApiService {
public:
    virtual ~AuthApiService() = default;
    virtual QCoro::Task<core::Json> login(QString username, QString password, QString deviceName, QString deviceType) = 0;
    virtual QCoro::Task<core::Json> logout(QString refreshToken) = 0;
    virtual QCoro::Task<core::Json> me() = 0;
    virtual QCoro::Task<core::Json> getSessions() = 0;
    virtual QCoro::Task<core::Json> revokeSession(qint64 sessionId) = 0;
    virtual QCoro::Task<core::Json> revokeAllSessions() = 0;
    // Carries no data, only the fact that the session expired.
    virtual core::Stream<core::Unit> onSessionExpired() const = 0;
};

class AuthApiServiceImpl final : public AuthApiService {
public:
    explicit AuthApiServiceImpl(std::shared_ptr<core::PyloApiClient> client) : m_client(std::move(client)) {}

    QCoro::Task<core::Json> login(QString username, QString password, QString deviceName, QString deviceType) override;
    QCoro::Task<core::Json> logout(QString refreshToken) override;
    QCoro::Task<core::Json> me() override;
    QCoro::Task<core::Json> getSessions() override;
    QCoro::Task<core::Json> revokeSession(qint64 sessionId) override;
    QCoro::Task<core::Json> revokeAllSessions() override;
    // Forwarded straight from the client, so the events do not depend on which calls were made
    // through this object.
    core::Stream<core::Unit> onSessionExpired() const override { return m_client->onSessionExpired(); }

private:
    std::shared_ptr<core::PyloApiClient> m_client;
};

} // namespace pylo::hub
