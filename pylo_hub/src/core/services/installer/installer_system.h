#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace pylo::hub {

// What the installer hand-over needs of the machine, in three small pieces, so that the whole
// flow runs in the suites against recording stand-ins while the real pieces run only where the
// hand-over can work.

class InstallerFiles {
public:
    virtual ~InstallerFiles() = default;
    // The current user's own temporary directory, with the platform's separators.
    virtual QString temporaryDirectory() const = 0;
    // The folder of the system's own programs (%SystemRoot%\System32): the runner calls them by
    // their full path there. Empty where there is none.
    virtual QString systemDirectory() const = 0;
    // Writes a small file at the path and deletes it again; whether both worked.
    virtual bool probeWritable(const QString &path) = 0;
    // Replaces the file with exactly these bytes, on disk before it returns. Throws on failure.
    virtual void writeFile(const QString &path, const QByteArray &bytes) = 0;
};

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts the program directly (no shell) and does not wait for it; whether it started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // The running executable, resolved, with the platform's separators.
    virtual QString executablePath() const = 0;
    virtual qint64 processId() const = 0;
    virtual QDateTime now() const = 0;
    virtual QCoro::Task<> pause(std::chrono::milliseconds delay) = 0;
    // Ends the application with this code: its event loop returns and everything it holds is
    // released on the way out.
    virtual void exit(int code) = 0;
};

// The real pieces: QFile, QProcess and the application object.
std::shared_ptr<InstallerFiles> localInstallerFiles();
std::shared_ptr<ProcessStarter> localProcessStarter();
std::shared_ptr<ProcessControl> applicationProcessControl();

} // namespace pylo::hub
