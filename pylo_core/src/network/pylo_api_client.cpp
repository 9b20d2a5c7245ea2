#include "network/pylo_api_client.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include "error/app_exception.h"
#include "network/auth_interceptor.h"
#include "network/error_interceptor.h"
#include "platform/app_config.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::core {

ApiClientOptions ApiClientOptions::fromConfig(const AppConfig &config) {
    ApiClientOptions o;
    o.baseUrl = config.apiBaseUrl;
    o.security = std::make_shared<TransportSecurity>(config.apiBaseUrl.host(), config.apiCertPins, config.productDomain);
    o.extraCaCertificates = config.extraCaCertificates;
    return o;
}

PyloApiClientImpl::PyloApiClientImpl(std::shared_ptr<SecureTokenStorage> tokenStore, ApiClientOptions options,
                                     QObject *parent)
    : QObject(parent), m_tokenStore(std::move(tokenStore)), m_nam(new QNetworkAccessManager(this)) {
    HttpClientOptions http;
    http.baseUrl = options.baseUrl;
    http.timeouts = options.timeouts;
    http.defaultHeaders = {{"content-type", "application/json"}, {"accept", "application/json"}};
    http.security = options.security;
    http.extraCaCertificates = options.extraCaCertificates;
    http.maxResponseBytes = options.maxResponseBytes;
    m_http = std::make_unique<HttpClient>(m_nam, http);

    AuthInterceptor::Callbacks callbacks;
    callbacks.accessToken = [this] { return m_accessToken; };
    callbacks.refreshToken = [this] { return m_refreshToken; };
    callbacks.refreshFailed = [this] {
        // The in-memory tokens are gone at once; the stored ones follow.
        detach(clearTokens(), lcApi());
        m_sessionExpired.add(unit);
    };
    callbacks.tokensRefreshed = [this](QString access, QString refresh) -> QCoro::Task<void> {
        return setTokens(std::move(access), std::move(refresh));
    };
    AuthInterceptor::Options authOptions;
    authOptions.baseUrl = options.baseUrl;
    authOptions.security = options.security;
    authOptions.extraCaCertificates = options.extraCaCertificates;
    authOptions.repeatTimeouts = options.timeouts;
    authOptions.refreshTimeouts = HttpTimeouts{options.timeouts.connect, std::chrono::milliseconds(0), options.timeouts.receive};
    authOptions.checkAnswer = &ErrorInterceptor::checkAnswer;

    m_http->addInterceptor(std::make_shared<AuthInterceptor>(m_nam, std::move(callbacks), std::move(authOptions)));
    m_http->addInterceptor(std::make_shared<ErrorInterceptor>());
    m_http->addInterceptor(std::make_shared<RetryInterceptor>(m_http.get(), options.retry));

    m_pendingTokenLoad.emplace();
    detach(loadTokens(), lcApi());
}

PyloApiClientImpl::~PyloApiClientImpl() { m_http->abortAll(); }

QCoro::Task<void> PyloApiClientImpl::loadTokens() {
    SharedResult<void> pending = *m_pendingTokenLoad;
    QPointer<PyloApiClientImpl> self(this);
    auto store = m_tokenStore;
    std::optional<QString> access;
    std::optional<QString> refresh;
    try {
        access = co_await store->getAccessToken();
        refresh = co_await store->getRefreshToken();
    } catch (const std::exception &e) {
        qCDebug(lcApi).noquote() << "PyloApiClient: loading the initial tokens failed:" << e.what();
        access.reset();
        refresh.reset();
    }
    if (self) {
        // A login that finished while the store was read wins over the stored values.
        if (!self->m_accessToken)
            self->m_accessToken = access;
        if (!self->m_refreshToken)
            self->m_refreshToken = refresh;
        self->m_pendingTokenLoad.reset();
    }
    pending.complete();
}

QCoro::Task<Json> PyloApiClientImpl::get(QString path, QueryParams queryParams, bool skipAuth, bool skipRetry) {
    HttpRequest r = m_http->newRequest("GET", path);
    r.query = std::move(queryParams);
    r.extra.insert(QStringLiteral("skipAuth"), skipAuth);
    r.extra.insert(QStringLiteral("skipRetry"), skipRetry);
    return send(std::move(r));
}

QCoro::Task<Json> PyloApiClientImpl::post(QString path, std::optional<Json> body, bool skipAuth, bool skipRetry) {
    HttpRequest r = m_http->newRequest("POST", path);
    if (body)
        r.body = std::move(*body);
    r.extra.insert(QStringLiteral("skipAuth"), skipAuth);
    r.extra.insert(QStringLiteral("skipRetry"), skipRetry);
    return send(std::move(r));
}

QCoro::Task<Json> PyloApiClientImpl::patch(QString path, Json body) {
    HttpRequest r = m_http->newRequest("PATCH", path);
    r.body = std::move(body);
    r.extra.insert(QStringLiteral("skipAuth"), false);
    r.extra.insert(QStringLiteral("skipRetry"), false);
    return send(std::move(r));
}

QCoro::Task<Json> PyloApiClientImpl::del(QString path) {
    HttpRequest r = m_http->newRequest("DELETE", path);
    r.extra.insert(QStringLiteral("skipAuth"), false);
    r.extra.insert(QStringLiteral("skipRetry"), false);
    return send(std::move(r));
}

namespace {
QString errorText(const TransportError &e) {
    if (auto m = e.transportMessage(); m && !m->trimmed().isEmpty())
        return m->trimmed();
    if (e.cause()) {
        const QString c = textFormOf(e.cause()).trimmed();
        if (!c.isEmpty())
            return c;
    }
    return QStringLiteral("Нет соединения с сервером");
}

QString bodyTypeName(const HttpResponse &r) {
    if (r.text())
        return QStringLiteral("текст");
    const Json &j = *r.json();
    switch (j.type()) {
    case Json::value_t::array: return QStringLiteral("список");
    case Json::value_t::string: return QStringLiteral("строка");
    case Json::value_t::boolean: return QStringLiteral("логическое значение");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return QStringLiteral("число");
    case Json::value_t::null: return QStringLiteral("null");
    default: return QStringLiteral("неизвестный тип");
    }
}
} // namespace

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

QCoro::Task<Json> PyloApiClientImpl::send(HttpRequest request) {
    if (m_pendingTokenLoad) {
        SharedResult<void> pending = *m_pendingTokenLoad;
        co_await pending;
    }
    std::exception_ptr failure;
    try {
        HttpResponse response = co_await m_http->fetch(std::move(request));
        co_return processResponse(std::move(response));
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError &e) {
        if (exceptionIs<AppException>(e.cause()))
            std::rethrow_exception(e.cause());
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
    m_accessToken = accessToken;
    if (refreshToken)
        m_refreshToken = refreshToken;
    auto store = m_tokenStore;
    co_await store->saveTokens(std::move(accessToken), std::move(refreshToken));
}

QCoro::Task<void> PyloApiClientImpl::clearTokens() {
    m_accessToken.reset();
    m_refreshToken.reset();
    auto store = m_tokenStore;
    co_await store->clearTokens();
}

void PyloApiClientImpl::addAnalyticsInterceptor(std::shared_ptr<AnalyticsInterceptor> interceptor) {
    m_http->insertInterceptor(0, std::move(interceptor));
}

} // namespace pylo::core
