/*
 * Backs the three interfaces of the installer hand-over with the real machine: Qt's file, process
 * and application calls, plus one Win32 query for the system folder. The classes hold no state and
 * are reached only through the factory functions at the end, which hand them out as shared
 * interface pointers. A failed probe answers false, while a failed write throws an UpdateException
 * with the path and Qt's error text.
 */
#include "core/services/installer/installer_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <qcoro/qcorotimer.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "core/services/installer/update_exception.h"

namespace pylo::hub {

namespace {

class LocalInstallerFiles final : public InstallerFiles {
public:
    QString temporaryDirectory() const override { return QDir::toNativeSeparators(QDir::tempPath()); }

    QString systemDirectory() const override {
#ifdef Q_OS_WIN
        // Asked of the system, not of the environment, which whoever started the program sets.
        wchar_t path[MAX_PATH + 1] = {};
        const UINT length = ::GetSystemDirectoryW(path, MAX_PATH + 1);
        // The call answers 0 on failure and, when the buffer is too short, the size it would need;
        // either way the buffer holds no usable path.
        if (length > 0 && length <= MAX_PATH)
            return QString::fromWCharArray(path, int(length));
#endif
        return {};
    }

    bool probeWritable(const QString &path) override {
        QFile probe(path);
        // NewOnly refuses a path that already exists, so the probe can neither overwrite nor
        // delete somebody else's file; such a path counts as not writable.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        const bool written = probe.write("test") == 4 && probe.flush();
        probe.close();
        const bool removed = probe.remove();
        return written && removed;
    }

    void writeFile(const QString &path, const QByteArray &bytes) override {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw UpdateException(QStringLiteral("%1: %2").arg(path, file.errorString()));
        // QFile buffers writes, so a full disk may show only at the flush; close() returns nothing
        // that could report it.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw UpdateException(QStringLiteral("%1: %2").arg(path, file.errorString()));
        file.close();
    }
};

class LocalProcessStarter final : public ProcessStarter {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

class ApplicationProcessControl final : public ProcessControl {
public:
    QString executablePath() const override { return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()); }
    qint64 processId() const override { return QCoreApplication::applicationPid(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QCoro::Task<> pause(std::chrono::milliseconds delay) override { co_await QCoro::sleepFor(delay); }
    // Only asks the event loop to return, so the caller's code still runs on after this call.
    void exit(int code) override { QCoreApplication::exit(code); }
};

} // namespace

std::shared_ptr<InstallerFiles> localInstallerFiles() { return std::make_shared<LocalInstallerFiles>(); }
std::shared_ptr<ProcessStarter> localProcessStarter() { return std::make_shared<LocalProcessStarter>(); }
std::shared_ptr<ProcessControl> applicationProcessControl() { return std::make_shared<ApplicationProcessControl>(); }

} // namespace pylo::hub
