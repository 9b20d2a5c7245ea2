#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "network/http_client.h"
#include "network/pylo_api_client.h"

namespace pylo::hub {

// The themes service: the shared catalog, its installs and likes, and the theme editor's image
// upload. Every operation answers the body as a JSON object; a body of another kind is answered
// as {"data": body}.
class ThemesApiService {
public:
    virtual ~ThemesApiService() = default;
    static constexpr int kPageSize = 20;

    // An empty search or category is not sent.
    virtual QCoro::Task<core::Json> getAllThemes(qint64 page, std::optional<QString> search,
                                                 std::optional<QString> category) = 0;
    virtual QCoro::Task<core::Json> installTheme(qint64 id) = 0;
    virtual QCoro::Task<core::Json> likeTheme(qint64 id) = 0;
    virtual QCoro::Task<core::Json> uploadImage(QString fileName, QByteArray bytes) = 0;
    // Where the service is: what a relative image address it answers is joined to.
    virtual QUrl serviceBase() const = 0;
};

// Over an HTTP client of its own: no token refresh, no retry, the platform's certificate checks.
// The API server's access token is read anew for each call that needs it, and goes only to a
// themes service reached over HTTPS under the product domain: anywhere else it would hand the
// user's session to a host the application does not vouch for.
class ThemesApiServiceImpl final : public ThemesApiService {
public:
    static constexpr const char *kLogger = "THEMES_API";

    ThemesApiServiceImpl(std::shared_ptr<core::PyloApiClient> client, QUrl themesBase, QString productDomain,
                         core::ExtraCertificates extraCaCertificates = {});
    ~ThemesApiServiceImpl() override;

    QCoro::Task<core::Json> getAllThemes(qint64 page, std::optional<QString> search,
                                         std::optional<QString> category) override;
    QCoro::Task<core::Json> installTheme(qint64 id) override;
    QCoro::Task<core::Json> likeTheme(qint64 id) override;
    QCoro::Task<core::Json> uploadImage(QString fileName, QByteArray bytes) override;
    QUrl serviceBase() const override { return m_http->options().baseUrl; }

    // Whether a service at `base` may be given the user's token.
    static bool mayCarryToken(const QUrl &base, const QString &productDomain);

private:
    QCoro::Task<core::Json> get(QString path, core::QueryParams query, bool withAuth);
    core::HttpRequest authorised(core::HttpRequest request, bool withAuth) const;

    std::shared_ptr<core::PyloApiClient> m_client;
    bool m_tokenAllowed;
    std::unique_ptr<core::HttpClient> m_http;
};

} // namespace pylo::hub
