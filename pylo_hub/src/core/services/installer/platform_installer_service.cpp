#include "core/services/installer/platform_installer_service.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

#include "core/services/installer/update_exception.h"
#include "error/exceptions.h"

namespace pylo::hub {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A path as it may stand in the runner: no double quotes (they would end the quoted value) and
// no trailing separators.
QString cleanPath(const QString &path) {
    QString p = path;
    p.remove(QLatin1Char('"'));
    return PlatformInstallerServiceImpl::_stripTrailingSeparators(p);
}

// The value of a `set "NAME=value"` line read while delayed expansion is off: only "%" still
// means something there, and "%%" is a literal one.
QString setValue(const QString &value) {
    QString v = value;
    v.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return v;
}

// A program of the system folder as the runner names it. The folder is read as %SYS%, expanded
// when the line is read, so both sides of a pipe get it as text; it holds nothing the command
// processor would read (checkedSystemDirectory).
QString systemTool(const char *name) { return QStringLiteral("\"%SYS%\\") + QLatin1String(name) + QLatin1Char('"'); }

QStringList installerBlock(bool needsElevation) {
    if (!needsElevation)
        return {QStringLiteral("call :log Starting silent installer with progress"),
                QStringLiteral("\"!SETUP!\" /SILENT /SP- /NORESTART /SUPPRESSMSGBOXES /DIR=\"!DIR!\" /LOG=\"!INNOLOG!\""),
                QStringLiteral("set \"EC=!ERRORLEVEL!\"")};
    // The paths come from the environment PowerShell inherits, never from the command text, and
    // the exit code is the installer's own (-PassThru), not PowerShell's. Start-Process reports a
    // declined elevation prompt as an error, not always one that stops the command: every error
    // stops it here, and none of them ends as 0. A declined prompt (the system's "cancelled",
    // 1223, somewhere in the error's causes) ends as that code, any other failure as 1.
    return {QStringLiteral("call :log Starting elevated silent installer"),
            systemTool("WindowsPowerShell\\v1.0\\powershell.exe") +
                QStringLiteral(" -NoProfile -ExecutionPolicy Bypass -WindowStyle Hidden -Command \"$ErrorActionPreference "
                               "= 'Stop'; try { $p = Start-Process -LiteralPath $env:SETUP -Verb RunAs -Wait -PassThru "
                               "-ArgumentList '/SILENT','/SP-','/NORESTART','/SUPPRESSMSGBOXES',('/DIR=' + [char]34 + "
                               "$env:DIR + [char]34),('/LOG=' + [char]34 + $env:INNOLOG + [char]34); if ($null -eq $p -or "
                               "$null -eq $p.ExitCode) { exit 1 }; exit $p.ExitCode } catch { $e = $_.Exception; while "
                               "($e) { if ($e -is [ComponentModel.Win32Exception] -and $e.NativeErrorCode -eq %1) { "
                               "exit %1 }; $e = $e.InnerException }; exit 1 }\"")
                    .arg(PlatformInstallerServiceImpl::kElevationDeclined),
            QStringLiteral("set \"EC=!ERRORLEVEL!\"")};
}

QString isoLocal(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

} // namespace

PlatformInstallerServiceImpl::PlatformInstallerServiceImpl()
    : PlatformInstallerServiceImpl(SystemAccess{localInstallerFiles(), localProcessStarter(), applicationProcessControl()},
#ifdef Q_OS_WIN
                                   true
#else
                                   false
#endif
      ) {
}

PlatformInstallerServiceImpl::PlatformInstallerServiceImpl(SystemAccess parts, bool windows)
    : m_parts(std::move(parts)), m_windows(windows) {}

QString PlatformInstallerServiceImpl::_stripTrailingSeparators(const QString &path) {
    qsizetype end = path.size();
    while (end > 0 && (path.at(end - 1) == QLatin1Char('\\') || path.at(end - 1) == QLatin1Char('/')))
        --end;
    return path.left(end);
}

QString PlatformInstallerServiceImpl::checkedSystemDirectory(const QString &path) {
    const QString folder = _stripTrailingSeparators(path);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z]:(\\\\[A-Za-z0-9 ._-]+)+$"));
    return plain.match(folder).hasMatch() ? folder : QString();
}

