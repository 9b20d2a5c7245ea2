/*
 * Sends JSON calls to the API server and turns every outcome into a JSON object or an exception.
 * Each verb builds a request and hands it to send, which first waits for the stored tokens to be
 * read, then runs the request through the interceptor chain and checks the answer's shape. The
 * tokens live in a State that the interceptors reach by weak pointers; token changes go to memory
 * first and to the secure store afterwards. Destroying the client marks the State closed, wakes
 * the waiting calls and only then drops the HTTP client.
 */
#include "network/pylo_api_client.h"

#include "error/app_exception.h"
#include "network/auth_interceptor.h"
#include "network/error_interceptor.h"
#include "platform/app_config.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::core {

ApiClientOptions ApiClientOptions::fromConfig(const AppConfig &config, std::shared_ptr<const TransportSecurity> security) {
    ApiClientOptions o;
    o.baseUrl = config.apiBaseUrl;
    o.security = std::move(security);
    o.extraCaCertificates = config.extraCaCertificates;
    return o;
}

struct PyloApiClientImpl::State {
    std::shared_ptr<SecureTokenStorage> store;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    // Present while the stored tokens are being read; its presence is what makes send wait.
    // loadTokens removes it once the tokens are in place.
    std::optional<SharedResult<void>> pendingTokenLoad;
    StreamController<Unit> sessionExpired;
    bool closed = false;
};

PyloApiClientImpl::PyloApiClientImpl(std::shared_ptr<SecureTokenStorage> tokenStore, ApiClientOptions options,
                                     QObject *parent)
    : QObject(parent), m_state(std::make_shared<State>()) {
    m_state->store = std::move(tokenStore);
    HttpClientOptions http;
    http.baseUrl = options.baseUrl;
    http.timeouts = options.timeouts;
    http.defaultHeaders = {{"content-type", "application/json"}, {"accept", "application/json"}};
    http.security = options.security;
    http.extraCaCertificates = options.extraCaCertificates;
    http.maxResponseBytes = options.maxResponseBytes;
    m_http = std::make_unique<HttpClient>(http);

    // The interceptors outlive this object while a call runs: they reach its state weakly.
    const std::weak_ptr<State> weak = m_state;
    AuthInterceptor::Callbacks callbacks;
    // Looks the token up at the time of the call, so a token set later is seen without rebuilding
    // the chain. Once the state is gone there is simply no token.
    callbacks.accessToken = [weak] {
        const auto s = weak.lock();
        return s ? s->accessToken : std::nullopt;
    };
    callbacks.refreshToken = [weak] {
        const auto s = weak.lock();
        return s ? s->refreshToken : std::nullopt;
    };
    callbacks.refreshFailed = [weak] { return endSession(weak); };
    callbacks.tokensRefreshed = [weak](QString access, QString refresh) -> QCoro::Task<void> {
        return storeTokens(weak, std::move(access), std::move(refresh));
    };
    AuthInterceptor::Options authOptions;
    authOptions.baseUrl = options.baseUrl;
    authOptions.repeatTimeouts = options.timeouts;
    // The middle timeout is zero for refresh calls, while the other two follow the client's: the
    // defaults of 15 s each become 15 s, 0 and 15 s.
    authOptions.refreshTimeouts =
        HttpTimeouts{options.timeouts.connect, std::chrono::milliseconds(0), options.timeouts.receive};
    authOptions.checkAnswer = &ErrorInterceptor::checkAnswer;

    // The order matters, as errors visit the chain from the front: RetryInterceptor comes last and
    // sees only those that the two before it passed on, not ones they resolved or rejected.
    m_http->addInterceptor(
        std::make_shared<AuthInterceptor>(m_http->handle(), std::move(callbacks), std::move(authOptions)));
    m_http->addInterceptor(std::make_shared<ErrorInterceptor>());
    m_http->addInterceptor(std::make_shared<RetryInterceptor>(m_http->handle(), options.retry));

    // Must exist before loadTokens is called: the task starts at once and may remove it again
    // before the call returns. The task gets its own copy, so it can still wake the waiting calls
    // after that.
    m_state->pendingTokenLoad.emplace();
    detach(loadTokens(m_state, *m_state->pendingTokenLoad, m_state->store), lcApi());
}

PyloApiClientImpl::~PyloApiClientImpl() {
    // Set before the waiting calls wake, because send tests it right after its wait and would
    // otherwise go on to use the HTTP client.
    m_state->closed = true;
    // Calls waiting for the stored tokens wake up and see the client closed.
    if (m_state->pendingTokenLoad)
        m_state->pendingTokenLoad->complete();
    m_http.reset();
}

std::optional<QString> PyloApiClientImpl::accessToken() const { return m_state->accessToken; }

Stream<Unit> PyloApiClientImpl::onSessionExpired() const { return m_state->sessionExpired.stream(); }

