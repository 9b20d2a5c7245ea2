/*
 * Finds out whether an installer is validly signed by the expected publisher, by running an
 * external tool and reading its text report. Each verify() prepares the arguments and environment,
 * runTool runs the process within limits of time and output, and the matching readReport turns
 * exit code and text into a verdict without touching a process. A file is accepted only when the
 * tool reports success and the signer's name equals the publisher; whatever else happens becomes a
 * refusal with a reason for the user.
 */
#include "core/services/installer/installer_signature_verifier.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <qcoro/qcoroprocess.h>

#include "utils/input_limits.h"

namespace pylo::hub {

namespace {

// Applied to the start and to the finish separately, so one run can take about twice this long.
constexpr std::chrono::seconds kCheckTimeout{60};

// `finished` also stays false for a tool stopped for saying too much. The exit code starts at -1,
// so a run that never ended normally cannot look like success.
struct ProcessRun {
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

QCoro::Task<ProcessRun> runTool(QString program, QStringList arguments, QProcessEnvironment environment) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // Error messages arrive in the same stream, so they count towards the limit and the one signal
    // connected below covers them too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    ProcessRun run;
    // The report quotes the installer (its names and certificates): it is taken in as it comes,
    // up to a limit, and a tool that says more than that is stopped like one that hangs.
    bool overflowed = false;
    const auto take = [&process, &run, &overflowed] {
        // Reads at most one byte past the limit in total, which is enough to tell a full report
        // from an oversized one. With a limit of 10 and 8 bytes held, it asks for at most 3.
        run.output += process.read(core::limits::kVerifierOutputBytes + 1 - run.output.size());
        if (run.output.size() > core::limits::kVerifierOutputBytes && !overflowed) {
            overflowed = true;
            process.kill();
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, take);
    run.started = co_await qCoro(process).start(QIODevice::ReadOnly, kCheckTimeout);
    if (!run.started)
        co_return run;
    run.finished = co_await qCoro(process).waitForFinished(kCheckTimeout);
    // A process killed for overflowing does count as finished for the wait, so the overflow has to
    // be checked as well.
    if (!run.finished || overflowed) {
        run.finished = false;
        process.kill();
        // Blocks for up to a second so that the killed process can end before the QProcess is
        // destroyed.
        process.waitForFinished(1000);
        co_return run;
    }
    // Takes what was still buffered when the process ended. These bytes can themselves cross the
    // limit, hence the second check.
    take();
    if (overflowed) {
        run.finished = false;
        co_return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return run;
}

SignatureVerdict refused(QString reason, QString signer = {}) {
    return SignatureVerdict{false, std::move(signer), std::move(reason)};
}

// "\xD0\x98" escapes of a one-line distinguished name back into the UTF-8 text they stand for.
QString unescapeName(const QString &value) {
    // Bytes are collected first and decoded together at the end, because one character may span
    // several escapes: "\xD0\x98" becomes two bytes and then a single letter.
    QByteArray bytes;
    const QByteArray raw = value.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\\' && i + 3 < raw.size() && raw.at(i + 1) == 'x') {
            bool ok = false;
            const int byte = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(static_cast<char>(byte));
                // Skips three of the escape's four characters; the loop's own increment skips the
                // fourth. Text that is not a valid hex escape is copied unchanged.
                i += 3;
                continue;
            }
        }
        bytes.append(raw.at(i));
    }
    return QString::fromUtf8(bytes);
}

// The CN of a one-line name "/CN=Name/O=Org": from "CN=" up to the next "/KEY=".
QString commonName(const QString &subject) {
    // A slash ends the name only when a key and "=" follow it, so "/CN=A/B Ltd/O=Org" gives "A/B
    // Ltd". Unescaping comes after the match, so an escaped slash cannot cut the name short.
    static const QRegularExpression pattern(QStringLiteral("(?:^|/)CN=(.*?)(?=/[A-Za-z][A-Za-z0-9.]*=|$)"));
    const QRegularExpressionMatch m = pattern.match(subject);
    return m.hasMatch() ? unescapeName(m.captured(1)) : QString();
}

} // namespace

OsslsigncodeVerifier::OsslsigncodeVerifier(QString publisher, QString caFile, QString program)
    : m_publisher(std::move(publisher)), m_caFile(std::move(caFile)), m_program(std::move(program)) {}

