#pragma once

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QtGlobal>

namespace pylo::test {

// The certificates the generate_test_certs fixture made for this build.
struct TestCerts {
    QString dir;
    QString caFile() const { return dir + QStringLiteral("/ca.pem"); }
    QString serverCert() const { return dir + QStringLiteral("/server.pem"); }
    QString serverKey() const { return dir + QStringLiteral("/server.key"); }
    QString otherCert() const { return dir + QStringLiteral("/other.pem"); }
    QString otherKey() const { return dir + QStringLiteral("/other.key"); }
    QString serverPin() const { return read(QStringLiteral("/server.sha256")); }
    QString otherPin() const { return read(QStringLiteral("/other.sha256")); }
    QList<QSslCertificate> ca() const { return QSslCertificate::fromPath(caFile()); }
    bool isValid() const { return !dir.isEmpty() && QFile::exists(serverCert()) && QFile::exists(caFile()); }

    static TestCerts fromEnvironment() { return TestCerts{qEnvironmentVariable("PYLO_TEST_CERT_DIR")}; }

private:
    QString read(const QString &name) const {
        QFile f(dir + name);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).trimmed();
    }
};

// The process's TLS settings trust the test certificate authority while this lives, as the
// program's start-up makes them trust a configured one; the picture loader takes them at its
// first fetch.
class TrustTestAuthority {
public:
    TrustTestAuthority() : m_before(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration trusting = m_before;
        trusting.addCaCertificates(TestCerts::fromEnvironment().ca());
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustTestAuthority() { QSslConfiguration::setDefaultConfiguration(m_before); }
    TrustTestAuthority(const TrustTestAuthority &) = delete;
    TrustTestAuthority &operator=(const TrustTestAuthority &) = delete;

private:
    QSslConfiguration m_before;
};

} // namespace pylo::test
