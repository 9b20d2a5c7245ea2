#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/services/installer/installer_system.h"

namespace pylo::hub {

// Hands a downloaded, verified installer over to a runner script and ends the application, so
// that the installer can replace the program's files while nothing of it runs.
class PlatformInstallerService {
public:
    virtual ~PlatformInstallerService() = default;
    // Returns only when the hand-over could not start; the process then keeps running. Throws
    // an UpdateException "Не удалось запустить установщик Windows: <reason>" on failure.
    virtual QCoro::Task<> install(QString installerPath) = 0;
};

// The Windows hand-over: a runner batch script in the user's temporary directory and a one-line
// launcher that starts it hidden through Windows Script Host. The runner waits for this process
// to end, runs the Inno Setup installer silently (elevated when the install directory is not
// writable), then starts the program again; a failed or declined install starts the old one.
// Its exit code: 0 restarted (or the installer did), 1 no installer, 2 the installer failed,
// 3 no program after the install, 4 it could not be started, 5 the elevation prompt was declined;
// the hand-over log ends with the matching "ERROR ..." line.
//
// Every program the scripts run is named by its full path in the system folder (asked of the
// system, checked to be a plain drive path): the runner's working directory is the user's
// temporary directory, and the command processor would look there first for a bare name.
//
// Paths reach the runner through variables set while delayed expansion is off and read back as
// !NAME! (and through $env: in PowerShell), so "!", "%", "'", "&" or Cyrillic letters in a
// profile path cannot change what the script does. The runner switches its console to UTF-8
// before anything else, and the launcher is UTF-16 with a byte-order mark, which Windows Script
// Host reads whatever the system's code pages are.
//
// Anywhere but Windows nothing is written or started: install() fails with a Russian message.
class PlatformInstallerServiceImpl final : public PlatformInstallerService {
public:
    static inline const QString kRunnerName = QStringLiteral("pylo_hub_update_runner.cmd");
    static inline const QString kLogName = QStringLiteral("pylo_hub_update.log");
    static inline const QString kInstallerLogName = QStringLiteral("pylo_hub_update_inno.log");
    static inline const QString kFailurePrefix = QStringLiteral("Не удалось запустить установщик Windows: ");
    static inline const QString kUnsupportedPlatform = QStringLiteral("установка обновлений работает только в Windows");
    static inline const QString kNoSystemDirectory = QStringLiteral("системная папка Windows не найдена");
    static constexpr std::chrono::milliseconds kExitDelay{800};
    // What the elevated block exits with when the elevation prompt was declined (ERROR_CANCELLED).
    static constexpr int kElevationDeclined = 1223;

    // What the hand-over writes its files and starts and ends processes through.
    struct SystemAccess {
        std::shared_ptr<InstallerFiles> files;
        std::shared_ptr<ProcessStarter> processes;
        std::shared_ptr<ProcessControl> control;
    };

    // The machine's own pieces; the hand-over runs only on Windows.
    PlatformInstallerServiceImpl();
    // The suites: these pieces, and whether to act as on Windows.
    PlatformInstallerServiceImpl(SystemAccess parts, bool windows);

    QCoro::Task<> install(QString installerPath) override;

    // The runner script, CR LF line ends, ending with CR LF. `systemDirectory`: as
    // checkedSystemDirectory() answers it.
    static QString buildWindowsUpdateCmd(const QString &systemDirectory, qint64 processId, const QString &executablePath,
                                         const QString &installerLogPath, const QString &installDirectory,
                                         const QString &handOverLogPath, bool needsElevation, const QString &installerPath);
    // The launcher's one line and CR LF: it enters the runner's folder and has the command
    // processor of the system folder run the runner there, in a hidden window, without waiting.
    static QString buildTrampolineVbs(const QString &systemDirectory, const QString &runnerPath);
    // The system folder without trailing separators when it is a plain drive path (a drive letter,
    // then names of ASCII letters, digits, blanks, ".", "_" and "-"), which the scripts may name as
    // it is; empty otherwise.
    static QString checkedSystemDirectory(const QString &path);
    // The bytes the launcher is written as: UTF-16LE after a byte-order mark.
    static QByteArray encodeTrampoline(const QString &text);
    static QString _stripTrailingSeparators(const QString &path);

private:
    static QCoro::Task<> installWindows(SystemAccess parts, QString installerPath);

    SystemAccess m_parts;
    bool m_windows;
};

} // namespace pylo::hub
