// The installer hand-over: the runner script and the launcher as exact bytes (golden files with
// a Cyrillic profile path and one holding "!", "%" and "'"), and the install flow over recording
// stand-ins of the files, the process start and the process exit. Neither script can run here:
// cmd, wscript, PowerShell and Inno Setup exist only on Windows, so what is checked is exactly
// what they would be given.
#include <algorithm>

#include <QRegularExpression>
#include <QtTest>

#include "core/services/installer/platform_installer_service.h"
#include "core/services/installer/update_exception.h"
#include "test_await.h"

using namespace pylo::hub;
using pylo::test::await;

namespace {

const QString kCyrillicTemp = QStringLiteral("C:\\Users\\Иван Петров\\AppData\\Local\\Temp\\");
const QString kPunctuatedTemp = QStringLiteral("C:\\Users\\O'Neil!100%\\AppData\\Local\\Temp");
const QString kExe = QStringLiteral("C:\\Program Files\\Pylo Hub\\pylo_hub.exe");
const QString kSystem = QStringLiteral("C:\\WINDOWS\\system32");

QByteArray golden(const QString &name) {
    QFile f(QStringLiteral(PYLO_UPDATE_GOLDEN_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no golden file %s", qPrintable(name));
    return f.readAll();
}

// Set PYLO_WRITE_GOLDEN=1 to write the files after a deliberate change; then read them whole.
void compareGolden(const QByteArray &actual, const QString &name) {
    if (qEnvironmentVariableIsSet("PYLO_WRITE_GOLDEN")) {
        QFile f(QStringLiteral(PYLO_UPDATE_GOLDEN_DIR "/") + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    const QByteArray expected = golden(name);
    if (actual != expected) {
        qWarning().noquote() << "actual:\n" << QString::fromUtf8(actual);
        QFAIL(qPrintable(QStringLiteral("%1 differs from its golden file").arg(name)));
    }
}

struct Written {
    QString path;
    QByteArray bytes;
};

class FakeFiles final : public InstallerFiles {
public:
    QString temp = kCyrillicTemp;
    QString system = kSystem;
    bool writable = true;
    int failWrite = -1; // the index of the write that fails
    QStringList probes;
    QList<Written> written;

    QString temporaryDirectory() const override { return temp; }
    QString systemDirectory() const override { return system; }
    bool probeWritable(const QString &path) override {
        probes << path;
        return writable;
    }
    void writeFile(const QString &path, const QByteArray &bytes) override {
        if (written.size() == failWrite)
            throw UpdateException(QStringLiteral("Отказано в доступе"));
        written.append({path, bytes});
    }
};

class FakeStarter final : public ProcessStarter {
public:
    bool starts = true;
    QString program;
    QStringList arguments;
    int calls = 0;
    bool startDetached(const QString &p, const QStringList &a) override {
        ++calls;
        program = p;
        arguments = a;
        return starts;
    }
};

class FakeControl final : public ProcessControl {
public:
    QStringList steps; // "pause 800", "exit 0"
    QString executablePath() const override { return kExe; }
    qint64 processId() const override { return 4242; }
    QDateTime now() const override { return QDateTime(QDate(2026, 7, 20), QTime(10, 15, 30, 123)); }
    QCoro::Task<> pause(std::chrono::milliseconds delay) override {
        steps << QStringLiteral("pause %1").arg(delay.count());
        co_return;
    }
    void exit(int code) override { steps << QStringLiteral("exit %1").arg(code); }
};

struct Rig {
    std::shared_ptr<FakeFiles> files = std::make_shared<FakeFiles>();
    std::shared_ptr<FakeStarter> starter = std::make_shared<FakeStarter>();
    std::shared_ptr<FakeControl> control = std::make_shared<FakeControl>();
    PlatformInstallerServiceImpl service(bool windows = true) {
        return PlatformInstallerServiceImpl({files, starter, control}, windows);
    }
};

// The message of the exception install() ended with, or empty when it returned.
QString installFailure(PlatformInstallerServiceImpl &service, const QString &installer) {
    try {
        await(service.install(installer));
    } catch (const UpdateException &e) {
        return e.textForm();
    }
    return {};
}

} // namespace

class TstUpdateInstaller : public QObject {
    Q_OBJECT

private slots:
    void stripTrailingSeparators_data();
    void stripTrailingSeparators();
    void theSystemFolderIsNamedOnlyWhenPlain_data();
    void theSystemFolderIsNamedOnlyWhenPlain();
    void runnerScripts_data();
    void runnerScripts();
    void aDeclinedElevationIsAFailure();
    void launcher_data();
    void launcher();
    void theHandOverWritesStartsWaitsAndExits_data();
    void theHandOverWritesStartsWaitsAndExits();
    void aFailedStepKeepsTheProgramRunning_data();
    void aFailedStepKeepsTheProgramRunning();
    void elsewhereThanWindowsNothingIsWrittenOrStarted();
};

void TstUpdateInstaller::stripTrailingSeparators_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("none") << "C:\\Pylo"
                          << "C:\\Pylo";
    QTest::newRow("backslashes") << "C:\\Pylo\\\\"
                                 << "C:\\Pylo";
    QTest::newRow("mixed") << "C:\\Pylo/\\/"
                           << "C:\\Pylo";
    QTest::newRow("only separators") << "\\/\\"
                                     << "";
    QTest::newRow("inner ones stay") << "C:\\a\\b"
                                     << "C:\\a\\b";
}

void TstUpdateInstaller::stripTrailingSeparators() {
    QFETCH(QString, path);
    QFETCH(QString, stripped);
    QCOMPARE(PlatformInstallerServiceImpl::_stripTrailingSeparators(path), stripped);
}

// What the scripts name as the system folder must mean nothing to the command processor, the
// launcher or PowerShell: a plain drive path, or nothing (and then no hand-over).
void TstUpdateInstaller::theSystemFolderIsNamedOnlyWhenPlain_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("named");
    QTest::newRow("the usual one") << "C:\\Windows\\System32"
                                   << "C:\\Windows\\System32";
    QTest::newRow("as the system spells it, a separator after") << "C:\\WINDOWS\\system32\\"
                                                                << "C:\\WINDOWS\\system32";
    QTest::newRow("blanks, dots, dashes") << "D:\\Win 10.1_x-64\\System32"
                                          << "D:\\Win 10.1_x-64\\System32";
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("not a drive path") << "System32"
                                      << "";
    QTest::newRow("a share") << "\\\\server\\share\\System32"
                             << "";
    QTest::newRow("a percent sign") << "C:\\Win%TEMP%\\System32"
                                    << "";
    QTest::newRow("an exclamation mark") << "C:\\Win!dows\\System32"
                                         << "";
    QTest::newRow("a quote") << "C:\\Win\"dows\\System32"
                             << "";
    QTest::newRow("an ampersand") << "C:\\Win&calc\\System32"
                                  << "";
    QTest::newRow("a Cyrillic letter") << "C:\\Виндоус\\System32"
                                       << "";
}

void TstUpdateInstaller::theSystemFolderIsNamedOnlyWhenPlain() {
    QFETCH(QString, path);
    QFETCH(QString, named);
    QCOMPARE(PlatformInstallerServiceImpl::checkedSystemDirectory(path), named);
}

void TstUpdateInstaller::runnerScripts_data() {
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("installDir");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("goldenName");
    // Quotes in a path are dropped and trailing separators go, so neither reaches the script.
    QTest::newRow("plain, Cyrillic profile")
        << kCyrillicTemp << "C:\\Program Files\\Pylo Hub\\\\" << false << "runner_plain_cyrillic.cmd";
    QTest::newRow("elevated, Cyrillic profile")
        << kCyrillicTemp << "C:\\Program Files\\Pylo Hub/" << true << "runner_elevated_cyrillic.cmd";
    QTest::newRow("plain, ! % and ' in the paths")
        << kPunctuatedTemp << "D:\\Apps\\Pylo \"Hub\"!" << false << "runner_plain_punctuation.cmd";
    QTest::newRow("elevated, ! % and ' in the paths")
        << kPunctuatedTemp << "D:\\Apps\\Pylo \"Hub\"!" << true << "runner_elevated_punctuation.cmd";
}

void TstUpdateInstaller::runnerScripts() {
    QFETCH(QString, temp);
    QFETCH(QString, installDir);
    QFETCH(bool, elevated);
    QFETCH(QString, goldenName);
    const QString t = PlatformInstallerServiceImpl::_stripTrailingSeparators(temp);
    const QString script = PlatformInstallerServiceImpl::buildWindowsUpdateCmd(
        kSystem, 4242, installDir + QStringLiteral("\\pylo_hub.exe"), t + QStringLiteral("\\pylo_hub_update_inno.log"),
        installDir, t + QStringLiteral("\\pylo_hub_update.log"), elevated,
        t + QStringLiteral("\\pylo_hub_update-a1B2c3\\pylo_hub_setup.exe\""));

    // Every line ends with CR LF, the last one too, and no bare LF is left.
    QVERIFY(script.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(script.count(QLatin1Char('\n')), script.count(QStringLiteral("\r\n")));
    // The console reads UTF-8 before any line that may hold the user's path.
    const QStringList lines = script.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.at(0), QStringLiteral("@echo off"));
    QCOMPARE(lines.at(2), QStringLiteral("set \"SYS=C:\\WINDOWS\\system32\""));
    QCOMPARE(lines.at(3), QStringLiteral("\"%SYS%\\chcp.com\" 65001 >NUL"));
    QVERIFY(!script.contains(QLatin1String("%SETUP%")) && !script.contains(QLatin1String("'%")));
    // The runner's working directory is the user's temporary directory, which the command
    // processor searches first for a bare program name: every program that is not one of its own
    // commands is named by its full path in the system folder.
    static const QRegularExpression program(
        QStringLiteral("(?<![\\w.])(tasklist|findstr|taskkill|ping|chcp|powershell|pwsh|cmd|wscript|cscript|"
                       "timeout|where|find|sort|more|reg|sc|schtasks|net|icacls|attrib|choice)(\\.exe|\\.com)?\\b"),
        QRegularExpression::CaseInsensitiveOption);
    int named = 0;
    for (const QString &line : lines) {
        for (auto it = program.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString before = line.left(m.capturedStart());
            const bool fullPath = before.endsWith(QLatin1String("\"%SYS%\\")) ||
                                  before.endsWith(QLatin1String("\"%SYS%\\WindowsPowerShell\\v1.0\\"));
            QVERIFY2(fullPath, qPrintable(QStringLiteral("a bare %1 in: %2").arg(m.captured(1), line)));
            ++named;
        }
    }
    QCOMPARE(named, elevated ? 14 : 13);
    compareGolden(script.toUtf8(), goldenName);
}

// The elevated installer block: PowerShell ends as 0 only with the installer's own 0, a declined
// elevation prompt ends as its own code, and the runner then logs it and ends with code 5 (after
// starting the installed program again), as with any other failed install.
void TstUpdateInstaller::aDeclinedElevationIsAFailure() {
    const QString script = PlatformInstallerServiceImpl::buildWindowsUpdateCmd(
        kSystem, 4242, kExe, QStringLiteral("C:\\t\\inno.log"), QStringLiteral("C:\\Program Files\\Pylo Hub"),
        QStringLiteral("C:\\t\\update.log"), true, QStringLiteral("C:\\t\\pylo_hub_setup.exe"));
    const QStringList lines = script.split(QStringLiteral("\r\n"));
    const auto at = [&](const QString &start) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(start); });
        return it == lines.end() ? -1 : int(it - lines.begin());
    };
    const int powershell = at(QStringLiteral("\"%SYS%\\WindowsPowerShell\\v1.0\\powershell.exe\" "));
    QVERIFY(powershell > 0);
    const QString command = lines.at(powershell);
    // Every error stops the command, so none runs on to an "exit" of nothing (which is 0).
    QVERIFY(command.contains(QLatin1String("-Command \"$ErrorActionPreference = 'Stop'; try { ")));
    QVERIFY(command.contains(QLatin1String("if ($null -eq $p -or $null -eq $p.ExitCode) { exit 1 }; exit $p.ExitCode }")));
    QVERIFY(command.contains(QLatin1String("catch { ")));
    QVERIFY(command.contains(QLatin1String("-and $e.NativeErrorCode -eq 1223) { exit 1223 }")));
    QVERIFY(command.endsWith(QLatin1String("exit 1 }\"")));
    QCOMPARE(lines.at(powershell + 1), QStringLiteral("set \"EC=!ERRORLEVEL!\""));
    QCOMPARE(lines.at(powershell + 2), QStringLiteral("call :log installer finished exit=!EC!"));
    QCOMPARE(
        lines.mid(powershell + 3, 5),
        (QStringList{QStringLiteral("if \"!EC!\"==\"1223\" ("), QStringLiteral("  call :log ERROR elevation declined"),
                     QStringLiteral("  set \"RC=5\""), QStringLiteral("  goto restart_previous"), QStringLiteral(")")}));
    QCOMPARE(lines.at(powershell + 8), QStringLiteral("if not \"!EC!\"==\"0\" ("));
    // What the failed update's way out ends with: the code set above.
    const int restart = at(QStringLiteral(":restart_previous"));
    QVERIFY(restart > powershell);
    QVERIFY(lines.mid(restart).contains(QStringLiteral("exit /b !RC!")));
    // Without elevation there is no prompt to decline.
    QVERIFY(!PlatformInstallerServiceImpl::buildWindowsUpdateCmd(kSystem, 4242, kExe, QStringLiteral("C:\\t\\i.log"),
                                                                 QStringLiteral("C:\\P"), QStringLiteral("C:\\t\\u.log"),
                                                                 false, QStringLiteral("C:\\t\\s.exe"))
                 .contains(QLatin1String("elevation declined")));
}