// Holds the state only weakly while the store is read, so a slow store does not keep a destroyed
// client's state alive. The store itself is held by the parameter.
QCoro::Task<void> PyloApiClientImpl::loadTokens(std::weak_ptr<State> state, SharedResult<void> pending,
                                                std::shared_ptr<SecureTokenStorage> store) {
    std::optional<QString> access;
    std::optional<QString> refresh;
    try {
        access = co_await store->getAccessToken();
        refresh = co_await store->getRefreshToken();
    } catch (const std::exception &e) {
        qCDebug(lcApi).noquote() << "PyloApiClient: loading the initial tokens failed:" << e.what();
        // Both go, even if only one read failed: an access token that was read is dropped when the
        // refresh token cannot be, so the pair is taken whole or not at all.
        access.reset();
        refresh.reset();
    }
    if (const auto s = state.lock(); s && !s->closed) {
        // A login that finished while the store was read wins over the stored values.
        if (!s->accessToken)
            s->accessToken = access;
        if (!s->refreshToken)
            s->refreshToken = refresh;
        // Removed before the waiting calls wake, so that calls made from then on go straight
        // through.
        s->pendingTokenLoad.reset();
    }
    // Outside the check above, so calls are woken whether the load succeeded, failed or found the
    // client closed.
    pending.complete();
}

// The request is built at once, but send receives the state and the HTTP handle by value, so the
// returned task does not depend on this object. The two flags travel in the request's extra
// values, where the interceptors look for them.
QCoro::Task<Json> PyloApiClientImpl::get(QString path, QueryParams queryParams, bool skipAuth, bool skipRetry) {
    HttpRequest r = m_http->newRequest("GET", path);
    r.query = std::move(queryParams);
    r.extra.insert(QStringLiteral("skipAuth"), skipAuth);
    r.extra.insert(QStringLiteral("skipRetry"), skipRetry);
    return send(m_state, m_http->handle(), std::move(r));
}

QCoro::Task<Json> PyloApiClientImpl::post(QString path, std::optional<Json> body, bool skipAuth, bool skipRetry) {
    HttpRequest r = m_http->newRequest("POST", path);
    // Without a value the body stays as newRequest made it; an explicit JSON null is a value and
    // is set as the body.
    if (body)
        r.body = std::move(*body);
    r.extra.insert(QStringLiteral("skipAuth"), skipAuth);
    r.extra.insert(QStringLiteral("skipRetry"), skipRetry);
    return send(m_state, m_http->handle(), std::move(r));
}

QCoro::Task<Json> PyloApiClientImpl::patch(QString path, Json body) {
    HttpRequest r = m_http->newRequest("PATCH", path);
    r.body = std::move(body);
    r.extra.insert(QStringLiteral("skipAuth"), false);
    r.extra.insert(QStringLiteral("skipRetry"), false);
    return send(m_state, m_http->handle(), std::move(r));
}

QCoro::Task<Json> PyloApiClientImpl::del(QString path) {
    HttpRequest r = m_http->newRequest("DELETE", path);
    r.extra.insert(QStringLiteral("skipAuth"), false);
    r.extra.insert(QStringLiteral("skipRetry"), false);
    return send(m_state, m_http->handle(), std::move(r));
}

namespace {
// Picks the first text that is not blank: the error's own message, then its cause, then a fixed
// sentence. A message of two spaces with no cause therefore gives the fixed sentence.
QString errorText(const TransportError &e) {
    if (auto m = e.transportMessage(); m && !m->trimmed().isEmpty())
        return m->trimmed();
    if (e.cause()) {
        QString c = textFormOf(e.cause()).trimmed();
        if (!c.isEmpty())
            return c;
    }
    return QStringLiteral("Нет соединения с сервером");
}

// Names the body's type for the error message. The response must have a body, since one that is
// not text is read as JSON without a further check.
QString bodyTypeName(const HttpResponse &r) {
    if (r.text())
        return QStringLiteral("текст");
    const Json &j = *r.json();
    switch (j.type()) {
    case Json::value_t::array:
        return QStringLiteral("список");
    case Json::value_t::string:
        return QStringLiteral("строка");
    case Json::value_t::boolean:
        return QStringLiteral("логическое значение");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return QStringLiteral("число");
    case Json::value_t::null:
        return QStringLiteral("null");
    default:
        return QStringLiteral("неизвестный тип");
    }
}
} // namespace

// Accepts an object as it is and an empty array as an empty object: [] becomes {}, while [1], a
// number or plain text throws with the type found. A missing body throws as well.
Json PyloApiClientImpl::processResponse(HttpResponse response) {
    if (!response.hasBody())
        throw ServerException(QStringLiteral("Сервер вернул пустой ответ"));
    if (Json *j = std::get_if<Json>(&response.body)) {
        if (j->is_array() && j->empty())
            return Json::object();
        if (j->is_object())
            return std::move(*j);
    }
    throw ServerException(QStringLiteral("Ожидался JSON объект, получен: ") + bodyTypeName(response));
}

