/*
 * Decides from the peer's certificate and the host name whether a connection may go on. The
 * constructor folds the API host, the pins and the product domain to lower case once, so approve()
 * can compare plain strings. approve() checks the API host against the pins first and the product
 * domain after that, and refuses other hosts. The last certificate that matched is shared between
 * calls and threads under a mutex.
 */
#include "network/transport_security.h"

#include <QCryptographicHash>

#include "platform/app_config.h"
#include "platform/log_channels.h"

namespace pylo::core {

TransportSecurity::TransportSecurity(QString apiHost, QStringList pins, QString productDomain)
    : m_apiHost(std::move(apiHost).toLower()), m_productDomain(std::move(productDomain).toLower()) {
    for (const auto &p : pins)
        m_pins << p.trimmed().toLower();
}

std::shared_ptr<const TransportSecurity> TransportSecurity::fromConfig(const AppConfig &config) {
    return std::make_shared<const TransportSecurity>(config.apiBaseUrl.host(), config.apiCertPins, config.productDomain);
}

QString TransportSecurity::fingerprint(const QSslCertificate &certificate) {
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

bool TransportSecurity::approve(const std::optional<QSslCertificate> &certificate, const QString &rawHost) const {
    if (!certificate)
        return false;
    const QString host = rawHost.isLower() ? rawHost : rawHost.toLower();
    if (host == m_apiHost) {
        if (!certificate->isNull()) {
            std::lock_guard lock(m_cacheMutex);
            if (m_lastApproved && !m_lastApproved->isNull() && m_lastApproved->handle() == certificate->handle())
                return true;
        }
        // A null certificate becomes empty bytes here, so it takes the same refusal as one that
        // gives no DER data.
        const QByteArray der = certificate->isNull() ? QByteArray() : certificate->toDer();
        if (der.isEmpty()) {
            qCDebug(lcApi).noquote() << "Security Error: Could not parse certificate: пустой или повреждённый сертификат";
            return false;
        }
        const QString fp = QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex());
        if (m_pins.contains(fp)) {
            std::lock_guard lock(m_cacheMutex);
            m_lastApproved = *certificate;
            return true;
        }
        qCDebug(lcApi).noquote() << QStringLiteral("Security Error: Invalid certificate fingerprint: ") + fp +
                                        QStringLiteral(" for host: ") + host;
        return false;
    }
    // The leading dot keeps the match on a whole label: with pylo.example, a.pylo.example passes
    // and notpylo.example does not. The API host has returned above, so a failed pin cannot pass
    // as a subdomain.
    if (!m_productDomain.isEmpty() && (host == m_productDomain || host.endsWith(QLatin1Char('.') + m_productDomain)))
        return true;
    return false;
}

} // namespace pylo::core
