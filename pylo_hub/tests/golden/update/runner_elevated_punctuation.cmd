@echo off
setlocal EnableExtensions DisableDelayedExpansion
set "SYS=C:\WINDOWS\system32"
"%SYS%\chcp.com" 65001 >NUL
set "LOG=C:\Users\O'Neil!100%%\AppData\Local\Temp\pylo_hub_update.log"
set "INNOLOG=C:\Users\O'Neil!100%%\AppData\Local\Temp\pylo_hub_update_inno.log"
set "SETUP=C:\Users\O'Neil!100%%\AppData\Local\Temp\pylo_hub_update-a1B2c3\pylo_hub_setup.exe"
set "EXE=D:\Apps\Pylo Hub!\pylo_hub.exe"
set "DIR=D:\Apps\Pylo Hub!"
set "APP_PID=4242"
set "RC=0"
setlocal EnableDelayedExpansion

echo [%date% %time%] boot PID=%APP_PID% >>"!LOG!"
call :log waiting for app PID %APP_PID%

set /a _left=90
:wait_loop
"%SYS%\tasklist.exe" /FI "PID eq %APP_PID%" /FO CSV /NH 2>NUL | "%SYS%\findstr.exe" /I "pylo_hub" >NUL
if errorlevel 1 goto waited
if !_left! LEQ 0 goto force_kill
"%SYS%\PING.EXE" -n 2 127.0.0.1 >NUL
set /a _left-=1
goto wait_loop

:force_kill
call :log app still alive - force kill PID %APP_PID%
"%SYS%\taskkill.exe" /PID %APP_PID% /F >NUL 2>&1
"%SYS%\PING.EXE" -n 2 127.0.0.1 >NUL

:waited
call :log stopping leftover pylo_hub processes
"%SYS%\taskkill.exe" /IM pylo_hub.exe /F >NUL 2>&1
"%SYS%\PING.EXE" -n 2 127.0.0.1 >NUL

if not exist "!SETUP!" (
  call :log ERROR installer not found
  set "RC=1"
  goto restart_previous
)

call :log Starting elevated silent installer
"%SYS%\WindowsPowerShell\v1.0\powershell.exe" -NoProfile -ExecutionPolicy Bypass -WindowStyle Hidden -Command "$ErrorActionPreference = 'Stop'; try { $p = Start-Process -LiteralPath $env:SETUP -Verb RunAs -Wait -PassThru -ArgumentList '/SILENT','/SP-','/NORESTART','/SUPPRESSMSGBOXES',('/DIR=' + [char]34 + $env:DIR + [char]34),('/LOG=' + [char]34 + $env:INNOLOG + [char]34); if ($null -eq $p -or $null -eq $p.ExitCode) { exit 1 }; exit $p.ExitCode } catch { $e = $_.Exception; while ($e) { if ($e -is [ComponentModel.Win32Exception] -and $e.NativeErrorCode -eq 1223) { exit 1223 }; $e = $e.InnerException }; exit 1 }"
set "EC=!ERRORLEVEL!"
call :log installer finished exit=!EC!
if "!EC!"=="1223" (
  call :log ERROR elevation declined
  set "RC=5"
  goto restart_previous
)
if not "!EC!"=="0" (
  call :log ERROR installer failed
  set "RC=2"
  goto restart_previous
)

"%SYS%\PING.EXE" -n 2 127.0.0.1 >NUL

"%SYS%\tasklist.exe" /FI "IMAGENAME eq pylo_hub.exe" /FO CSV /NH 2>NUL | "%SYS%\findstr.exe" /I "pylo_hub" >NUL
if not errorlevel 1 (
  call :log app already running after install - skip restart
  exit /b 0
)

if not exist "!EXE!" (
  call :log ERROR app exe not found after install
  exit /b 3
)

call :log restarting application fallback
cd /d "!DIR!"
if errorlevel 1 (
  call :log ERROR cannot cd to install dir
  exit /b 4
)
start "PyloHub" "!EXE!"
if errorlevel 1 (
  call :log ERROR failed to restart app
  exit /b 4
)

call :log restart issued successfully
exit /b 0

:restart_previous
"%SYS%\tasklist.exe" /FI "IMAGENAME eq pylo_hub.exe" /FO CSV /NH 2>NUL | "%SYS%\findstr.exe" /I "pylo_hub" >NUL
if not errorlevel 1 exit /b !RC!
if not exist "!EXE!" exit /b !RC!
cd /d "!DIR!"
if errorlevel 1 exit /b !RC!
start "PyloHub" "!EXE!"
call :log previous version restarted after failed update
exit /b !RC!

:log
>>"!LOG!" echo [%date% %time%] %*
exit /b 0