QCoro::Task<Json> PyloApiClientImpl::send(std::shared_ptr<State> state, HttpClient::Handle http, HttpRequest request) {
    std::exception_ptr failure;
    try {
        if (state->pendingTokenLoad) {
            // A copy, because loadTokens removes the original from the state while this call is
            // still waiting on it.
            SharedResult<void> pending = *state->pendingTokenLoad;
            co_await pending;
        }
        // Thrown inside the try, so a cancellation is translated below like any other failure.
        if (state->closed)
            throw cancelledError(request);
        // Let go before the request runs, so a call in flight does not keep the tokens of a
        // destroyed client; the interceptors' weak pointers then find nothing.
        state.reset();
        HttpResponse response = co_await HttpClient::fetch(http, std::move(request));
        co_return processResponse(std::move(response));
    } catch (...) {
        failure = std::current_exception();
    }
    // Sorts the stored failure by type. An AppException carried as the cause of a transport error
    // is unpacked and reaches the caller unchanged; what is not yet an AppException becomes a
    // ServerException.
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError &e) {
        if (exceptionIs<AppException>(e.cause()))
            std::rethrow_exception(e.cause());
        // Stays empty when no answer came, which lets callers tell a refused connection from, say,
        // a 502.
        std::optional<int> status;
        if (e.response())
            status = e.response()->statusCode;
        throw ServerException(QStringLiteral("Ошибка сети при выполнении запроса: ") + errorText(e), status);
    } catch (const AppException &) {
        throw;
    } catch (const std::exception &e) {
        const auto *ours = dynamic_cast<const Exception *>(&e);
        throw ServerException(QStringLiteral("Непредвиденная ошибка клиента: ") +
                              (ours ? ours->textForm() : QString::fromUtf8(e.what())));
    } catch (...) {
        throw ServerException(QStringLiteral("Непредвиденная ошибка клиента: Unknown error"));
    }
}

QCoro::Task<void> PyloApiClientImpl::setTokens(QString accessToken, std::optional<QString> refreshToken) {
    return storeTokens(m_state, std::move(accessToken), std::move(refreshToken));
}

QCoro::Task<void> PyloApiClientImpl::clearTokens() { return forgetTokens(m_state); }

// Memory is updated before the save is awaited, so requests sent meanwhile already carry the new
// access token. Without a new refresh token the one in memory is kept. Only the store is held
// across the wait, not the state.
QCoro::Task<void> PyloApiClientImpl::storeTokens(std::weak_ptr<State> state, QString accessToken,
                                                 std::optional<QString> refreshToken) {
    std::shared_ptr<SecureTokenStorage> store;
    if (const auto s = state.lock()) {
        s->accessToken = accessToken;
        if (refreshToken)
            s->refreshToken = refreshToken;
        store = s->store;
    }
    if (store)
        co_await store->saveTokens(std::move(accessToken), std::move(refreshToken));
}

QCoro::Task<void> PyloApiClientImpl::forgetTokens(std::weak_ptr<State> state) {
    std::shared_ptr<SecureTokenStorage> store;
    if (const auto s = state.lock()) {
        s->accessToken.reset();
        s->refreshToken.reset();
        store = s->store;
    }
    if (store)
        co_await store->clearTokens();
}

// The tokens leave memory at once, so that no request takes them again, then the secure store; only
// then is the session said to have expired. Whatever follows that (the sign-in page, the end of the
// program a moment later) finds no token left to send at the next start.
QCoro::Task<void> PyloApiClientImpl::endSession(std::weak_ptr<State> state) {
    // A closed client leaves the stored tokens alone: a refresh that fails because the program is
    // ending must not sign the user out.
    if (const auto s = state.lock(); !s || s->closed)
        co_return;
    try {
        co_await forgetTokens(state);
    } catch (...) {
        qCWarning(lcApi).noquote() << "PyloApiClient: the stored tokens could not be cleared:"
                                   << textFormOf(std::current_exception());
    }
    // Checked again, since the client may have been destroyed while the store was being cleared. A
    // failed clearing is logged above and does not hold the event back.
    if (const auto s = state.lock(); s && !s->closed)
        s->sessionExpired.add(unit);
}

void PyloApiClientImpl::addAnalyticsInterceptor(std::shared_ptr<AnalyticsInterceptor> interceptor) {
    // Placed at the front, so it sees requests, answers and errors before the other interceptors
    // change, resolve or reject them.
    m_http->insertInterceptor(0, std::move(interceptor));
}

} // namespace pylo::core
