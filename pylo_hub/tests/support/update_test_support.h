/*
 * Supplies the update tests with really signed executables and with an UpdateBloc that runs over
 * fakes. SigningKit calls openssl from its constructor to fill a temporary directory with keys and
 * certificates; signedPe() then writes minimalPe() there and has osslsigncode sign it. Rig wires
 * the bloc to one shared FakeRepository and one FakeInstaller: a test sets answers on those fakes,
 * sends an event, and reads the recorded state texts and counters. Time is a plain integer in Rig,
 * moved by the fake download through a pointer and read by the bloc through a lambda.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "core/services/installer/update_exception.h"
#include "platform/preferences_store.h"
#include "presentation/update/bloc/update_bloc.h"
#include "test_await.h"
#include "utils/shared_result.h"

// The self-update suites' helpers: a small Windows executable made in memory, and throwaway
// certificates made at run time in a temporary directory, with which osslsigncode signs it.
namespace update_test {

// A minimal PE32 image (headers and one section of code that returns at once): the smallest
// file Authenticode signing accepts as an executable.
inline QByteArray minimalPe() {
    // 0x200 bytes of headers followed by 0x200 bytes of section data. Every field not written
    // below stays zero.
    QByteArray image(0x400, '\0');
    // PE fields are little-endian whatever the host is, hence the explicit conversion at each byte
    // offset.
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, image.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, image.data() + at); };
    image[0] = 'M';
    image[1] = 'Z';
    put32(0x3C, 0x40); // where the PE header starts
    // The length 4 is needed because the literal holds zero bytes: without it the array would stop
    // after "PE", and replacing four bytes by two would shift everything behind it.
    image.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const int coff = 0x44;
    put16(coff + 0, 0x14C); // i386
    put16(coff + 2, 1);     // one section
    // 96 bytes of fixed PE32 fields plus 16 data directories of 8 bytes each: 96 + 128 = 224. It
    // has to agree with the directory count written at opt + 92 and with where the section header
    // starts.
    put16(coff + 16, 224);  // optional header size
    put16(coff + 18, 0x0102);
    const int opt = coff + 20;
    put16(opt + 0, 0x10B); // PE32
    // The entry point, relative to the image base. It equals the section's virtual address below,
    // so execution starts at the section's first byte.
    put32(opt + 16, 0x1000);
    put32(opt + 28, 0x400000);
    // Sections are aligned to 0x1000 in memory and to 0x200 in the file; the section's addresses
    // and sizes below are multiples of these.
    put32(opt + 32, 0x1000);
    put32(opt + 36, 0x200);
    put16(opt + 40, 4);
    put16(opt + 48, 4);
    // The size in memory: one 0x1000 page for the headers and one for the section.
    put32(opt + 56, 0x2000);
    put32(opt + 60, 0x200);
    put16(opt + 68, 2);
    // All 16 directories are declared, though left zero, because the fifth one is where a signer
    // records the place and size of the signature it appends.
    put32(opt + 92, 16);
    // 0x58 + 224 = 0x138. The 40-byte section header ends at 0x160, well inside the 0x200 bytes of
    // headers.
    const int section = opt + 224;
    image.replace(section, 5, QByteArray(".text"));
    // Virtual size and address, then raw size and file offset: the 0x200 bytes at file offset
    // 0x200 are mapped at 0x1000.
    put32(section + 8, 0x1000);
    put32(section + 12, 0x1000);
    put32(section + 16, 0x200);
    put32(section + 20, 0x200);
    put32(section + 36, 0x60000020);
    // File offset 0x200 is the entry point once mapped; 0xC3 is the x86 return instruction.
    image[0x200] = char(0xC3);
    return image;
}

// Runs a tool to its end and answers true just for a normal exit with code 0. A tool that cannot
// be started or needs more than 60 seconds gives false with `output` untouched; a failing exit
// still fills it.
inline bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr) {
    QProcess p;
    // Error text goes to standard error, so the channels are merged for it to show up in the
    // warning below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return false;
    const QByteArray out = p.readAll();
    if (output)
        *output = out;
    // The exit code means nothing after a crash, so the exit status is checked first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ') << "failed:" << out;
        return false;
    }
    return true;
}

// A certificate authority the verifier trusts, a code-signing certificate it issued to the
// publisher and one to somebody else, and a self-made certificate under the publisher's name
// that no trusted authority issued. All of it lives in a temporary directory of this run.
class SigningKit {
public:
    // Shared by the issued certificate and the self-made one, so a test can tell a check of the
    // issuer from a check of the name alone.
    static inline const QString kPublisher = QStringLiteral("Pylo Example Publisher");

    // The order matters: makeIssued() reads the ca.pem and ca.key that makeCa() writes. The first
    // failing step skips the rest and leaves isReady() false, which a test has to look at before
    // it signs.
    explicit SigningKit() {
        m_ready = m_dir.isValid() && makeCa() && makeIssued(QStringLiteral("publisher"), kPublisher) &&
                  makeIssued(QStringLiteral("stranger"), QStringLiteral("Somebody Else")) && makeSelfMade();
    }
    bool isReady() const { return m_ready; }
    QString caFile() const { return path(QStringLiteral("ca.pem")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Signs `in` into `out` with the named certificate ("publisher", "stranger", "selfmade").
    bool sign(const QString &in, const QString &out, const QString &who) const {
        // `who` picks a pair of files, so "stranger" signs with stranger.pem and stranger.key.
        return run(QStringLiteral("osslsigncode"),
                   {QStringLiteral("sign"), QStringLiteral("-certs"), path(who + QStringLiteral(".pem")),
                    QStringLiteral("-key"), path(who + QStringLiteral(".key")), QStringLiteral("-n"),
                    QStringLiteral("Pylo Hub"), QStringLiteral("-in"), in, QStringLiteral("-out"), out});
    }

    // The signed executable's bytes.
    QByteArray signedPe(const QString &who) const {
        // Writes the unsigned image afresh on each call, signs it and reads the result back. A
        // failure at any step gives an empty array.
        const QString in = path(QStringLiteral("unsigned.exe"));
        const QString out = path(who + QStringLiteral("-signed.exe"));
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(minimalPe()) < 0)
            return {};
        // Closing flushes the buffered bytes before another process reads the file.
        f.close();
        // Removes the output of an earlier call for the same `who`, so the bytes read back come
        // from this signing.
        QFile::remove(out);
        if (!sign(in, out, who))
            return {};
        QFile r(out);
        return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray();
    }

private:
    bool openssl(const QStringList &arguments) const { return run(QStringLiteral("openssl"), arguments); }

    // Makes a self-signed root valid for two days. The key is left unencrypted (-nodes), so no
    // tool stops to ask for a passphrase.
    bool makeCa() {
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                        path(QStringLiteral("ca.key")), QStringLiteral("-out"), caFile(), QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Pylo Test Root"),
                        QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                        QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign")});
    }

    // Works in two steps: a new key with a signing request, then a certificate the root issues
    // from that request. The extension file limits the certificate to code signing and bars it
    // from issuing others; it is closed before openssl reads it.
    bool makeIssued(const QString &who, const QString &commonName) {
        QFile ext(path(QStringLiteral("codesign.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("extendedKeyUsage=codeSigning\nkeyUsage=digitalSignature\nbasicConstraints=CA:FALSE\n");
        ext.close();
        return openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                        QStringLiteral("-nodes"), QStringLiteral("-keyout"), path(who + QStringLiteral(".key")),
                        QStringLiteral("-out"), path(who + QStringLiteral(".csr")), QStringLiteral("-subj"),
                        QStringLiteral("/CN=%1/O=Pylo").arg(commonName)}) &&
               openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        path(who + QStringLiteral(".csr")), QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"),
                        path(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                        path(who + QStringLiteral(".pem")), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-extfile"), ext.fileName()});
    }

    // With -x509 the request is signed by its own new key, so ca.key plays no part and no chain
    // leads to the test root.
    bool makeSelfMade() {
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                        path(QStringLiteral("selfmade.key")), QStringLiteral("-out"), path(QStringLiteral("selfmade.pem")),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=%1").arg(kPublisher), QStringLiteral("-addext"),
                        QStringLiteral("extendedKeyUsage=codeSigning")});
    }

    // Deleted with the kit, so paths from path() and caFile() are good just as long as the kit
    // lives.
    QTemporaryDir m_dir;
    bool m_ready = false;
};

// The update holder over the real use cases, with a repository, a signature check and an
// installer the test answers, the real preferences file and a clock the test sets.
using pylo::core::Result;
using pylo::core::Right;
using pylo::hub::AppRelease;
using pylo::hub::DownloadProgress;
using pylo::hub::UpdateEvent;

inline AppRelease release(const QString &version = QStringLiteral("3.2.0"),
                          const QString &build = QStringLiteral("26w35b")) {
    AppRelease r;
    r.id = QStringLiteral("r2");
    r.version = version;
    r.buildNumber = build;
    r.platform = QStringLiteral("Windows");
    r.channel = QStringLiteral("stable");
    r.downloadUrl = QStringLiteral("https://127.0.0.1:1/api/files/pbc_rel/r2/PyloHubSetup.exe");
    r.changelog = QStringLiteral("<p>Новое</p>");
    return r;
}

// Holds a download open until the test lets it end.
class Gate {
public:
    bool isOpen = false;
    pylo::core::SharedResult<void> opened;
    // The flag stays set, so a download that reaches the gate later passes without waiting.
    void open() {
        isOpen = true;
        opened.complete();
    }
};

// One scripted progress report: {500, 10, 100} sets the clock to 500 and then reports 10 of 100.
struct Chunk {
    qint64 atMs;
    qint64 received;
    qint64 total;
};

class FakeRepository final : public pylo::hub::UpdateRepository {
public:
    // By default the check succeeds and finds no release.
    Result<std::optional<AppRelease>> latest = Right(std::optional<AppRelease>());
    Result<pylo::core::Unit> downloaded = Right(pylo::core::unit);
    QStringList channels;
    int downloads = 0;
    QList<Chunk> chunks;
    // Not owned; Rig points it at its own `now`. Null leaves the time alone.
    qint64 *clock = nullptr;
    Gate gate; // when given chunks, the download waits for it after them
    bool waitForGate = false;

    QCoro::Task<Result<std::optional<AppRelease>>> getLatestRelease(QString channel, QString) override {
        channels << channel;
        // A copy: the task would move a member it is handed by name.
        Result<std::optional<AppRelease>> answer = latest;
        co_return answer;
    }
    // Counts the call, plays the chunks, waits at the gate if told to, then leaves a one-byte file
    // at `path`. The file is written even when `downloaded` holds a failure.
    QCoro::Task<Result<pylo::core::Unit>> downloadRelease(DownloadProgress progress, QString path, QString) override {
        ++downloads;
        for (const Chunk &c : std::as_const(chunks)) {
            // The clock moves before the report, so code that reads the time while handling the
            // report sees the chunk's time.
            if (clock)
                *clock = c.atMs;
            progress(c.received, c.total);
        }
        if (waitForGate && !gate.isOpen)
            co_await gate.opened;
        QFile f(path);
        // NewOnly makes the open fail when the file exists: its content is then kept, and the
        // answer is the same.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            f.write("x");
        Result<pylo::core::Unit> answer = downloaded;
        co_return answer;
    }
};

// Gives one fixed verdict without opening the file, so the one-byte download needs no signature.
class AlwaysTrusted final : public pylo::hub::InstallerSignatureVerifier {
public:
    QCoro::Task<pylo::hub::SignatureVerdict> verify(QString) override {
        co_return pylo::hub::SignatureVerdict{true, QStringLiteral("P"), {}};
    }
};

class FakeInstaller final : public pylo::hub::PlatformInstallerService {
public:
    int installs = 0;
    bool fails = false;
    QCoro::Task<> install(QString) override {
        // Counted before the throw, so failed attempts are included.
        ++installs;
        if (fails)
            throw pylo::hub::UpdateException(QStringLiteral("Не удалось запустить установщик Windows: нет"));
        // Makes this a coroutine, so the exception above is held in the task and surfaces where
        // the task is awaited, not at the call.
        co_return;
    }
};

// The member order matters: `dir` comes first because the preferences path and the download
// directory are taken from it. The bloc's callbacks capture `this`, so the bloc must not be used
// after the Rig is gone.
struct Rig {
    QTemporaryDir dir;
    std::shared_ptr<FakeRepository> repository = std::make_shared<FakeRepository>();
    std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
    std::shared_ptr<pylo::core::SettingsPreferencesStore> preferences =
        std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    qint64 now = 0;
    std::shared_ptr<pylo::hub::UpdateBloc> bloc;
    QStringList states;

    Rig() {
        repository->clock = &now;
        // Both use cases get the same repository, so one fake scripts the check and the download.
        bloc = std::make_shared<pylo::hub::UpdateBloc>(
            std::make_shared<pylo::hub::CheckUpdateUseCase>(repository),
            std::make_shared<pylo::hub::DownloadAndInstallUseCase>(repository, installer, std::make_shared<AlwaysTrusted>(),
                                                                   dir.path()),
            preferences, [this] { return now; });
        // Connected after construction, so `states` holds just the changes that follow, and last()
        // is a null string until the first one.
        QObject::connect(bloc.get(), &pylo::core::StateHolderBase::stateChanged, bloc.get(),
                         [this] { states << bloc->stateText(); });
    }
    // Runs before the members are destroyed, while `now` and `states` can still be reached by the
    // callbacks.
    ~Rig() { bloc->close(); }

    // Runs one event and lets what it started finish.
    void send(UpdateEvent event) {
        bloc->add(std::move(event));
        pylo::test::drainEvents();
    }
    QString last() const { return states.isEmpty() ? QString() : states.last(); }
};

} // namespace update_test

// Lets chunks travel in a QVariant, for example as columns of a data-driven test. The macro
// specialises a Qt template, so it stands outside the namespace.
Q_DECLARE_METATYPE(update_test::Chunk)
Q_DECLARE_METATYPE(QList<update_test::Chunk>)
