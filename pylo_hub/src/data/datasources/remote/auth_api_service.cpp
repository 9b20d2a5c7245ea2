/*
 * Builds the sign-in, sign-out, profile and session requests and passes back the raw JSON. Nothing
 * is stored here: tokens in the login answer are left for the caller to handle. The two trailing
 * flags on some calls mean "send without a token" and "skip the client's retry".
 */
#include "data/datasources/remote/auth_api_service.h"

#include "utils/json_read.h"

namespace pylo::hub {

using core::Json;
using core::json::toStd;

// Sent without a token, as none need exist yet, and without a retry.
QCoro::Task<Json> AuthApiServiceImpl::login(QString username, QString password, QString deviceName, QString deviceType) {
    Json body = Json::object();
    body["username"] = toStd(username);
    body["password"] = toStd(password);
    body["device_name"] = toStd(deviceName);
    body["device_type"] = toStd(deviceType);
    co_return co_await m_client->post(QStringLiteral("/api/auth/login"), std::move(body), true, true);
}

// The refresh token travels in the body, next to the client's usual authorization, and the request
// is not retried.
QCoro::Task<Json> AuthApiServiceImpl::logout(QString refreshToken) {
    Json body = Json::object();
    body["refresh_token"] = toStd(refreshToken);
    co_return co_await m_client->post(QStringLiteral("/api/auth/logout"), std::move(body), false, true);
}

QCoro::Task<Json> AuthApiServiceImpl::me() {
    co_return co_await m_client->get(QStringLiteral("/api/users/me"), {}, false, true);
}

QCoro::Task<Json> AuthApiServiceImpl::getSessions() {
    co_return co_await m_client->get(QStringLiteral("/api/users/sessions"));
}

// The id goes in the body as a JSON number, not in the path.
QCoro::Task<Json> AuthApiServiceImpl::revokeSession(qint64 sessionId) {
    Json body = Json::object();
    body["session_id"] = sessionId;
    co_return co_await m_client->post(QStringLiteral("/api/users/sessions/revoke"), std::move(body));
}

QCoro::Task<Json> AuthApiServiceImpl::revokeAllSessions() {
    co_return co_await m_client->post(QStringLiteral("/api/users/sessions/revoke-all"));
}

} // namespace pylo::hub
