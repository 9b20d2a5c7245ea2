// Start-up of the program against the barest Qt Quick window of the same size, drawn by the
// renderer the program chose (Qt's software renderer on a computer without a graphics device),
// under the same platform plugin and environment. The cases run interleaved, one of each per
// round, so that a change of the machine's load hits all of them alike:
//   bare window     its first frame;
//   sign-in page    a new user: a new empty home, no keyring entries and no reachable server, to
//                   the first frame of the sign-in page (the splash's frames do not count);
//   stored online   a returning user: a session and this week's timetable stored beforehand by
//                   the program's own storage (bench_startup_session), the keyring holding the
//                   token, the stand-in API server running, to the first frame that shows this
//                   week's lessons;
//   stored offline  the same with the server's port closed.
// Each run measures the time from starting the process to its mark and the peak resident memory
// at that moment; the program's own marks ("Start-up mark <step> <n> ms after start") say where
// its time goes. Targets: the sign-in page at most 2.0x the bare window's time and at most 40 MB
// more memory; a stored session at most 2.5x the bare window's time, online and offline.
// Run it inside ./scripts/test-session.sh (a keyring and a display) with a Release build:
//   ./scripts/test-session.sh build-release/benchmarks/bench_startup [--benchmark_repetitions=...]
// PYLO_STARTUP_ROUNDS sets the number of rounds (10 by default). PYLO_STARTUP_BASELINE names another
// build's program (its pylo_hub) to hold against this one in the same rounds: each program case
// then runs for both, one after the other, so that a change is measured under the same load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace {

enum class Case { bare, signIn, storedOnline, storedOffline };
constexpr Case kCases[] = {Case::signIn, Case::bare, Case::storedOnline, Case::storedOffline};

const char *nameOf(Case c) {
    switch (c) {
    case Case::bare:
        return "bare window";
    case Case::signIn:
        return "sign-in page";
    case Case::storedOnline:
        return "stored session online";
    case Case::storedOffline:
        return "stored session offline";
    }
    return "";
}

// What one run measured.
struct Sample {
    double ms = 0;
    double peakMb = 0;
    // The program's own count from its main() to the marked frame: the rest is loading.
    double inProcessMs = 0;
    std::map<QByteArray, double> marks;
    // The program said it draws with the software renderer (no graphics device).
    bool software = false;
};

struct Series {
    std::vector<Sample> samples;
    int software = 0;
    double meanMs() const {
        return mean([](const Sample &s) { return s.ms; });
    }
    double meanPeakMb() const {
        return mean([](const Sample &s) { return s.peakMb; });
    }
    double meanInProcessMs() const {
        return mean([](const Sample &s) { return s.inProcessMs; });
    }
    template <typename F> double mean(F f) const {
        double sum = 0;
        for (const Sample &s : samples)
            sum += f(s);
        return samples.empty() ? 0 : sum / double(samples.size());
    }
};
// The programs measured: this build's, and the baseline's where one is given.
struct Program {
    QString path;
    const char *suffix;
};
std::vector<Program> programs;

// By case and program (the bare window has program 0 only).
std::map<std::pair<Case, int>, Series> results;

const QByteArray kMarkPrefix = "Start-up mark ";
const QByteArray kSoftwareLine = "drawn by the software renderer";

double peakResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// "<text> <n> ms after start" -> n.
std::optional<double> msAfterStart(const QByteArray &line) {
    if (!line.endsWith(" ms after start"))
        return std::nullopt;
    const QByteArray head = line.left(line.size() - qsizetype(sizeof(" ms after start") - 1));
    bool ok = false;
    const double value = head.mid(head.lastIndexOf(' ') + 1).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

void readMarks(const QByteArray &seen, Sample &sample) {
    for (QByteArray line : seen.split('\n')) {
        line = line.trimmed();
        const qsizetype at = line.indexOf(kMarkPrefix);
        if (at < 0)
            continue;
        line = line.mid(at + kMarkPrefix.size());
        if (const auto ms = msAfterStart(line)) {
            const QByteArray head = line.left(line.size() - qsizetype(sizeof(" ms after start") - 1));
            sample.marks[head.left(head.lastIndexOf(' '))] = *ms;
        }
    }
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString buildPath(const char *name) { return QStringLiteral(PYLO_BENCH_DIR) + QLatin1Char('/') + QLatin1String(name); }

// The stand-in API server with this build's test certificates, for as long as the measurement runs.
class Standin {
public:
    bool start() {
        const QString certs = buildPath("startup-certs");
        if (QProcess::execute(QStringLiteral(PYLO_CERT_SCRIPT), {certs}) != 0)
            return false;
        m_port = freePort();
        m_caFile = certs + QStringLiteral("/ca.pem");
        QFile pin(certs + QStringLiteral("/server.sha256"));
        if (!pin.open(QIODevice::ReadOnly))
            return false;
        m_pin = QString::fromLatin1(pin.readAll()).trimmed();
        m_process.setProgram(QStringLiteral(PYLO_STANDIN_BINARY));
        m_process.setArguments({QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--cert"),
                                certs + QStringLiteral("/server.pem"), QStringLiteral("--key"),
                                certs + QStringLiteral("/server.key")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
        QDeadlineTimer deadline(std::chrono::seconds(20));
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    ~Standin() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    QString caFile() const { return m_caFile; }
    QString pin() const { return m_pin; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_caFile;
    QString m_pin;
};
std::unique_ptr<Standin> standin;

// The runtime directory of a run in `home`. A desktop session keeps it in memory (logind mounts
// /run/user/<uid> as tmpfs): where /dev/shm is one, it is made there, so that what the program
// writes there (the single-instance lock, which is synced) costs what it costs a user, not a
// journal's flush of this machine's disk.
QString runtimeDirFor(const QString &home) {
    static const bool inMemory = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    return inMemory ? QStringLiteral("/dev/shm/pylo-bench-") + QFileInfo(home).fileName() : home + QStringLiteral("/run");
}

// The environment of a run in `home`: its own directories, the platform of the session, the
// start-up channel's info lines on, and the servers: the stand-in when `online`, else a port
// that nothing listens on. A new user's start has no test authority configured, as a real one.
QProcessEnvironment environmentFor(const QString &home, Case c, bool online) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = runtimeDirFor(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("PYLO_HUB_ROOT.info=true"));
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(online ? standin->port() : freePort());
    env.insert(QStringLiteral("PYLO_API_BASE_URL"), base);
    if (c == Case::storedOnline || c == Case::storedOffline) {
        for (const char *name : {"PYLO_SITE_BASE_URL", "PYLO_THEMES_BASE_URL", "PYLO_ASSET_BASE_URL"})
            env.insert(QString::fromLatin1(name), base);
        env.insert(QStringLiteral("PYLO_PRODUCT_DOMAIN"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("PYLO_API_CERT_PINS"), standin->pin());
        env.insert(QStringLiteral("PYLO_EXTRA_CA_FILE"), standin->caFile());
    }
    return env;
}

bool runHelper(const QString &home, const char *mode) {
    QProcess helper;
    helper.setProcessEnvironment(environmentFor(home, Case::storedOnline, true));
    helper.setProgram(QStringLiteral(PYLO_SESSION_BINARY));
    helper.setArguments({QString::fromLatin1(mode)});
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start();
    const bool finished = helper.waitForFinished(60000);
    QDir(runtimeDirFor(home)).removeRecursively();
    if (!finished || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup_session %s failed:\n%s\n", mode, helper.readAll().constData());
        return false;
    }
    return true;
}

bool copyTree(const QString &from, const QString &to) {
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// Starts the case's program in `home`, waits for its marked frame, and answers what was measured;
// the process is ended afterwards.
std::optional<Sample> measure(Case c, int program, const QString &home, bool software) {
    const bool bare = c == Case::bare;
    const QByteArray line = bare                ? QByteArray("First frame ")
                            : c == Case::signIn ? QByteArray("First frame of /login ")
                                                : QByteArray("First frame of the week's timetable");
    QProcessEnvironment env = environmentFor(home, c, c == Case::storedOnline);
    if (bare && software)
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(bare ? QStringLiteral(PYLO_BARE_WINDOW_BINARY) : programs[std::size_t(program)].path);
    // The marks come on standard error: waiting on the default channel (standard output) would
    // only ever return at the poll's timeout, so every time would be rounded up to it.
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start();
    QByteArray seen;
    QDeadlineTimer deadline(std::chrono::seconds(60));
    qsizetype at = -1;
    while (at < 0 && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardError();
        at = seen.indexOf(line);
        // The line is whole once its end is in.
        if (at >= 0 && seen.indexOf('\n', at) < 0)
            at = -1;
    }
    Sample sample;
    sample.ms = double(clock.nsecsElapsed()) / 1e6;
    sample.peakMb = at >= 0 ? peakResidentMb(process.processId()) : 0;
    if (at >= 0) {
        // The marks of the steps that come right after the frame (the work moved behind it).
        QDeadlineTimer linger(std::chrono::milliseconds(400));
        while (!linger.hasExpired() && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(50);
            seen += process.readAllStandardError();
        }
        const QByteArray whole = seen.mid(at, seen.indexOf('\n', at) - at).trimmed();
        sample.inProcessMs = msAfterStart(whole).value_or(0);
        readMarks(seen, sample);
    }
    process.kill();
    process.waitForFinished(10000);
    if (at < 0) {
        std::fprintf(stderr, "%s: no \"%s\" line:\n%s\n", nameOf(c), line.constData(), seen.constData());
        return std::nullopt;
    }
    sample.software = seen.contains(kSoftwareLine);
    if (c != Case::bare && c != Case::signIn && seen.contains(" 0 lessons)")) {
        std::fprintf(stderr, "%s: the first week shown has no lessons:\n%s\n", nameOf(c), seen.constData());
        return std::nullopt;
    }
    return sample;
}

// One round: every case once, in the order of kCases, each program case for every program.
bool round() {
    bool software = false;
    for (Case c : kCases) {
        const int count = c == Case::bare ? 1 : int(programs.size());
        for (int program = 0; program < count; ++program) {
            QTemporaryDir home;
            if (!home.isValid())
                return false;
            if (c == Case::signIn && !runHelper(home.path(), "forget"))
                return false;
            if (c == Case::storedOnline || c == Case::storedOffline) {
                // A new copy of one stored session for each run: the online run writes to it.
                QTemporaryDir stored;
                if (!stored.isValid() || !runHelper(stored.path(), "seed") || !copyTree(stored.path(), home.path()))
                    return false;
            }
            std::optional<Sample> sample = measure(c, program, home.path(), software);
            QDir(runtimeDirFor(home.path())).removeRecursively();
            if (!sample)
                return false;
            // The bare window of this round draws as this build's program of this round chose.
            if (c == Case::signIn && program == 0)
                software = sample->software;
            Series &series = results[{c, program}];
            series.software += sample->software ? 1 : 0;
            series.samples.push_back(std::move(*sample));
        }
    }
    return true;
}

void BM_StartupRounds(benchmark::State &state) {
    for (auto _ : state) {
        if (!round()) {
            state.SkipWithError("a run did not reach its frame");
            return;
        }
        state.SetIterationTime(results[{Case::signIn, 0}].samples.back().ms / 1000.0);
    }
    for (Case c : kCases) {
        const std::string key = QByteArray(nameOf(c)).replace(' ', '_').toStdString();
        state.counters[key + "_ms"] = results[{c, 0}].meanMs();
        state.counters[key + "_MB"] = results[{c, 0}].meanPeakMb();
    }
}

int rounds() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("PYLO_STARTUP_ROUNDS", &ok);
    return ok && n > 0 ? n : 10;
}

// The program's steps in the order they came, each with its mean time after main() began and
// the time since the step before.
void printMarks(Case c, int program) {
    const Series &series = results[{c, program}];
    std::map<QByteArray, std::pair<double, int>> sums;
    for (const Sample &s : series.samples)
        for (const auto &[name, ms] : s.marks) {
            sums[name].first += ms;
            ++sums[name].second;
        }
    std::vector<std::pair<double, QByteArray>> ordered;
    ordered.reserve(sums.size());
    for (const auto &[name, sum] : sums)
        ordered.emplace_back(sum.first / sum.second, name);
    std::sort(ordered.begin(), ordered.end());
    std::printf("  %s%s: process start to main() %.1f ms, main() to the frame %.1f ms\n", nameOf(c),
                programs[std::size_t(program)].suffix, series.meanMs() - series.meanInProcessMs(), series.meanInProcessMs());
    double previous = 0;
    for (const auto &[ms, name] : ordered) {
        std::printf("    %-24s %7.1f ms  (+%.1f)\n", name.constData(), ms, ms - previous);
        previous = ms;
    }
    std::printf("    %-24s %7.1f ms  (+%.1f)\n", "marked frame", series.meanInProcessMs(),
                series.meanInProcessMs() - previous);
    const auto span = [&](const char *from, const char *to) -> std::optional<double> {
        if (!sums.count(from) || !sums.count(to))
            return std::nullopt;
        return sums[to].first / sums[to].second - sums[from].first / sums[from].second;
    };
    if (const auto tls = span("TLS library loading", "TLS library loaded"))
        std::printf("    TLS library: %.1f ms, %s the first frame\n", *tls,
                    span("first frame", "TLS library loading").value_or(-1) >= 0 ? "after" : "before");
    if (const auto keyring = span("session check asked", "session checked"))
        std::printf("    the keyring's first answer (session check asked to decided): %.1f ms\n", *keyring);
}

} // namespace

BENCHMARK(BM_StartupRounds)->UseManualTime()->Iterations(rounds())->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    programs.push_back({QStringLiteral(PYLO_HUB_BINARY), ""});
    if (const QString baseline = qEnvironmentVariable("PYLO_STARTUP_BASELINE"); !baseline.isEmpty())
        programs.push_back({baseline, " (baseline)"});
    standin = std::make_unique<Standin>();
    if (!standin->start()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The keyring is the session's: the stored session must not outlive the measurement.
    {
        QTemporaryDir home;
        runHelper(home.path(), "forget");
    }
    standin.reset();
    const Series &bare = results[{Case::bare, 0}];
    if (bare.samples.empty())
        return 1;
    std::printf("\n%zu rounds, each: the sign-in page, the bare window, a stored session online, the same offline\n",
                bare.samples.size());
    if (programs.size() > 1)
        std::printf("baseline: %s, measured in the same rounds\n", qPrintable(programs[1].path));
    std::printf("renderer: program software in %d of %zu runs; bare window drawn by the same renderer\n",
                results[{Case::signIn, 0}].software, results[{Case::signIn, 0}].samples.size());
    std::printf("bare window: %.1f ms (process start to main() %.1f ms, main() to the frame %.1f ms), %.1f MB\n",
                bare.meanMs(), bare.meanMs() - bare.meanInProcessMs(), bare.meanInProcessMs(), bare.meanPeakMb());
    for (Case c : {Case::signIn, Case::storedOnline, Case::storedOffline})
        for (int program = 0; program < int(programs.size()); ++program) {
            const Series &s = results[{c, program}];
            if (s.samples.empty())
                continue;
            const double target = c == Case::signIn ? 2.0 : 2.5;
            std::printf("%s%s: %.1f ms, ratio %.2f (target <= %.1f); peak %.1f MB, %+.1f MB%s\n", nameOf(c),
                        programs[std::size_t(program)].suffix, s.meanMs(), s.meanMs() / bare.meanMs(), target,
                        s.meanPeakMb(), s.meanPeakMb() - bare.meanPeakMb(), c == Case::signIn ? " (target <= 40)" : "");
        }
    std::printf("where the time goes (the program's own marks, mean ms after main()):\n");
    for (Case c : {Case::signIn, Case::storedOnline, Case::storedOffline})
        for (int program = 0; program < int(programs.size()); ++program)
            if (!results[{c, program}].samples.empty())
                printMarks(c, program);
    return 0;
}