void TstUpdateInstaller::launcher_data() {
    QTest::addColumn<QString>("runner");
    QTest::addColumn<QString>("goldenName");
    QTest::newRow("Cyrillic profile") << kCyrillicTemp + QStringLiteral("pylo_hub_update_runner.cmd")
                                      << "launcher_cyrillic.vbs";
    QTest::newRow("! % and ' in the path, a quote dropped")
        << kPunctuatedTemp + QStringLiteral("\\pylo_hub_update_runner.cmd\"") << "launcher_punctuation.vbs";
}

void TstUpdateInstaller::launcher() {
    QFETCH(QString, runner);
    QFETCH(QString, goldenName);
    const QString text = PlatformInstallerServiceImpl::buildTrampolineVbs(kSystem, runner);
    // The command processor by its full path: the launcher's current directory is the user's
    // temporary directory, where a bare "cmd.exe" would be looked for first.
    QVERIFY(text.contains(QStringLiteral("s.Run \"\"\"C:\\WINDOWS\\system32\\cmd.exe\"\" /d /c call ")));
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(text.count(QStringLiteral("\r\n")), 1);
    const QByteArray bytes = PlatformInstallerServiceImpl::encodeTrampoline(text);
    // UTF-16LE after its byte-order mark: Windows Script Host reads that whatever the code page.
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2), text);
    compareGolden(bytes, goldenName);
}