// Walks the report once. The subject is the first "Subject:" line after the signer's heading, so
// those of certificates listed earlier are passed over. One verification line that does not end in
// ": ok" outweighs any number that do.
SignatureVerdict OsslsigncodeVerifier::readReport(int exitCode, const QByteArray &output, const QString &publisher) {
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    QString subject;
    bool inSigner = false;
    bool verified = false;
    bool failed = false;
    QString last;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        last = line;
        if (line == QLatin1String("Signer's certificate:"))
            inSigner = true;
        else if (inSigner && subject.isEmpty() && line.startsWith(QLatin1String("Subject:")))
            subject = line.mid(8).trimmed();
        if (line.startsWith(QLatin1String("Signature verification:"))) {
            if (line.endsWith(QLatin1String(": ok")))
                verified = true;
            else
                failed = true;
        }
    }
    const QString signer = commonName(subject);
    // All the signs must agree: exit code, at least one good verification line, no bad one, and
    // "Succeeded" as the last non-empty line. The subject only selects which reason is given.
    if (exitCode != 0 || failed || !verified || last != QLatin1String("Succeeded"))
        return refused(subject.isEmpty() ? QStringLiteral("файл не подписан") : QStringLiteral("подпись недействительна"),
                       signer);
    // The empty publisher is tested by itself, since it would otherwise equal the empty name of a
    // signer without a CN.
    if (publisher.isEmpty() || signer != publisher)
        return refused(QStringLiteral("подписан не издателем обновлений"), signer);
    return SignatureVerdict{true, signer, {}};
}

QCoro::Task<SignatureVerdict> OsslsigncodeVerifier::verify(QString filePath) {
    // Copied before the co_await, so that nothing after it reads a member of the verifier.
    const QString publisher = m_publisher;
    QStringList arguments{QStringLiteral("verify"), QStringLiteral("-in"), filePath};
    if (!m_caFile.isEmpty())
        arguments << QStringLiteral("-CAfile") << m_caFile;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the tool's messages untranslated, since readReport compares them with fixed English
    // text.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const ProcessRun run = co_await runTool(m_program, arguments, environment);
    if (!run.started)
        co_return refused(QStringLiteral("программа проверки подписи недоступна"));
    if (!run.finished)
        co_return refused(QStringLiteral("проверка подписи не завершилась"));
    co_return readReport(run.exitCode, run.output, publisher);
}

WindowsAuthenticodeVerifier::WindowsAuthenticodeVerifier(QString publisher) : m_publisher(std::move(publisher)) {}

// Expects the status on the first non-empty line and the signer's name, if there is a certificate,
// on the second. Trimming also removes the carriage returns of Windows line ends.
SignatureVerdict WindowsAuthenticodeVerifier::readReport(int exitCode, const QByteArray &output, const QString &publisher) {
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (QString &l : lines)
        l = l.trimmed();
    lines.removeAll(QString());
    if (exitCode != 0 || lines.isEmpty())
        return refused(QStringLiteral("проверка подписи не удалась"));
    const QString signer = lines.size() > 1 ? lines.at(1) : QString();
    if (lines.at(0) == QLatin1String("NotSigned"))
        return refused(QStringLiteral("файл не подписан"));
    if (lines.at(0) != QLatin1String("Valid"))
        return refused(QStringLiteral("подпись недействительна"), signer);
    if (publisher.isEmpty() || signer != publisher)
        return refused(QStringLiteral("подписан не издателем обновлений"), signer);
    return SignatureVerdict{true, signer, {}};
}

QCoro::Task<SignatureVerdict> WindowsAuthenticodeVerifier::verify(QString filePath) {
    const QString publisher = m_publisher;
    // The path reaches PowerShell through the environment, never through the command text.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYLO_VERIFY_FILE"), filePath);
    // The script prints in the order readReport relies on. Output is switched to UTF-8 first
    // because the report is decoded as UTF-8, and a non-Latin publisher name would not match
    // otherwise.
    const QStringList arguments{
        QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
        QStringLiteral("[Console]::OutputEncoding = [Text.Encoding]::UTF8; $s = Get-AuthenticodeSignature "
                       "-LiteralPath $env:PYLO_VERIFY_FILE; $s.Status.ToString(); if ($s.SignerCertificate) { "
                       "$s.SignerCertificate.GetNameInfo([Security.Cryptography.X509Certificates.X509NameType]::"
                       "SimpleName, $false) }")};
    const ProcessRun run = co_await runTool(QStringLiteral("powershell.exe"), arguments, environment);
    if (!run.started)
        co_return refused(QStringLiteral("программа проверки подписи недоступна"));
    if (!run.finished)
        co_return refused(QStringLiteral("проверка подписи не завершилась"));
    co_return readReport(run.exitCode, run.output, publisher);
}

// The choice is made at compile time; outside Windows the CA file and program keep the
// constructor's defaults.
std::shared_ptr<InstallerSignatureVerifier> platformSignatureVerifier(const QString &publisher) {
#ifdef Q_OS_WIN
    return std::make_shared<WindowsAuthenticodeVerifier>(publisher);
#else
    return std::make_shared<OsslsigncodeVerifier>(publisher);
#endif
}

} // namespace pylo::hub
