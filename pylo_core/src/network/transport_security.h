#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include <QSslCertificate>
#include <QStringList>

namespace pylo::core {

struct AppConfig;

// Which peers a pinned client may talk to: the API host only with a pinned certificate
// (SHA-256 over the DER bytes, 64 lower-case hex digits), the product domain and its subdomains
// on the platform's chain and host-name validation alone, and nobody else.
class TransportSecurity {
public:
    TransportSecurity(QString apiHost, QStringList pins, QString productDomain);
    // The API host, its pins and the product domain of the configuration. Built once at start-up
    // and shared by every client that talks to the API server.
    static std::shared_ptr<const TransportSecurity> fromConfig(const AppConfig &config);

    // certificate: nullopt on a connection without TLS; a null certificate when it cannot be read.
    bool approve(const std::optional<QSslCertificate> &certificate, const QString &host) const;

    static QString fingerprint(const QSslCertificate &certificate);

    const QString &apiHost() const { return m_apiHost; }

private:
    QString m_apiHost;
    QStringList m_pins;
    QString m_productDomain;
    // The last pinned certificate that matched. Every answer on a connection is checked, and
    // hashing the certificate each time would cost more than the rest of the request; holding a
    // copy keeps its native object alive, so an equal handle really is the same certificate.
    mutable std::mutex m_cacheMutex;
    // Empty until a first approval: even an empty certificate loads the TLS library, and this
    // object is made at start-up, long before any connection.
    mutable std::optional<QSslCertificate> m_lastApproved;
};

} // namespace pylo::core
