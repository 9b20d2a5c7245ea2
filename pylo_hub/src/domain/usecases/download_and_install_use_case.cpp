#include "domain/usecases/download_and_install_use_case.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "error/exceptions.h"

namespace pylo::hub {

using core::Left;
using core::Result;
using core::Right;
using core::Unit;

namespace {

// Removes an entry without following it: a symbolic link goes, not what it points at.
void removeEntry(const QFileInfo &entry) {
    if (entry.isSymLink() || !entry.isDir())
        QFile::remove(entry.absoluteFilePath());
    else
        QDir(entry.absoluteFilePath()).removeRecursively();
}

// What earlier updates left in the temporary directory: their directories, and the installer
// file older builds kept directly there.
void removeLeftovers(const QString &root) {
    const QDir dir(root);
    const QFileInfoList old = dir.entryInfoList({DownloadAndInstallUseCase::kWorkspacePrefix + QLatin1Char('*')},
                                                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : old)
        removeEntry(entry);
    const QFileInfo legacy(dir.filePath(DownloadAndInstallUseCase::kInstallerName));
    if (legacy.exists() || legacy.isSymLink())
        removeEntry(legacy);
}

// A new directory for this update that only this user may enter.
QString makeWorkspace(const QString &root) {
    QTemporaryDir workspace(QDir(root).filePath(DownloadAndInstallUseCase::kWorkspacePrefix + QStringLiteral("XXXXXX")));
    if (!workspace.isValid())
        throw core::PlatformError(QStringLiteral("mkdtemp"), workspace.errorString());
    workspace.setAutoRemove(false);
    if (!QFile::setPermissions(workspace.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw core::PlatformError(QStringLiteral("chmod"), workspace.path());
    return workspace.path();
}

} // namespace

DownloadAndInstallUseCase::DownloadAndInstallUseCase(std::shared_ptr<UpdateRepository> repository,
                                                     std::shared_ptr<PlatformInstallerService> installer,
                                                     std::shared_ptr<InstallerSignatureVerifier> verifier,
                                                     QString temporaryRoot)
    : m_repository(std::move(repository)), m_installer(std::move(installer)), m_verifier(std::move(verifier)),
      m_temporaryRoot(std::move(temporaryRoot)) {}

QCoro::Task<Result<Unit>> DownloadAndInstallUseCase::call(DownloadProgress onProgress, AppRelease release) {
    auto repository = m_repository;
    auto installer = m_installer;
    auto verifier = m_verifier;
    const QString root = m_temporaryRoot.isEmpty() ? QDir::tempPath() : m_temporaryRoot;

    QString installerPath;
    try {
        removeLeftovers(root);
        installerPath = QDir::toNativeSeparators(QDir(makeWorkspace(root)).filePath(kInstallerName));
    } catch (...) {
        co_return Left(core::ServerFailure(kPreparationFailure + core::textFormOf(std::current_exception())));
    }

    Result<Unit> downloaded =
        co_await repository->downloadRelease(std::move(onProgress), installerPath, release.downloadUrl);
    if (downloaded.isLeft())
        co_return downloaded;

    const SignatureVerdict verdict = co_await verifier->verify(installerPath);
    if (!verdict.trusted) {
        QFile::remove(installerPath);
        co_return Left(core::ServerFailure(kNotVerified + verdict.reason));
    }

    std::exception_ptr failure;
    try {
        co_await installer->install(installerPath);
        co_return Right(core::unit);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::ServerFailure(core::textFormOf(failure)));
}

} // namespace pylo::hub