void TstUpdateInstaller::theHandOverWritesStartsWaitsAndExits_data() {
    QTest::addColumn<bool>("writable");
    QTest::newRow("install directory writable") << true;
    QTest::newRow("install directory not writable: elevated") << false;
}

void TstUpdateInstaller::theHandOverWritesStartsWaitsAndExits() {
    QFETCH(bool, writable);
    Rig rig;
    rig.files->writable = writable;
    auto service = rig.service();
    const QString installer =
        QStringLiteral("C:\\Users\\Иван Петров\\AppData\\Local\\Temp\\pylo_hub_update-x\\pylo_hub_setup.exe");
    QCOMPARE(installFailure(service, installer), QString());

    // The write test ran in the install directory and is gone again.
    QCOMPARE(
        rig.files->probes,
        QStringList{
            QStringLiteral("C:\\Program Files\\Pylo Hub\\_test_write_%1.tmp").arg(rig.control->now().toMSecsSinceEpoch())});

    const QString temp = QStringLiteral("C:\\Users\\Иван Петров\\AppData\\Local\\Temp");
    QCOMPARE(rig.files->written.size(), 3);
    const Written &runner = rig.files->written.at(0);
    const Written &launcher = rig.files->written.at(1);
    const Written &log = rig.files->written.at(2);
    QCOMPARE(runner.path, temp + QStringLiteral("\\pylo_hub_update_runner.cmd"));
    QCOMPARE(QString::fromUtf8(runner.bytes), PlatformInstallerServiceImpl::buildWindowsUpdateCmd(
                                                  kSystem, 4242, kExe, temp + QStringLiteral("\\pylo_hub_update_inno.log"),
                                                  QStringLiteral("C:\\Program Files\\Pylo Hub"),
                                                  temp + QStringLiteral("\\pylo_hub_update.log"), !writable, installer));
    QCOMPARE(QString::fromUtf8(runner.bytes).contains(QLatin1String("-Verb RunAs")), !writable);

    // The launcher: the user's own temporary directory, a name of its own each time.
    static const QRegularExpression launcherName(
        QStringLiteral("^C:\\\\Users\\\\Иван Петров\\\\AppData\\\\Local\\\\Temp\\\\pylohub_upd_[0-9a-f]{32}\\.vbs$"));
    QVERIFY2(launcherName.match(launcher.path).hasMatch(), qPrintable(launcher.path));
    QCOMPARE(launcher.bytes, PlatformInstallerServiceImpl::encodeTrampoline(
                                 PlatformInstallerServiceImpl::buildTrampolineVbs(kSystem, runner.path)));

    QCOMPARE(log.path, temp + QStringLiteral("\\pylo_hub_update.log"));
    QCOMPARE(QString::fromUtf8(log.bytes),
             QStringLiteral("launcher: scheduled at 2026-07-20T10:15:30.123 pid=4242 needsAdmin=%1\r\n"
                            "trampoline=%2\r\nrunner=%3\r\nsetup=%4\r\n")
                 .arg(writable ? QStringLiteral("false") : QStringLiteral("true"), launcher.path, runner.path, installer));

    // By its full path: Windows would look for a bare name in the program's own folder and the
    // current directory first.
    QCOMPARE(rig.starter->program, QStringLiteral("C:\\WINDOWS\\system32\\wscript.exe"));
    QCOMPARE(rig.starter->arguments, (QStringList{QStringLiteral("//B"), QStringLiteral("//Nologo"), launcher.path}));
    QCOMPARE(rig.control->steps, (QStringList{QStringLiteral("pause 800"), QStringLiteral("exit 0")}));
}

