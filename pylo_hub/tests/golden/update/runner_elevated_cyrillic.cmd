@echo off
chcp 65001 >NUL
setlocal EnableExtensions DisableDelayedExpansion
set "LOG=C:\Users\Иван Петров\AppData\Local\Temp\pylo_hub_update.log"
set "INNOLOG=C:\Users\Иван Петров\AppData\Local\Temp\pylo_hub_update_inno.log"
set "SETUP=C:\Users\Иван Петров\AppData\Local\Temp\pylo_hub_update-a1B2c3\pylo_hub_setup.exe"
set "EXE=C:\Program Files\Pylo Hub/\pylo_hub.exe"
set "DIR=C:\Program Files\Pylo Hub"
set "APP_PID=4242"
set "RC=0"
setlocal EnableDelayedExpansion

echo [%date% %time%] boot PID=%APP_PID% >>"!LOG!"
call :log waiting for app PID %APP_PID%

set /a _left=90
:wait_loop
tasklist /FI "PID eq %APP_PID%" /FO CSV /NH 2>NUL | findstr /I "pylo_hub" >NUL
if errorlevel 1 goto waited
if !_left! LEQ 0 goto force_kill
ping -n 2 127.0.0.1 >NUL
set /a _left-=1
goto wait_loop

:force_kill
call :log app still alive - force kill PID %APP_PID%
taskkill /PID %APP_PID% /F >NUL 2>&1
ping -n 2 127.0.0.1 >NUL

:waited
call :log stopping leftover pylo_hub processes
taskkill /IM pylo_hub.exe /F >NUL 2>&1
ping -n 2 127.0.0.1 >NUL

if not exist "!SETUP!" (
  call :log ERROR installer not found
  set "RC=1"
  goto restart_previous
)

call :log Starting elevated silent installer
powershell.exe -NoProfile -ExecutionPolicy Bypass -WindowStyle Hidden -Command "$p = Start-Process -LiteralPath $env:SETUP -Verb RunAs -Wait -PassThru -ArgumentList '/SILENT','/SP-','/NORESTART','/SUPPRESSMSGBOXES',('/DIR=' + [char]34 + $env:DIR + [char]34),('/LOG=' + [char]34 + $env:INNOLOG + [char]34); exit $p.ExitCode"
set "EC=!ERRORLEVEL!"
call :log installer finished exit=!EC!
if not "!EC!"=="0" (
  call :log ERROR installer failed
  set "RC=2"
  goto restart_previous
)

ping -n 2 127.0.0.1 >NUL

tasklist /FI "IMAGENAME eq pylo_hub.exe" /FO CSV /NH 2>NUL | findstr /I "pylo_hub" >NUL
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
tasklist /FI "IMAGENAME eq pylo_hub.exe" /FO CSV /NH 2>NUL | findstr /I "pylo_hub" >NUL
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
