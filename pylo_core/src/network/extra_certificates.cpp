/*
 * Adds extra certificate authorities to the TLS configuration, putting off the reading of their
 * file until a configuration is asked for. trustForEveryRequest() parks a set under a mutex; the
 * next baseTlsConfiguration() takes it out, resolves it through list() and merges it into the
 * process-wide default. A configuration handed out earlier is a separate value and does not gain
 * CAs parked later, so the parking has to come before the first TLS request.
 */
#include "network/extra_certificates.h"

#include <mutex>
#include <utility>

#include <QFile>
#include <QFileInfo>

#include "platform/log_channels.h"
#include "utils/input_limits.h"

namespace pylo::core {

struct ExtraCertificates::State {
    QString path; // empty: given as they are
    std::once_flag read;
    QList<QSslCertificate> certificates;
};

namespace {

QList<QSslCertificate> readCertificates(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        qCWarning(lcConfig).noquote() << "The extra CA file" << path << "cannot be read; no extra CAs are trusted";
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcConfig).noquote() << "The extra CA file" << path << "cannot be read; no extra CAs are trusted";
        return {};
    }
    // Asking for one byte past the limit shows an oversized file without reading it whole: a file
    // of exactly the limit passes, one byte more is refused.
    const QByteArray pem = file.read(limits::kCaFileBytes + 1);
    if (pem.size() > limits::kCaFileBytes) {
        qCWarning(lcConfig).noquote() << "The extra CA file" << path << "is larger than" << limits::kCaFileBytes
                                      << "bytes; no extra CAs are trusted";
        return {};
    }
    QList<QSslCertificate> certificates;
    for (const QSslCertificate &c : QSslCertificate::fromData(pem, QSsl::Pem)) {
        if (!c.isNull())
            certificates.append(c);
    }
    if (certificates.isEmpty())
        qCWarning(lcConfig).noquote() << "The extra CA file" << path
                                      << "contains no PEM certificate; no extra CAs are trusted";
    else
        qCDebug(lcConfig).noquote() << "Trusting" << certificates.size() << "extra CAs from" << path;
    return certificates;
}

// What every request trusts on top of the system's, until it is added to the default configuration.
struct EveryRequest {
    std::mutex mutex;
    ExtraCertificates pending;
};

EveryRequest &everyRequest() {
    static EveryRequest trust;
    return trust;
}

} // namespace

void trustForEveryRequest(ExtraCertificates certificates) {
    EveryRequest &trust = everyRequest();
    const std::lock_guard lock(trust.mutex);
    // Replaces a set that is still waiting; the two are not joined.
    trust.pending = std::move(certificates);
}

QSslConfiguration baseTlsConfiguration() {
    EveryRequest &trust = everyRequest();
    const std::lock_guard lock(trust.mutex);
    if (trust.pending.isSet()) {
        // The set is taken out before it is read, so a file that gives nothing is not tried again
        // on later calls. The mutex stays held meanwhile: a second thread waits instead of getting
        // a default without these CAs.
        const QList<QSslCertificate> certificates = std::exchange(trust.pending, ExtraCertificates()).list();
        if (!certificates.isEmpty()) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.addCaCertificates(certificates);
            QSslConfiguration::setDefaultConfiguration(configuration);
        }
    }
    return QSslConfiguration::defaultConfiguration();
}

ExtraCertificates::ExtraCertificates(QList<QSslCertificate> certificates) {
    if (certificates.isEmpty())
        return;
    m_state = std::make_shared<State>();
    m_state->certificates = std::move(certificates);
}

ExtraCertificates ExtraCertificates::fromFile(QString path) {
    ExtraCertificates set;
    if (path.isEmpty())
        return set;
    set.m_state = std::make_shared<State>();
    set.m_state->path = std::move(path);
    return set;
}

bool ExtraCertificates::isSet() const { return m_state != nullptr; }

QList<QSslCertificate> ExtraCertificates::list() const {
    if (!m_state)
        return {};
    // Concurrent callers block until the first has filled the list, which then stays unchanged.
    // The raw pointer is enough because call_once runs the lambda before it returns, while this
    // object still holds the state.
    if (!m_state->path.isEmpty())
        std::call_once(m_state->read, [state = m_state.get()] { state->certificates = readCertificates(state->path); });
    return m_state->certificates;
}

} // namespace pylo::core
