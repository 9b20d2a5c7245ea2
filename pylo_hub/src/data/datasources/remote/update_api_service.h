#pragma once

#include <memory>

#include <QUrl>

#include "network/http_client.h"

namespace pylo::hub {

// The newest release record of a platform and channel, from the site server's "releases"
// records, through a client of its own: no token, no retry, the platform's certificate checks,
// redirects followed to HTTPS addresses only.
class UpdateApiService {
public:
    virtual ~UpdateApiService() = default;
    // The answer object; its "items" holds at most one record. Throws the transport error (its
    // cause set by the error checks), or core::JsonTypeError when the body is not a JSON object.
    virtual QCoro::Task<core::Json> getLatestRelease(QString channel, QString platform) = 0;
};

class UpdateApiServiceImpl final : public UpdateApiService {
public:
    static inline const QString kDefaultChannel = QStringLiteral("stable");

    UpdateApiServiceImpl(QUrl siteBase, core::ExtraCertificates extraCaCertificates = {});
    ~UpdateApiServiceImpl() override;

    QCoro::Task<core::Json> getLatestRelease(QString channel, QString platform) override;

    // The channel as it may enter the filter: letters, digits, ".", "_" and "-" only; anything
    // else (a quote that would end the value, "&&" that would add a term) gives the default.
    static QString safeChannel(const QString &channel);
    static QString releaseFilter(const QString &channel, const QString &platform);

private:
    std::unique_ptr<core::HttpClient> m_http;
};

} // namespace pylo::hub
