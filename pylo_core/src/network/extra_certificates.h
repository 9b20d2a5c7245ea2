#pragma once

#include <memory>

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace pylo::core {

// Certificate authorities trusted in addition to the system's: given as they are, or read from a
// PEM file the first time they are asked for. Reading a certificate loads the TLS library, which
// the program loads only with its first request, not while it starts. Copies share one reading,
// which happens once, on whichever thread asks first.
class ExtraCertificates {
public:
    ExtraCertificates() = default;
    ExtraCertificates(QList<QSslCertificate> certificates); // NOLINT: a list is a set given as it is
    static ExtraCertificates fromFile(QString path);

    // Whether there are certificates given, or a file to read them from (which may turn out to
    // hold none).
    bool isSet() const;
    // The certificates. A file that cannot be read, is larger than any bundle or holds no PEM
    // certificate gives none, which is logged once on PYLO_HUB_CONFIG.
    QList<QSslCertificate> list() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Makes `certificates` trusted by every TLS request that starts from baseTlsConfiguration() (every
// client's, the pictures' included), in addition to the system's: they are read and added to the
// default configuration the first time one asks for it.
void trustForEveryRequest(ExtraCertificates certificates);
// The default TLS configuration, with what trustForEveryRequest() was given in it.
QSslConfiguration baseTlsConfiguration();

} // namespace pylo::core
