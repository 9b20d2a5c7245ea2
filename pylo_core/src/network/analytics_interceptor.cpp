#include "network/analytics_interceptor.h"

#include <chrono>

namespace pylo::core {

namespace {
const QString kStartKey = QStringLiteral("_analytics_start_ts");
}

AnalyticsInterceptor::AnalyticsInterceptor(RecordCallback onRecord, MonotonicClock clock)
    : m_onRecord(std::move(onRecord)), m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
        };
    }
}

QString AnalyticsInterceptor::sanitizePath(const QString &path) {
    // "/" followed by ASCII digits becomes "/:id" (what the pattern "/\d+" matches), by hand:
    // this runs for every request.
    QString out;
    out.reserve(path.size() + 8);
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    for (qsizetype i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == QLatin1Char('/') && i + 1 < path.size() && isDigit(path[i + 1])) {
            out += QLatin1String(":id");
            while (i + 1 < path.size() && isDigit(path[i + 1]))
                ++i;
        }
    }
    return out;
}

QString AnalyticsInterceptor::endpointOf(const QString &path) {
    if (!isAbsoluteHttpUrl(path))
        return sanitizePath(path);
    // An absolute address (the site server's) keeps its scheme, host and port, so its rows tell
    // the servers apart; only its path is sanitised, since a host of digits ("10.0.0.5") is no id.
    // What could carry a secret or a user's data (user information, query, fragment) is left out.
    const QUrl url(path);
    const QString origin =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return origin + sanitizePath(url.path());
}

QCoro::Task<RequestAction> AnalyticsInterceptor::onRequest(HttpRequest &request) {
    request.extra.insert(kStartKey, m_clock());
    co_return PassOn{};
}

QCoro::Task<ResponseAction> AnalyticsInterceptor::onResponse(HttpResponse &response, const HttpRequest &request) {
    record(request, response.statusCode.value_or(200), std::nullopt);
    co_return PassOn{};
}

QCoro::Task<ErrorAction> AnalyticsInterceptor::onError(TransportError error) {
    const int status = error.response() ? error.response()->statusCode.value_or(0) : 0;
    record(error.request(), status, error.kindName());
    co_return error;
}

void AnalyticsInterceptor::record(const HttpRequest &request, int status, std::optional<QString> errorType) noexcept {
    try {
        if (!m_onRecord)
            return;
        ApiTimingRecord r;
        r.endpoint = endpointOf(request.path);
        r.method = QString::fromLatin1(request.method);
        r.statusCode = status;
        const QVariant start = request.extra.value(kStartKey);
        r.durationMs = start.isValid() ? m_clock() - start.toLongLong() : -1;
        r.isRetry = request.extra.value(QStringLiteral("retryAttempt")).toInt() > 0;
        r.errorType = std::move(errorType);
        m_onRecord(r);
    } catch (...) {
        // Timing is best effort: a failing recorder never changes the request's outcome.
    }
}

} // namespace pylo::core
