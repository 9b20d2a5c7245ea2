#pragma once

#include <QFile>
#include <QSslCertificate>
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

} // namespace pylo::test
