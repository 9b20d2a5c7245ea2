#include "network/http_client.h"

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include "network/http_client_state.h"
#include "utils/json_read.h"
#include "utils/shared_result.h"

namespace pylo::core {

ResponseBody decodeBody(const QByteArray &raw, const QByteArray &contentType) {
    if (raw.isEmpty())
        return std::monostate{};
    // A hostile nesting depth is refused before parsing; such a body stays text.
    if (contentType.toLower().contains("json")) {
        if (auto parsed = json::parseWithin(std::string_view(raw.constData(), static_cast<size_t>(raw.size()))))
            return std::move(*parsed);
    }
    return QString::fromUtf8(raw);
}

namespace {
QPointer<QNetworkAccessManager> &applicationThreadManager() {
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Runs first thing in the application object's destructor. Deleted later, as one of the
// application's children, the manager would stop its network thread with requests still open
// there; what that thread held for them (connections, their reply state) is then never freed.
// Deleted here, while events are still delivered, the network thread winds them down first.
void releaseApplicationThreadManager() {
    delete applicationThreadManager().data();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
// This thread's hold: there while held, with the calls that wait for its release.
std::optional<std::vector<SharedResult<void>>> &threadRequestHold() {
    static thread_local std::optional<std::vector<SharedResult<void>>> hold;
    return hold;
}
} // namespace

void holdRequests() {
    if (!threadRequestHold())
        threadRequestHold().emplace();
}

void releaseRequests() {
    std::optional<std::vector<SharedResult<void>>> &hold = threadRequestHold();
    if (!hold)
        return;
    std::vector<SharedResult<void>> waiting = std::move(*hold);
    hold.reset();
    for (SharedResult<void> &call : waiting)
        call.complete();
}

void cancelApplicationThreadRequests() { delete applicationThreadManager().data(); }

namespace detail {

QCoro::Task<> whenNotHeld(std::shared_ptr<HttpClient::State> state) {
    std::optional<std::vector<SharedResult<void>>> &hold = threadRequestHold();
    if (!hold || state->closed)
        co_return;
    // Woken by the release or by the client's close (which completes its pauses).
    SharedResult<void> wake;
    hold->push_back(wake);
    std::erase_if(state->pauses, [](const SharedResult<void> &p) { return p.isCompleted(); });
    state->pauses.push_back(wake);
    co_await wake;
}

} // namespace detail

QNetworkAccessManager *threadNetworkAccessManager() {
    static thread_local QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        auto *nam = new QNetworkAccessManager;
        QThread *thread = QThread::currentThread();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == thread) {
            nam->setParent(app);
            applicationThreadManager() = nam;
            qRemovePostRoutine(releaseApplicationThreadManager);
            qAddPostRoutine(releaseApplicationThreadManager);
        } else {
            QObject::connect(
                thread, &QThread::finished, nam, [nam] { delete nam; }, Qt::DirectConnection);
        }
        shared = nam;
    }
    return shared.data();
}

TransportError cancelledError(const HttpRequest &request) {
    return TransportError(request, TransportErrorKind::Cancel, std::nullopt, nullptr, QStringLiteral("Запрос отменён"));
}

HttpClient::HttpClient(HttpClientOptions options) : HttpClient(threadNetworkAccessManager(), std::move(options)) {}

HttpClient::HttpClient(QNetworkAccessManager *nam, HttpClientOptions options) : m_state(std::make_shared<State>()) {
    m_state->nam = nam;
    m_state->options = std::move(options);
}

HttpClient::~HttpClient() { m_state->close(); }

const HttpClientOptions &HttpClient::options() const { return m_state->options; }

QNetworkAccessManager *HttpClient::networkAccessManager() const { return m_state->nam.data(); }

const std::vector<std::shared_ptr<Interceptor>> &HttpClient::interceptors() const { return m_state->interceptors; }

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
    m_state->interceptors.push_back(std::move(interceptor));
}

void HttpClient::insertInterceptor(std::size_t index, std::shared_ptr<Interceptor> interceptor) {
    auto &chain = m_state->interceptors;
    index = std::min(index, chain.size());
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(index), std::move(interceptor));
}

HttpRequest HttpClient::newRequest(const QByteArray &method, const QString &path) const {
    const HttpClientOptions &o = m_state->options;
    HttpRequest r;
    r.method = method;
    r.baseUrl = o.baseUrl;
    r.path = path;
    r.headers = o.defaultHeaders;
    r.timeouts = o.timeouts;
    return r;
}

void HttpClient::abortAll() { m_state->abortOpen(); }

bool HttpClient::isOpen(const Handle &client) {
    const auto state = client.lock();
    return state && !state->closed;
}

QCoro::Task<bool> HttpClient::pause(Handle client, std::chrono::milliseconds delay) {
    SharedResult<void> wake;
    {
        const auto state = client.lock();
        if (!state || state->closed)
            co_return false;
        std::erase_if(state->pauses, [](const SharedResult<void> &p) { return p.isCompleted(); });
        state->pauses.push_back(wake);
        QTimer::singleShot(delay, state->timers.get(), [wake]() mutable { wake.complete(); });
    }
    co_await wake;
    co_return isOpen(client);
}

