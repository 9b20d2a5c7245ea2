#include "domain/usecases/download_and_install_use_case.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "error/exceptions.h"

namespace pylo::hub {

using core::Left;
using core::Result;
using core::Right;
using core::Unit;

namespace {

#ifdef Q_OS_WIN
// Removes an entry without following it: a symbolic link goes, not what it points at.
void removeEntry(const QFileInfo &entry) {
    if (entry.isSymLink() || !entry.isDir())
        QFile::remove(entry.absoluteFilePath());
    else
        QDir(entry.absoluteFilePath()).removeRecursively();
}

// What earlier updates left here: their directories, and the installer older builds kept
// directly in the folder.
void removeLeftovers(const QString &root) {
    const QDir dir(root);
    const QFileInfoList old = dir.entryInfoList({DownloadAndInstallUseCase::kWorkspacePrefix + QLatin1Char('*')},
                                                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : old) {
        if (!entry.isSymLink())
            removeEntry(entry);
    }
    const QFileInfo legacy(dir.filePath(DownloadAndInstallUseCase::kInstallerName));
    if (legacy.isFile() && !legacy.isSymLink())
        QFile::remove(legacy.filePath());
}

void makePrivate(const QString &) {}
#else
// A directory of our own below the directory `parent`, emptied and removed without following a
// link anywhere: each level is opened relative to the one above it and never through a link, so
// a link found (or put) in place of a directory is removed as a link, or not at all, and never
// entered. Only so deep: what an update leaves is one level.
bool removeTreeAt(int parent, const char *name, int depth) {
    if (depth > 16)
        return false;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool removed = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
            removed = false; // NOLINT(bugprone-branch-clone): one outcome of two steps in order
        else if (S_ISDIR(st.st_mode))
            removed = removeTreeAt(fd, n, depth + 1) && removed;
        else if (::unlinkat(fd, n, 0) != 0)
            removed = false;
    }
    ::closedir(dir);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && removed;
}

// What earlier updates left in the work directory: their directories, and the installer older
// builds kept directly there. Only this user's own directories and files go; a link is left as
// it is, and so is what it points at.
void removeLeftovers(const QString &root) {
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw core::PlatformError(QStringLiteral("open"),
                                  root + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    DIR *dir = ::fdopendir(::dup(fd));
    if (!dir) {
        ::close(fd);
        throw core::PlatformError(QStringLiteral("opendir"), root);
    }
    const QByteArray prefix = DownloadAndInstallUseCase::kWorkspacePrefix.toUtf8();
    const QByteArray legacy = DownloadAndInstallUseCase::kInstallerName.toUtf8();
    QList<QByteArray> workspaces;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        struct stat st {};
        if ((!name.startsWith(prefix) && name != legacy) || ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            st.st_uid != ::geteuid())
            continue;
        if (name == legacy && S_ISREG(st.st_mode))
            ::unlinkat(fd, name.constData(), 0);
        else if (name != legacy && S_ISDIR(st.st_mode))
            workspaces << name;
    }
    ::closedir(dir);
    for (const QByteArray &name : workspaces)
        removeTreeAt(fd, name.constData(), 0);
    ::close(fd);
}

// The work directory is this user's alone: a real directory (not a link) of this user's, which
// nobody else may enter.
void makePrivate(const QString &root) {
    struct stat st {};
    if (::lstat(QFile::encodeName(root).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw core::PlatformError(QStringLiteral("lstat"), root + QStringLiteral(": не собственная папка пользователя"));
    if ((st.st_mode & 077) != 0 && ::chmod(QFile::encodeName(root).constData(), 0700) != 0)
        throw core::PlatformError(QStringLiteral("chmod"), root);
}
#endif

// Where updates are prepared: the given directory, else the user's own cache directory (never
// the temporary directory that every user of the machine shares).
QString workRootFor(const QString &given) {
    if (!given.isEmpty())
        return given;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        throw core::PlatformError(QStringLiteral("cache"), QStringLiteral("папка кэша пользователя неизвестна"));
    return QDir(cache).filePath(QStringLiteral("update"));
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
                                                     std::shared_ptr<InstallerSignatureVerifier> verifier, QString workRoot)
    : m_repository(std::move(repository)), m_installer(std::move(installer)), m_verifier(std::move(verifier)),
      m_workRoot(std::move(workRoot)) {}

QCoro::Task<Result<Unit>> DownloadAndInstallUseCase::call(DownloadProgress onProgress, AppRelease release) {
    auto repository = m_repository;
    auto installer = m_installer;
    auto verifier = m_verifier;
    const QString given = m_workRoot;

    QString installerPath;
    try {
        const QString root = workRootFor(given);
        if (!QDir().mkpath(root))
            throw core::PlatformError(QStringLiteral("mkdir"), root);
        makePrivate(root);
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
