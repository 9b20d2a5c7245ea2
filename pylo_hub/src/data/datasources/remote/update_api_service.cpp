/*
 * Asks the site for the latest release record of one platform and channel. The constructor
 * prepares the HTTP client and its error checks, releaseFilter writes the query's condition with a
 * channel vetted by safeChannel, and getLatestRelease sends the request and accepts only a JSON
 * object.
 */
#include "data/datasources/remote/update_api_service.h"

#include "network/error_interceptor.h"
#include "utils/json_read.h"

namespace pylo::hub {

using core::Json;
using namespace std::chrono_literals;

namespace {
bool allowedChannelChar(QChar c) {
    // Compared with ASCII ranges, so letters and digits of other scripts are refused.
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
}
} // namespace

UpdateApiServiceImpl::UpdateApiServiceImpl(QUrl siteBase, core::ExtraCertificates extraCaCertificates) {
    core::HttpClientOptions o;
    o.baseUrl = std::move(siteBase);
    o.timeouts = core::HttpTimeouts{15s, 30s, 30s};
    o.defaultHeaders["content-type"] = "application/json";
    o.extraCaCertificates = std::move(extraCaCertificates);
    // A release list the site moved is followed there, to HTTPS addresses only, as the installer
    // download is.
    o.redirects = core::RedirectRule::httpsOnly;
    // On the thread's shared manager; the platform's certificate checks alone.
    m_http = std::make_unique<core::HttpClient>(o);
    m_http->addInterceptor(std::make_shared<core::ErrorInterceptor>());
}

// The client's end cancels the calls still open.
UpdateApiServiceImpl::~UpdateApiServiceImpl() = default;

// One refused character discards the whole channel instead of being cut out: "beta-2" stays as it
// is, while "beta 2" becomes "stable".
QString UpdateApiServiceImpl::safeChannel(const QString &channel) {
    if (channel.isEmpty())
        return kDefaultChannel;
    for (const QChar c : channel)
        if (!allowedChannelChar(c))
            return kDefaultChannel;
    return channel;
}

// For "windows" and "beta" this gives platform="windows" && channel="beta".
QString UpdateApiServiceImpl::releaseFilter(const QString &channel, const QString &platform) {
    return QStringLiteral("platform=\"%1\" && channel=\"%2\"").arg(platform, safeChannel(channel));
}

QCoro::Task<Json> UpdateApiServiceImpl::getLatestRelease(QString channel, QString platform) {
    core::HttpRequest request = m_http->newRequest("GET", QStringLiteral("/api/collections/releases/records"));
    // Descending creation order with a page of one makes the single record the latest match.
    request.query = {{QStringLiteral("filter"), releaseFilter(channel, platform)},
                     {QStringLiteral("sort"), QStringLiteral("-created")},
                     {QStringLiteral("perPage"), QStringLiteral("1")}};
    const core::HttpResponse response = co_await m_http->fetch(std::move(request));
    const Json *body = response.json();
    // Only the outer kind is checked: an object whose "items" is empty still passes, so the caller
    // must expect no release.
    if (!body || !body->is_object())
        throw core::JsonTypeError("the release answer is not a JSON object");
    co_return *body;
}

} // namespace pylo::hub