namespace {

// Runs one phase call of one interceptor, inside that interceptor's queue when it has one. The
// queue guard lives in this frame, so it is released however the call ends.
QCoro::Task<RequestAction> callRequest(Interceptor &ic, HttpRequest &request) {
    AsyncLock::Guard guard;
    if (ic.isQueued())
        guard = co_await ic.queueOf(Interceptor::RequestPhase).lock();
    co_return co_await ic.onRequest(request);
}

QCoro::Task<ResponseAction> callResponse(Interceptor &ic, HttpResponse &response, const HttpRequest &request) {
    AsyncLock::Guard guard;
    if (ic.isQueued())
        guard = co_await ic.queueOf(Interceptor::ResponsePhase).lock();
    co_return co_await ic.onResponse(response, request);
}

QCoro::Task<ErrorAction> callError(std::shared_ptr<Interceptor> ic, TransportError error) {
    AsyncLock::Guard guard;
    if (ic->isQueued())
        guard = co_await ic->queueOf(Interceptor::ErrorPhase).lock();
    co_return co_await ic->onError(std::move(error));
}

// An exception of our family thrown inside the request or response phase becomes a transport
// error of kind "unknown" with that exception as its cause; anything else is a bug and escapes.
TransportError wrapThrown(const HttpRequest &request, std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const TransportError &e) {
        return e;
    } catch (const Exception &) {
        return TransportError(request, TransportErrorKind::Unknown, std::nullopt, thrown);
    }
}

// The whole chain on a client's state, held by value: the client may close while this runs, and
// each step after a wait then ends the call as "cancel" instead of going on.
QCoro::Task<HttpResponse> fetchOn(std::shared_ptr<HttpClient::State> state, HttpRequest request) {
    // Before the chain, so that what the interceptors time starts when the request may go out.
    co_await detail::whenNotHeld(state);
    if (state->closed)
        throw cancelledError(request);
    // A snapshot: an interceptor added while this call runs takes part from the next call on.
    const auto chain = state->interceptors;
    std::optional<TransportError> error;
    std::optional<HttpResponse> response;
    bool resolvedEarly = false;

    for (const auto &ic : chain) {
        if (!(ic->phases() & Interceptor::RequestPhase))
            continue;
        std::exception_ptr thrown;
        std::optional<RequestAction> action;
        try {
            // Only a queued interceptor needs the wrapper that holds its queue. (No co_await inside
            // a conditional expression: GCC 12 miscompiles that.)
            if (ic->isQueued())
                action = co_await callRequest(*ic, request);
            else
                action = co_await ic->onRequest(request);
        } catch (...) {
            thrown = std::current_exception();
        }
        if (state->closed)
            throw cancelledError(request);
        if (thrown) {
            error = wrapThrown(request, thrown);
            break;
        }
        if (std::holds_alternative<PassOn>(*action)) {
            continue;
        } else if (auto *resolved = std::get_if<HttpResponse>(&*action)) {
            response = std::move(*resolved);
            resolvedEarly = true;
            break;
        } else {
            throw std::get<Rejection>(std::move(*action)).error;
        }
    }

    if (!error && !response) {
        try {
            response = co_await detail::transmitOn(state, request);
        } catch (const TransportError &e) {
            error = e;
        }
        if (state->closed)
            throw cancelledError(request);
    }

    if (!error && response && !resolvedEarly) {
        for (const auto &ic : chain) {
            if (!(ic->phases() & Interceptor::ResponsePhase))
                continue;
            std::exception_ptr thrown;
            std::optional<ResponseAction> action;
            try {
                if (ic->isQueued())
                    action = co_await callResponse(*ic, *response, request);
                else
                    action = co_await ic->onResponse(*response, request);
            } catch (...) {
                thrown = std::current_exception();
            }
            if (state->closed)
                throw cancelledError(request);
            if (thrown) {
                error = wrapThrown(request, thrown);
                break;
            }
            if (!std::holds_alternative<PassOn>(*action)) {
                error = std::get<TransportError>(std::move(*action));
                break;
            }
        }
    }

    if (!error)
        co_return std::move(*response);

    for (const auto &ic : chain) {
        if (!(ic->phases() & Interceptor::ErrorPhase))
            continue;
        std::exception_ptr thrown;
        std::optional<ErrorAction> action;
        try {
            if (ic->isQueued())
                action = co_await callError(ic, *error);
            else
                action = co_await ic->onError(*error);
        } catch (const TransportError &e) {
            // A transport error thrown by an error handler is passed on in place of the old one.
            error = e;
        }
        if (state->closed)
            throw cancelledError(request);
        if (!action)
            continue;
        if (auto *next = std::get_if<TransportError>(&*action)) {
            error = std::move(*next);
        } else if (auto *resolved = std::get_if<HttpResponse>(&*action)) {
            co_return std::move(*resolved);
        } else {
            throw std::get<Rejection>(std::move(*action)).error;
        }
    }
    throw std::move(*error);
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) { return fetchOn(m_state, std::move(request)); }

QCoro::Task<HttpResponse> HttpClient::transmit(HttpRequest request) {
    return detail::transmitOn(m_state, std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::fetch(Handle client, HttpRequest request) {
    auto state = client.lock();
    if (!state || state->closed)
        throw cancelledError(request);
    co_return co_await fetchOn(std::move(state), std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::transmit(Handle client, HttpRequest request) {
    auto state = client.lock();
    if (!state || state->closed)
        throw cancelledError(request);
    co_return co_await detail::transmitOn(std::move(state), std::move(request));
}

} // namespace pylo::core