void TstUpdateInstaller::aFailedStepKeepsTheProgramRunning_data() {
    QTest::addColumn<int>("failWrite");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("writesLeft");
    QTest::newRow("the runner cannot be written") << 0 << true << kSystem << 0;
    QTest::newRow("the launcher cannot be written") << 1 << true << kSystem << 1;
    QTest::newRow("the log cannot be written") << 2 << true << kSystem << 2;
    QTest::newRow("the launcher does not start") << -1 << false << kSystem << 3;
    QTest::newRow("no system folder") << -1 << true << QString() << 0;
    QTest::newRow("a system folder the scripts cannot name") << -1 << true << QStringLiteral("C:\\Win&x\\System32") << 0;
}

void TstUpdateInstaller::aFailedStepKeepsTheProgramRunning() {
    QFETCH(int, failWrite);
    QFETCH(bool, starts);
    QFETCH(QString, system);
    QFETCH(int, writesLeft);
    Rig rig;
    rig.files->failWrite = failWrite;
    rig.starter->starts = starts;
    rig.files->system = system;
    auto service = rig.service();
    const QString failure = installFailure(service, QStringLiteral("C:\\t\\pylo_hub_setup.exe"));
    QVERIFY2(failure.startsWith(QStringLiteral("Exception: Не удалось запустить установщик Windows: ")),
             qPrintable(failure));
    QVERIFY(failure.size() > QStringLiteral("Exception: Не удалось запустить установщик Windows: ").size());
    // What was written stays; nothing waits and nothing ends the program.
    QCOMPARE(rig.files->written.size(), writesLeft);
    QCOMPARE(rig.starter->calls, writesLeft == 3 ? 1 : 0);
    if (system != kSystem)
        QVERIFY(failure.endsWith(PlatformInstallerServiceImpl::kNoSystemDirectory));
    QVERIFY(rig.control->steps.isEmpty());
}

void TstUpdateInstaller::elsewhereThanWindowsNothingIsWrittenOrStarted() {
    Rig rig;
    auto service = rig.service(false);
    QCOMPARE(installFailure(service, QStringLiteral("/tmp/x/pylo_hub_setup.exe")),
             QStringLiteral(
                 "Exception: Не удалось запустить установщик Windows: установка обновлений работает только в Windows"));
    QVERIFY(rig.files->probes.isEmpty());
    QVERIFY(rig.files->written.isEmpty());
    QCOMPARE(rig.starter->calls, 0);
    QVERIFY(rig.control->steps.isEmpty());
    // The program's own service on this machine answers the same.
#ifndef Q_OS_WIN
    PlatformInstallerServiceImpl real;
    QVERIFY(installFailure(real, QStringLiteral("/tmp/x/pylo_hub_setup.exe")).endsWith(QStringLiteral("только в Windows")));
#endif
}

QTEST_GUILESS_MAIN(TstUpdateInstaller)
#include "tst_update_installer.moc"
