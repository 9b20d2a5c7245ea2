// Start-up of the program against the barest Qt Quick window of the same size, under the same
// platform plugin and environment, run after run: the time from starting the process to the
// first frame that shows the sign-in page, and the peak resident memory at that moment. Every run
// starts with a new empty home (no stored session, no databases, no settings) and no reachable
// server, so the program goes from its splash to the sign-in page; the splash's own frames do not
// count. The bare window's mark is its first frame.
// Target: at most 1.25x the bare window's time and at most 40 MB more memory. Both ratios are
// printed at the end, with what was measured. Run it inside ./scripts/test-session.sh (a keyring
// and a display) with a Release build for numbers.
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
    // Runs in which the program said it draws with the software renderer (no graphics device).
    int software = 0;
};
Totals hubTotals;
Totals bareTotals;
Totals bareSoftwareTotals;

double peakResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The line a program writes when the frame measured is on screen: "<mark> <n> ms after start".
struct Mark {
    const char *program;
    QByteArray line;
    const char *what;
    // QT_QUICK_BACKEND for the run; none leaves the renderer to the program and Qt.
    const char *backend = nullptr;
};
const Mark kBareMark{PYLO_BARE_WINDOW_BINARY, "First frame ", "its first frame"};
// The same window drawn by Qt's software renderer: what the program is held against when it,
// too, draws in software (a computer without a graphics device).
const Mark kBareSoftwareMark{PYLO_BARE_WINDOW_BINARY, "First frame ", "its first frame", "software"};
// The program names the page its frame shows; the sign-in page is the one measured.
const Mark kHubMark{PYLO_HUB_BINARY, "First frame of /login ", "the first frame of the sign-in page (/login), splash excluded"};

// Starts the mark's program in a new empty home, waits for the marked frame, and answers the
// seconds it took and the peak memory then; the process is ended afterwards.
bool measure(const Mark &mark, double &seconds, double &peakMb, double &inProcessMs, bool &software) {
    QTemporaryDir home;
    if (!home.isValid())
        return false;
    const QString program = QString::fromUtf8(mark.program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    if (mark.backend)
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QString::fromLatin1(mark.backend));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("PYLO_HUB_ROOT.info=true"));
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    env.insert(QStringLiteral("PYLO_API_BASE_URL"), QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort()));
    probe.close();

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    // The mark comes on standard error: waiting on the default channel (standard output) would
    // only ever return at the poll's timeout, so every time would be rounded up to it.
    process.setReadChannel(QProcess::StandardError);
    const auto begin = std::chrono::steady_clock::now();
    process.start();
    QByteArray seen;
    QDeadlineTimer deadline(std::chrono::seconds(60));
    bool framed = false;
    while (!framed && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardError();
        framed = seen.contains(mark.line);
    }
    const auto end = std::chrono::steady_clock::now();
    seconds = std::chrono::duration<double>(end - begin).count();
    peakMb = framed ? peakResidentMb(process.processId()) : 0;
    software = seen.contains("drawn by the software renderer");
    const qsizetype at = seen.indexOf(mark.line);
    inProcessMs = at < 0 ? 0 : seen.mid(at + mark.line.size()).split(' ').front().toDouble();
    process.kill();
    process.waitForFinished(10000);
    if (!framed)
        std::fprintf(stderr, "%s never said \"%s\":\n%s\n", qPrintable(program), mark.line.constData(), seen.constData());
    return framed;
}

void run(benchmark::State &state, const Mark &mark, Totals &totals) {
    for (auto _ : state) {
        double seconds = 0;
        double peak = 0;
        double inProcess = 0;
        bool software = false;
        if (!measure(mark, seconds, peak, inProcess, software)) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(seconds);
        totals.seconds += seconds;
        totals.peakMb += peak;
        totals.inProcessMs += inProcess;
        ++totals.runs;
        totals.software += software ? 1 : 0;
    }
    state.counters["peak_MB"] = totals.runs ? totals.peakMb / totals.runs : 0;
    state.counters["main_to_frame_ms"] = totals.runs ? totals.inProcessMs / totals.runs : 0;
}

void BM_StartupBareQuickWindow(benchmark::State &state) { run(state, kBareMark, bareTotals); }
void BM_StartupBareQuickWindowSoftware(benchmark::State &state) { run(state, kBareSoftwareMark, bareSoftwareTotals); }
void BM_StartupPyloHubSignInPage(benchmark::State &state) { run(state, kHubMark, hubTotals); }

// The program's averages against one baseline's, with the targets.
void compare(const char *baseline, const Totals &bare) {
    const double hubMs = 1000 * hubTotals.seconds / hubTotals.runs;
    const double bareMs = 1000 * bare.seconds / bare.runs;
    const double hubMb = hubTotals.peakMb / hubTotals.runs;
    const double bareMb = bare.peakMb / bare.runs;
    std::printf("first frame: program %.1f ms, %s %.1f ms, ratio %.2f (target <= 1.25)\n", hubMs, baseline, bareMs,
                hubMs / bareMs);
    std::printf("peak memory: program %.1f MB, %s %.1f MB, difference %.1f MB (target <= 40)\n", hubMb, baseline,
                bareMb, hubMb - bareMb);
}

} // namespace

BENCHMARK(BM_StartupBareQuickWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupBareQuickWindowSoftware)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupPyloHubSignInPage)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (hubTotals.runs && bareTotals.runs) {
        std::printf("measured: program %s; bare window %s; %d runs each, a new empty home each run\n", kHubMark.what,
                    kBareMark.what, hubTotals.runs);
        if (hubTotals.software)
            std::printf("renderer: program software in %d of %d runs (no graphics device), bare window Qt's default\n",
                        hubTotals.software, hubTotals.runs);
        else
            std::printf("renderer: program and bare window Qt's default\n");
        compare("bare window", bareTotals);
    }
    if (hubTotals.runs && bareSoftwareTotals.runs)
        compare("bare window drawn in software", bareSoftwareTotals);
    return 0;
}
