#pragma once

#include <functional>
#include <optional>

#include "network/interceptor.h"

namespace pylo::core {

// One timing record per request that reached the response or error phase.
struct ApiTimingRecord {
    // The path with every "/<digits>" replaced by "/:id"; an absolute address keeps its scheme,
    // host and port in front of it.
    QString endpoint;
    QString method;
    int statusCode = 0;
    qint64 durationMs = -1;
    bool isRetry = false;
    std::optional<QString> errorType;
};

// Times every request and hands one record to a callback. Recording never affects the request.
// Durations come from a monotonic clock: a wall clock set back or forward while a request runs
// would give negative or huge times.
class AnalyticsInterceptor final : public Interceptor {
public:
    using RecordCallback = std::function<void(const ApiTimingRecord &)>;
    // Milliseconds on a clock that never goes back; none: the system's steady clock.
    using MonotonicClock = std::function<qint64()>;
    explicit AnalyticsInterceptor(RecordCallback onRecord, MonotonicClock clock = {});

    unsigned phases() const override { return RequestPhase | ResponsePhase | ErrorPhase; }
    QCoro::Task<RequestAction> onRequest(HttpRequest &request) override;
    QCoro::Task<ResponseAction> onResponse(HttpResponse &response, const HttpRequest &request) override;
    QCoro::Task<ErrorAction> onError(TransportError error) override;

    static QString sanitizePath(const QString &path);
    // The `endpoint` of a request sent to `path` (relative to the client's base, or absolute).
    static QString endpointOf(const QString &path);

private:
    void record(const HttpRequest &request, int status, std::optional<QString> errorType) noexcept;

    RecordCallback m_onRecord;
    MonotonicClock m_clock;
};

} // namespace pylo::core
