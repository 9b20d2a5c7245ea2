/*
 * Repeats calls that failed on the network, after a random wait whose upper limit doubles with
 * each attempt. onError decides whether the error qualifies and how long to wait; retry then
 * waits, sends a copy of the request through the client and returns the outcome as the result of
 * the error phase. The attempt count travels inside the request, so the interceptor keeps no state
 * for each call.
 */
#include "network/retry_interceptor.h"

#include <QDateTime>
#include <QRandomGenerator>

#include "error/app_exception.h"
#include "network/http_client.h"
#include "platform/log_channels.h"

namespace pylo::core {

RetryInterceptor::RetryInterceptor(HttpClient::Handle client, Options options)
    : m_client(std::move(client)), m_options(std::move(options)) {
    if (!m_options.randomDelay) {
        // The upper bound of bounded is exclusive, so one is added to let the cap itself come up:
        // a cap of 1000 gives 0 to 1000 ms.
        m_options.randomDelay = [](qint64 cap) {
            return static_cast<qint64>(QRandomGenerator::system()->bounded(static_cast<quint64>(cap) + 1));
        };
    }
}

bool RetryInterceptor::isRetryable(const TransportError &error) {
    switch (error.kind()) {
    case TransportErrorKind::ConnectionTimeout:
    case TransportErrorKind::SendTimeout:
    case TransportErrorKind::ReceiveTimeout:
    case TransportErrorKind::ConnectionError:
        return true;
    default:
        break;
    }
    // An error of another kind still qualifies if a socket error or a timeout lies beneath it.
    return exceptionIs<SocketError>(error.cause()) || exceptionIs<NetworkTimeoutException>(error.cause());
}

bool RetryInterceptor::isSafeToRepeat(const TransportError &error) {
    static const QByteArrayList idempotent = {"GET", "HEAD", "PUT", "DELETE", "OPTIONS"};
    if (idempotent.contains(error.request().method.toUpper()))
        return true;
    // A POST or PATCH may create or send something: repeat it only when it never left.
    return !error.mayHaveReachedServer();
}

QCoro::Task<ErrorAction> RetryInterceptor::onError(TransportError error) {
    // Decided and logged here, before any wait; the wait and the re-send run without `this`.
    if (error.request().flag("skipRetry") || !isRetryable(error) || !isSafeToRepeat(error))
        co_return error;

    // A first send has no such entry, which reads as 0.
    const int attempt = error.request().extra.value(QStringLiteral("retryAttempt")).toInt();
    const QString head = QStringLiteral("RetryInterceptor: [") + error.kindName() + QStringLiteral("] ") +
                         QString::fromLatin1(error.request().method) + QLatin1Char(' ') + error.request().path;
    // With maxRetries at 3, attempts 0, 1 and 2 are sent again and attempt 3 stops here, which
    // makes four sends at most.
    if (attempt >= m_options.maxRetries) {
        qCDebug(lcApi).noquote() << head + QStringLiteral(" — all ") + QString::number(m_options.maxRetries) +
                                        QStringLiteral(" retries exhausted. Giving up. [") +
                                        QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(']');
        co_return error;
    }

    // With a base of 500 ms the caps are 500, 1000 and 2000 ms for attempts 0, 1 and 2. The random
    // choice below the cap keeps clients that failed together from returning together.
    const qint64 cap = m_options.baseDelay.count() * (qint64(1) << attempt);
    const qint64 delay = m_options.randomDelay(cap);
    const QString causeType = [&] {
        if (!error.cause())
            return QStringLiteral("null");
        try {
            // Rethrowing is the way to reach the type behind an exception_ptr; causes outside the
            // Exception hierarchy are logged as "Error".
            std::rethrow_exception(error.cause());
        } catch (const Exception &e) {
            return e.typeName();
        } catch (...) {
        }
        return QStringLiteral("Error");
    }();
    const QString detail = error.transportMessage().value_or(textFormOf(error.cause()));
    qCDebug(lcApi).noquote() << head + QStringLiteral(" failed (") + causeType + QStringLiteral(": ") + detail +
                                    QStringLiteral("). Retrying attempt ") + QString::number(attempt + 1) +
                                    QLatin1Char('/') + QString::number(m_options.maxRetries) + QStringLiteral(" in ") +
                                    QString::number(delay) + QStringLiteral("ms... [") +
                                    QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(']');

    co_return co_await retry(m_client, std::move(error), delay, attempt);
}

QCoro::Task<ErrorAction> RetryInterceptor::retry(HttpClient::Handle client, TransportError error, qint64 delay,
                                                 int attempt) {
    // A false result means the wait was cut short, so the call ends as cancelled and nothing is
    // sent.
    if (!co_await HttpClient::pause(client, std::chrono::milliseconds(delay)))
        co_return cancelledError(error.request());

    HttpRequest again = error.request();
    // The copy keeps the request's other extra values, such as skipAuth, and raises only the
    // count; without this the limit would never be reached.
    again.extra.insert(QStringLiteral("retryAttempt"), attempt + 1);
    std::optional<HttpResponse> answer;
    std::optional<TransportError> failed;
    try {
        answer = co_await HttpClient::fetch(client, std::move(again));
    } catch (const TransportError &e) {
        failed = e;
    }
    // An answer resolves the original call. Otherwise the newest failure replaces the first, so
    // the caller learns how the last attempt ended.
    if (answer)
        co_return std::move(*answer);
    co_return std::move(*failed);
}

} // namespace pylo::core
