// Start-up of the program against the barest Qt Quick window of the same size, under the same
// platform plugin and environment, run after run: the time from starting the process to its
// first frame, and the peak resident memory at that moment. The program starts signed out with
// an empty home, so its first frame is the sign-in page; no server is reachable.
// Target: at most 1.25x the bare window's time and at most 40 MB more memory. Both ratios are
// printed at the end. Run it inside ./scripts/test-session.sh (a keyring and a display) with a
// Release build for numbers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

struct Totals {
    double seconds = 0;
    double peakMb = 0;
    // What the process itself counted from its main() to the frame: the rest is loading.
    double inProcessMs = 0;
    int runs = 0;
};
Totals hubTotals;
Totals bareTotals;

double peakResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// Starts `program`, waits for its first frame, and answers the seconds it took and its peak
// memory then; the process is ended afterwards.
bool measure(const QString &program, QTemporaryDir &home, double &seconds, double &peakMb, double &inProcessMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("PYLO_HUB_ROOT.info=true"));
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    env.insert(QStringLiteral("PYLO_API_BASE_URL"), QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort()));
    probe.close();

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    const auto begin = std::chrono::steady_clock::now();
    process.start();
    QByteArray seen;
    QDeadlineTimer deadline(std::chrono::seconds(60));
    bool framed = false;
    while (!framed && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardError();
        framed = seen.contains("First frame");
    }
    const auto end = std::chrono::steady_clock::now();
    seconds = std::chrono::duration<double>(end - begin).count();
    peakMb = framed ? peakResidentMb(process.processId()) : 0;
    // "First frame <n> ms after start"
    const qsizetype at = seen.indexOf("First frame");
    inProcessMs = at < 0 ? 0 : seen.mid(at + 12).split(' ').front().toDouble();
    process.kill();
    process.waitForFinished(10000);
    if (!framed)
        std::fprintf(stderr, "%s showed no first frame:\n%s\n", qPrintable(program), seen.constData());
    return framed;
}

void run(benchmark::State &state, const char *program, Totals &totals) {
    QTemporaryDir home;
    for (auto _ : state) {
        double seconds = 0;
        double peak = 0;
        double inProcess = 0;
        if (!measure(QString::fromUtf8(program), home, seconds, peak, inProcess)) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(seconds);
        totals.seconds += seconds;
        totals.peakMb += peak;
        totals.inProcessMs += inProcess;
        ++totals.runs;
    }
    state.counters["peak_MB"] = totals.runs ? totals.peakMb / totals.runs : 0;
    state.counters["main_to_frame_ms"] = totals.runs ? totals.inProcessMs / totals.runs : 0;
}

void BM_StartupBareQuickWindow(benchmark::State &state) { run(state, PYLO_BARE_WINDOW_BINARY, bareTotals); }
void BM_StartupPyloHubSignInPage(benchmark::State &state) { run(state, PYLO_HUB_BINARY, hubTotals); }

} // namespace

BENCHMARK(BM_StartupBareQuickWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupPyloHubSignInPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (hubTotals.runs && bareTotals.runs) {
        const double hubMs = 1000 * hubTotals.seconds / hubTotals.runs;
        const double bareMs = 1000 * bareTotals.seconds / bareTotals.runs;
        const double hubMb = hubTotals.peakMb / hubTotals.runs;
        const double bareMb = bareTotals.peakMb / bareTotals.runs;
        std::printf("first frame: program %.1f ms, bare window %.1f ms, ratio %.2f (target <= 1.25)\n", hubMs, bareMs,
                    hubMs / bareMs);
        std::printf("peak memory: program %.1f MB, bare window %.1f MB, difference %.1f MB (target <= 40)\n", hubMb,
                    bareMb, hubMb - bareMb);
    }
    return 0;
}