QString PlatformInstallerServiceImpl::buildWindowsUpdateCmd(const QString &systemDirectory, qint64 processId,
                                                            const QString &executablePath, const QString &installerLogPath,
                                                            const QString &installDirectory, const QString &handOverLogPath,
                                                            bool needsElevation, const QString &installerPath) {
    const QString oneSecond = systemTool("PING.EXE") + QStringLiteral(" -n 2 127.0.0.1 >NUL");
    const QString runningCheck = systemTool("tasklist.exe") +
                                 QStringLiteral(" /FI \"IMAGENAME eq pylo_hub.exe\" /FO CSV /NH 2>NUL | ") +
                                 systemTool("findstr.exe") + QStringLiteral(" /I \"pylo_hub\" >NUL");
    QStringList l;
    l << QStringLiteral("@echo off") << QStringLiteral("setlocal EnableExtensions DisableDelayedExpansion")
      << QStringLiteral("set \"SYS=%1\"").arg(checkedSystemDirectory(systemDirectory))
      // Before any line that may hold a non-ASCII path: the rest of the file is read as UTF-8.
      << systemTool("chcp.com") + QStringLiteral(" 65001 >NUL")
      << QStringLiteral("set \"LOG=%1\"").arg(setValue(cleanPath(handOverLogPath)))
      << QStringLiteral("set \"INNOLOG=%1\"").arg(setValue(cleanPath(installerLogPath)))
      << QStringLiteral("set \"SETUP=%1\"").arg(setValue(cleanPath(installerPath)))
      << QStringLiteral("set \"EXE=%1\"").arg(setValue(cleanPath(executablePath)))
      << QStringLiteral("set \"DIR=%1\"").arg(setValue(cleanPath(installDirectory)))
      << QStringLiteral("set \"APP_PID=%1\"").arg(processId)
      << QStringLiteral("set \"RC=0\"")
      // From here on the paths are read only as !NAME!, whose value is never parsed again.
      << QStringLiteral("setlocal EnableDelayedExpansion") << QString()
      << QStringLiteral("echo [%date% %time%] boot PID=%APP_PID% >>\"!LOG!\"")
      << QStringLiteral("call :log waiting for app PID %APP_PID%") << QString() << QStringLiteral("set /a _left=90")
      << QStringLiteral(":wait_loop")
      << systemTool("tasklist.exe") + QStringLiteral(" /FI \"PID eq %APP_PID%\" /FO CSV /NH 2>NUL | ") +
             systemTool("findstr.exe") + QStringLiteral(" /I \"pylo_hub\" >NUL")
      << QStringLiteral("if errorlevel 1 goto waited") << QStringLiteral("if !_left! LEQ 0 goto force_kill") << oneSecond
      << QStringLiteral("set /a _left-=1") << QStringLiteral("goto wait_loop") << QString() << QStringLiteral(":force_kill")
      << QStringLiteral("call :log app still alive - force kill PID %APP_PID%")
      << systemTool("taskkill.exe") + QStringLiteral(" /PID %APP_PID% /F >NUL 2>&1") << oneSecond << QString()
      << QStringLiteral(":waited") << QStringLiteral("call :log stopping leftover pylo_hub processes")
      << systemTool("taskkill.exe") + QStringLiteral(" /IM pylo_hub.exe /F >NUL 2>&1") << oneSecond << QString()
      << QStringLiteral("if not exist \"!SETUP!\" (") << QStringLiteral("  call :log ERROR installer not found")
      << QStringLiteral("  set \"RC=1\"") << QStringLiteral("  goto restart_previous") << QStringLiteral(")") << QString();
    l << installerBlock(needsElevation);
    l << QStringLiteral("call :log installer finished exit=!EC!");
    if (needsElevation)
        l << QStringLiteral("if \"!EC!\"==\"%1\" (").arg(kElevationDeclined)
          << QStringLiteral("  call :log ERROR elevation declined") << QStringLiteral("  set \"RC=5\"")
          << QStringLiteral("  goto restart_previous") << QStringLiteral(")");
    l << QStringLiteral("if not \"!EC!\"==\"0\" (") << QStringLiteral("  call :log ERROR installer failed")
      << QStringLiteral("  set \"RC=2\"") << QStringLiteral("  goto restart_previous") << QStringLiteral(")") << QString()
      << oneSecond << QString() << runningCheck << QStringLiteral("if not errorlevel 1 (")
      << QStringLiteral("  call :log app already running after install - skip restart") << QStringLiteral("  exit /b 0")
      << QStringLiteral(")") << QString() << QStringLiteral("if not exist \"!EXE!\" (")
      << QStringLiteral("  call :log ERROR app exe not found after install") << QStringLiteral("  exit /b 3")
      << QStringLiteral(")") << QString() << QStringLiteral("call :log restarting application fallback")
      << QStringLiteral("cd /d \"!DIR!\"") << QStringLiteral("if errorlevel 1 (")
      << QStringLiteral("  call :log ERROR cannot cd to install dir") << QStringLiteral("  exit /b 4") << QStringLiteral(")")
      << QStringLiteral("start \"PyloHub\" \"!EXE!\"") << QStringLiteral("if errorlevel 1 (")
      << QStringLiteral("  call :log ERROR failed to restart app") << QStringLiteral("  exit /b 4") << QStringLiteral(")")
      << QString() << QStringLiteral("call :log restart issued successfully") << QStringLiteral("exit /b 0")
      << QString()
      // The update did not happen: the old program is still installed and starts again, so the
      // user is not left without it (unless the installer already started one).
      << QStringLiteral(":restart_previous") << runningCheck << QStringLiteral("if not errorlevel 1 exit /b !RC!")
      << QStringLiteral("if not exist \"!EXE!\" exit /b !RC!") << QStringLiteral("cd /d \"!DIR!\"")
      << QStringLiteral("if errorlevel 1 exit /b !RC!") << QStringLiteral("start \"PyloHub\" \"!EXE!\"")
      << QStringLiteral("call :log previous version restarted after failed update") << QStringLiteral("exit /b !RC!")
      << QString() << QStringLiteral(":log") << QStringLiteral(">>\"!LOG!\" echo [%date% %time%] %*")
      << QStringLiteral("exit /b 0") << QString();
    return l.join(kCrLf);
}

