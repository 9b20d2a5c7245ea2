/*
 * Talks to the themes service and answers each operation with a JSON object. The public operations
 * build a request, authorised() adds the user's token where that is permitted, and the free
 * coroutine send() performs the call and shapes the answer. Transport failures pass through
 * rethrowAsServiceError, which picks the exception by status. Whether the token may travel is
 * settled once, in the constructor.
 */
#include "data/datasources/remote/themes_api_service.h"

#include <QLoggingCategory>
#include <QMimeDatabase>

#include "error/app_exception.h"
#include "platform/log_channels.h"
#include "utils/input_limits.h"
#include "utils/json_read.h"

namespace pylo::hub {

using core::Json;
using namespace std::chrono_literals;

namespace {

const QLoggingCategory &themesApiLog() { return core::logChannel(QString::fromLatin1(ThemesApiServiceImpl::kLogger)); }

const QString kUploadPath = QStringLiteral("/api/themes/upload-image");

// What each operation answers: the body as an object, anything else under "data".
Json asObject(const core::HttpResponse &response) {
    // An array body [1, 2] comes out as {"data": [1, 2]}, while an object passes unchanged.
    if (const Json *body = response.json()) {
        if (body->is_object())
            return *body;
        Json wrapped = Json::object();
        wrapped["data"] = *body;
        return wrapped;
    }
    // A body that is not JSON is kept as a string under "data", and one with no text either gives
    // {"data": null}, so the result is an object in each case.
    Json wrapped = Json::object();
    if (const QString *text = response.text())
        wrapped["data"] = text->toStdString();
    else
        wrapped["data"] = nullptr;
    return wrapped;
}

// The service's own "error" text of an answer, when it sent one.
std::optional<QString> errorOfBody(const core::HttpResponse &response) {
    const Json *body = response.json();
    // The presence of the key decides, not its value: whatever "error" holds is turned into text.
    if (!body || !body->is_object() || !body->contains("error"))
        return std::nullopt;
    return core::json::textForm(body->at("error"));
}

// Selects the wording of a failure, and whether 403, 404 and 429 get messages of their own.
enum class Call { get, upload };

// Turns an answer the service refused into the exception whose text the user sees. A call that
// got no answer at all (no connection, a time-out) is passed on as it is, so the failure mapper
// tells the user about the connection rather than about the service.
[[noreturn]] void rethrowAsServiceError(const core::TransportError &error, Call call, const QString &path) {
    qCWarning(themesApiLog()).noquote() << QStringLiteral("ThemesApiService %1 %2 failed: %3")
                                               .arg(call == Call::get ? QStringLiteral("GET") : QStringLiteral("POST"), path,
                                                    error.message());
    const std::optional<core::HttpResponse> &response = error.response();
    if (!response || !response->statusCode)
        throw error;
    // The checks run from the particular to the general, and the first match wins. A 404 on a read
    // says that the theme was not found, while a 404 on an upload falls through to the service's
    // own text. A 503 gives the fixed "temporarily unavailable" text even when its body carries an
    // "error".
    const int status = *response->statusCode;
    if (status == 401)
        throw core::ServerException(call == Call::get ? QStringLiteral("Не авторизован для доступа к микросервису тем")
                                                      : QStringLiteral("Не авторизован для загрузки изображения"),
                                    401);
    if (call == Call::get) {
        if (status == 403)
            throw core::ServerException(QStringLiteral("Недостаточно прав для выполнения действия"), 403);
        if (status == 404)
            throw core::ServerException(QStringLiteral("Тема не найдена"), 404);
        if (status == 429)
            throw core::RateLimitException(QStringLiteral("Слишком много запросов к микросервису тем"));
    }
    if (status >= 500)
        throw core::ServerException(QStringLiteral("Микросервис тем временно недоступен. Попробуйте позже."), status);
    if (const std::optional<QString> text = errorOfBody(*response))
        throw core::ServerException(*text);
    if (const std::optional<QString> own = error.transportMessage(); own && !own->isEmpty())
        throw core::ServerException(*own);
    throw core::ServerException(call == Call::get ? QStringLiteral("Ошибка запроса к микросервису тем")
                                                  : QStringLiteral("Ошибка загрузки изображения"));
}

// Everything is taken by value, so the coroutine's frame owns the handle and the request and needs
// no pointer to the service object after it suspends.
QCoro::Task<Json> send(core::HttpClient::Handle http, core::HttpRequest request, Call call) {
    // Copied before the request is moved into fetch, because the log line of a failure still needs
    // it.
    const QString path = request.path;
    try {
        const core::HttpResponse response = co_await core::HttpClient::fetch(std::move(http), std::move(request));
        co_return asObject(response);
    } catch (const core::TransportError &error) {
        // This call does not return, so the branch needs no co_return.
        rethrowAsServiceError(error, call, path);
    }
}

} // namespace

// The token decision reads themesBase in the initialiser list, before the body moves that address
// into the options. Deciding it after the move would judge an emptied URL.
ThemesApiServiceImpl::ThemesApiServiceImpl(std::shared_ptr<core::PyloApiClient> client, QUrl themesBase,
                                           QString productDomain, core::ExtraCertificates extraCaCertificates)
    : m_client(std::move(client)), m_tokenAllowed(mayCarryToken(themesBase, productDomain)) {
    core::HttpClientOptions o;
    o.baseUrl = std::move(themesBase);
    o.timeouts = core::HttpTimeouts{15s, 30s, 30s};
    o.defaultHeaders["content-type"] = "application/json";
    o.extraCaCertificates = std::move(extraCaCertificates);
    m_http = std::make_unique<core::HttpClient>(o);
    if (!m_tokenAllowed)
        qCInfo(themesApiLog()).noquote() << "The themes service is not an HTTPS host under the product domain; its calls go"
                                            " without the user's token";
}

// The client's end cancels the calls still open.
ThemesApiServiceImpl::~ThemesApiServiceImpl() = default;

// With the domain "a.b", the hosts "a.b" and "x.a.b" pass but "xa.b" does not, because the suffix
// test includes the dot. Both sides are lower-cased first, so case makes no difference.
bool ThemesApiServiceImpl::mayCarryToken(const QUrl &base, const QString &productDomain) {
    const QString domain = productDomain.trimmed().toLower();
    // An empty domain refuses every host; without this test it would equal the empty host of a URL
    // that has none.
    if (domain.isEmpty() || base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = base.host().toLower();
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

// A missing client or an empty token is not an error here: the request goes out without the header
// and the service decides how to answer.
core::HttpRequest ThemesApiServiceImpl::authorised(core::HttpRequest request, bool withAuth) const {
    if (!withAuth || !m_tokenAllowed || !m_client)
        return request;
    const std::optional<QString> token = m_client->accessToken();
    if (token && !token->isEmpty())
        request.setHeader("authorization", "Bearer " + token->toUtf8());
    return request;
}

// A plain function, not a coroutine: the request is complete before send() starts, so nothing here
// reads this object later.
QCoro::Task<Json> ThemesApiServiceImpl::get(QString path, core::QueryParams query, bool withAuth) {
    core::HttpRequest request = m_http->newRequest("GET", path);
    request.query = std::move(query);
    return send(m_http->handle(), authorised(std::move(request), withAuth), Call::get);
}

QCoro::Task<Json> ThemesApiServiceImpl::getAllThemes(qint64 page, std::optional<QString> search,
                                                     std::optional<QString> category) {
    core::QueryParams query{{QStringLiteral("page"), QString::number(page)},
                            {QStringLiteral("limit"), QString::number(kPageSize)}};
    if (search && !search->isEmpty())
        query.emplace_back(QStringLiteral("search"), *search);
    if (category && !category->isEmpty())
        query.emplace_back(QStringLiteral("category"), *category);
    // The catalogue is asked for without the user's token, unlike the install, like and upload
    // calls.
    return get(QStringLiteral("/api/themes/all"), std::move(query), false);
}

// Sent as a GET with the id in the query, as likeTheme is, so a refusal gets the messages for
// reads.
QCoro::Task<Json> ThemesApiServiceImpl::installTheme(qint64 id) {
    return get(QStringLiteral("/api/themes/install"), {{QStringLiteral("id"), QString::number(id)}}, true);
}

QCoro::Task<Json> ThemesApiServiceImpl::likeTheme(qint64 id) {
    return get(QStringLiteral("/api/themes/like"), {{QStringLiteral("id"), QString::number(id)}}, true);
}

QCoro::Task<Json> ThemesApiServiceImpl::uploadImage(QString fileName, QByteArray bytes) {
    core::HttpRequest request = m_http->newRequest("POST", kUploadPath);
    core::MultipartField field;
    field.name = QStringLiteral("image");
    // The type is worked out from both the name and the content, so this must come before the two
    // moves below empty them.
    field.mimeType = QMimeDatabase().mimeTypeForFileNameAndData(fileName, bytes).name().toLatin1();
    field.fileName = std::move(fileName);
    field.data = std::move(bytes);
    request.body = std::vector<core::MultipartField>{std::move(field)};
    // The answer is the picture's address and no more.
    request.maxResponseBytes = core::limits::kUploadAnswerBytes;
    // The client writes "multipart/form-data" with its boundary.
    return send(m_http->handle(), authorised(std::move(request), true), Call::upload);
}

} // namespace pylo::hub
