/*
 * Turns each administrator action into one request on the shared API client and returns the
 * server's JSON as it came. Most requests go to paths under /api/admin, while a single news record
 * is read from the site server's records collection. Ids in paths go through pathSegment. A string
 * id it rejects throws inside the coroutine, so the caller sees the exception when awaiting the
 * task, and no request is sent.
 */
#include "data/datasources/remote/admin_api_service.h"

#include "data/datasources/remote/path_segment.h"
#include "data/datasources/remote/records_api.h"
#include "utils/json_read.h"

namespace pylo::hub {

using core::Json;
using core::json::toStd;

namespace {
// The news and user lists share this fixed window, so entries past the fiftieth are not reachable
// through them.
core::QueryParams firstFifty() {
    return {{QStringLiteral("limit"), QStringLiteral("50")}, {QStringLiteral("offset"), QStringLiteral("0")}};
}
} // namespace

QCoro::Task<Json> AdminApiServiceImpl::getAdminNews(QString recordId) {
    const QString path = RecordsApi::recordPath(m_siteBase, QStringLiteral("site_news"), recordId);
    // The address is absolute, under the site base. The flags send it without a token and leave
    // the client's retry on, as the news service does for the same collection.
    co_return co_await m_client->get(path, {}, true, false);
}

QCoro::Task<Json> AdminApiServiceImpl::adminNewsList() {
    co_return co_await m_client->get(QStringLiteral("/api/admin/news"), firstFifty());
}

// Creates or updates depending on recordId: without one the article is posted to the collection,
// with one the same body is patched onto that record. An engaged but empty recordId counts as an
// update and is rejected by pathSegment.
QCoro::Task<Json> AdminApiServiceImpl::saveNews(QString content, std::optional<QString> coverUrl,
                                                std::optional<QString> recordId, QString title) {
    Json body = Json::object();
    body["title"] = toStd(title);
    body["content"] = toStd(content);
    // An absent cover leaves the member out entirely, whereas an engaged empty string is sent as
    // "".
    if (coverUrl)
        body["cover_url"] = toStd(*coverUrl);
    if (!recordId) {
        co_return co_await m_client->post(QStringLiteral("/api/admin/news"), std::move(body));
    }
    const QString path = QStringLiteral("/api/admin/news/") + pathSegment(*recordId);
    co_return co_await m_client->patch(path, std::move(body));
}

QCoro::Task<Json> AdminApiServiceImpl::deleteNews(QString recordId) {
    const QString path = QStringLiteral("/api/admin/news/") + pathSegment(recordId);
    co_return co_await m_client->del(path);
}

QCoro::Task<Json> AdminApiServiceImpl::adminBroadcast(QString bodyText, QString title) {
    Json body = Json::object();
    body["title"] = toStd(title);
    body["body"] = toStd(bodyText);
    co_return co_await m_client->post(QStringLiteral("/api/admin/broadcast"), std::move(body));
}

QCoro::Task<Json> AdminApiServiceImpl::adminAddonsAll() {
    co_return co_await m_client->get(QStringLiteral("/api/admin/addons/all"));
}

QCoro::Task<Json> AdminApiServiceImpl::adminAddonReview(QString action, qint64 addonId, QString reason) {
    Json body = Json::object();
    body["action"] = toStd(action);
    // An empty reason is left out of the body rather than sent as an empty string.
    if (!reason.isEmpty())
        body["reason"] = toStd(reason);
    const QString path = QStringLiteral("/api/admin/addons/") + pathSegment(addonId) + QStringLiteral("/review");
    co_return co_await m_client->post(path, std::move(body));
}

QCoro::Task<Json> AdminApiServiceImpl::adminAddonDelete(qint64 addonId) {
    const QString path = QStringLiteral("/api/admin/addons/") + pathSegment(addonId);
    co_return co_await m_client->del(path);
}

QCoro::Task<Json> AdminApiServiceImpl::adminUsers() {
    co_return co_await m_client->get(QStringLiteral("/api/admin/users"), firstFifty());
}

// Shared by the four user actions, which differ only in the last path segment: user 7 with "ban"
// posts to /api/admin/users/7/ban with no body. The action is inserted without encoding, so it
// must be a literal that is already valid in a path.
QCoro::Task<Json> AdminApiServiceImpl::userAction(qint64 userId, const char *action) {
    const QString path =
        QStringLiteral("/api/admin/users/") + pathSegment(userId) + QLatin1Char('/') + QLatin1String(action);
    co_return co_await m_client->post(path);
}

QCoro::Task<Json> AdminApiServiceImpl::adminBan(qint64 userId) { co_return co_await userAction(userId, "ban"); }
QCoro::Task<Json> AdminApiServiceImpl::adminUnban(qint64 userId) { co_return co_await userAction(userId, "unban"); }
QCoro::Task<Json> AdminApiServiceImpl::adminGrantDeveloper(qint64 userId) {
    co_return co_await userAction(userId, "grant-developer");
}
QCoro::Task<Json> AdminApiServiceImpl::adminRevokeDeveloper(qint64 userId) {
    co_return co_await userAction(userId, "revoke-developer");
}

QCoro::Task<Json> AdminApiServiceImpl::stats() { co_return co_await m_client->get(QStringLiteral("/api/admin/stats")); }

} // namespace pylo::hub