QString PlatformInstallerServiceImpl::buildTrampolineVbs(const QString &systemDirectory, const QString &runnerPath) {
    const QString runner = cleanPath(runnerPath);
    const qsizetype cut = std::max(runner.lastIndexOf(QLatin1Char('\\')), runner.lastIndexOf(QLatin1Char('/')));
    const QString folder = cut >= 0 ? runner.left(cut) : QString();
    const QString name = cut >= 0 ? runner.mid(cut + 1) : runner;
    // The folder goes to the shell object as a value, never through the command processor's
    // parsing; the command line holds only the command processor's full path and the runner's
    // own (ASCII) file name.
    return QStringLiteral("Set s = CreateObject(\"WScript.Shell\") : s.CurrentDirectory = \"%1\" : "
                          "s.Run \"\"\"%2\\cmd.exe\"\" /d /c call \"\".\\%3\"\"\", 0, False")
               .arg(folder, checkedSystemDirectory(systemDirectory), name) +
           kCrLf;
}

QByteArray PlatformInstallerServiceImpl::encodeTrampoline(const QString &text) {
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.append(static_cast<char>(u & 0xFF));
        out.append(static_cast<char>(u >> 8));
    }
    return out;
}

QCoro::Task<> PlatformInstallerServiceImpl::install(QString installerPath) {
    if (!m_windows)
        throw UpdateException(kFailurePrefix + kUnsupportedPlatform);
    co_await installWindows(m_parts, std::move(installerPath));
}

QCoro::Task<> PlatformInstallerServiceImpl::installWindows(SystemAccess parts, QString installerPath) {
    const QString executable = parts.control->executablePath();
    QString installDirectory = executable;
    installDirectory.truncate(std::max(executable.lastIndexOf(QLatin1Char('\\')), executable.lastIndexOf(QLatin1Char('/'))) +
                              1);
    installDirectory = _stripTrailingSeparators(installDirectory);
    const qint64 pid = parts.control->processId();

    const QString probe = installDirectory + QStringLiteral("\\_test_write_") +
                          QString::number(parts.control->now().toMSecsSinceEpoch()) + QStringLiteral(".tmp");
    const bool needsElevation = !parts.files->probeWritable(probe);

    const QString system = checkedSystemDirectory(parts.files->systemDirectory());
    if (system.isEmpty())
        throw UpdateException(kFailurePrefix + kNoSystemDirectory);
    const QString temp = _stripTrailingSeparators(parts.files->temporaryDirectory());
    const QString runner = temp + QLatin1Char('\\') + kRunnerName;
    const QString log = temp + QLatin1Char('\\') + kLogName;
    const QString installerLog = temp + QLatin1Char('\\') + kInstallerLogName;
    // In the user's own temporary directory under a name nobody can have prepared: the shared
    // Windows folder would let another account put its own script there first.
    const QString launcher =
        temp + QStringLiteral("\\pylohub_upd_") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".vbs");

    std::exception_ptr failure;
    try {
        parts.files->writeFile(runner, buildWindowsUpdateCmd(system, pid, executable, installerLog, installDirectory, log,
                                                             needsElevation, installerPath)
                                           .toUtf8());
        parts.files->writeFile(launcher, encodeTrampoline(buildTrampolineVbs(system, runner)));
        const QString header = QStringLiteral("launcher: scheduled at ") + isoLocal(parts.control->now()) +
                               QStringLiteral(" pid=") + QString::number(pid) + QStringLiteral(" needsAdmin=") +
                               (needsElevation ? QStringLiteral("true") : QStringLiteral("false")) + kCrLf +
                               QStringLiteral("trampoline=") + launcher + kCrLf + QStringLiteral("runner=") + runner +
                               kCrLf + QStringLiteral("setup=") + installerPath + kCrLf;
        parts.files->writeFile(log, header.toUtf8());
        if (!parts.processes->startDetached(system + QStringLiteral("\\wscript.exe"),
                                            {QStringLiteral("//B"), QStringLiteral("//Nologo"), launcher}))
            throw UpdateException(QStringLiteral("wscript.exe не запустился"));
    } catch (const core::Exception &e) {
        failure = std::make_exception_ptr(UpdateException(kFailurePrefix + e.message()));
    } catch (const std::exception &e) {
        failure = std::make_exception_ptr(UpdateException(kFailurePrefix + QString::fromLocal8Bit(e.what())));
    }
    if (failure)
        std::rethrow_exception(failure);
    co_await parts.control->pause(kExitDelay);
    parts.control->exit(0);
}

} // namespace pylo::hub
