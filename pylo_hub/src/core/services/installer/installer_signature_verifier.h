#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace pylo::hub {

// What the check of a downloaded installer found: whether it carries a valid Authenticode
// signature whose signer is the configured update publisher, and if not, why.
struct SignatureVerdict {
    bool trusted = false;
    QString signer; // the signing certificate's common name, when one was read
    QString reason; // empty when trusted
};

class InstallerSignatureVerifier {
public:
    virtual ~InstallerSignatureVerifier() = default;
    // Never throws: a check that cannot run is a verdict that the file is not trusted.
    virtual QCoro::Task<SignatureVerdict> verify(QString filePath) = 0;
};

// The check through the osslsigncode tool (Linux and other systems without Authenticode of
// their own): the signature and its certificate chain must verify against the trusted
// authorities (the system's, or `caFile` when given), and the signer's common name must be the
// publisher.
class OsslsigncodeVerifier final : public InstallerSignatureVerifier {
public:
    explicit OsslsigncodeVerifier(QString publisher, QString caFile = {}, QString program = QStringLiteral("osslsigncode"));
    QCoro::Task<SignatureVerdict> verify(QString filePath) override;

    // Reads the tool's report of `verify`.
    static SignatureVerdict readReport(int exitCode, const QByteArray &output, const QString &publisher);

private:
    QString m_publisher;
    QString m_caFile;
    QString m_program;
};

// The check through Windows' own Authenticode verification (PowerShell's
// Get-AuthenticodeSignature): status "Valid" and the publisher as the signer's simple name.
class WindowsAuthenticodeVerifier final : public InstallerSignatureVerifier {
public:
    explicit WindowsAuthenticodeVerifier(QString publisher);
    QCoro::Task<SignatureVerdict> verify(QString filePath) override;

    // Reads the two lines the check prints: the status and the signer's simple name.
    static SignatureVerdict readReport(int exitCode, const QByteArray &output, const QString &publisher);

private:
    QString m_publisher;
};

// The platform's check for this publisher.
std::shared_ptr<InstallerSignatureVerifier> platformSignatureVerifier(const QString &publisher);

} // namespace pylo::hub
