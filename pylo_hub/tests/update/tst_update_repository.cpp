// The self-update's data side against the stand-in over HTTPS: the release lookup and the
// check of the running build, the streamed installer download and its failures, the real
// signature check through osslsigncode with certificates made for this run, and the use case
// that starts an installer only when the update publisher signed it.
#include <QtTest>

#include <QDirIterator>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "core/services/installer/installer_signature_verifier.h"
#include "core/services/installer/platform_installer_service.h"
#include "core/services/installer/update_exception.h"
#include "data/datasources/remote/update_api_service.h"
#include "data/repositories/update_repository_impl.h"
#include "domain/usecases/check_update_use_case.h"
#include "domain/usecases/download_and_install_use_case.h"
#include "network/http_client.h"
#include "repo_test_support.h"
#include "update_test_support.h"

using namespace pylo::hub;
using pylo::core::Json;
using pylo::standin::ReceivedRequest;
using pylo::standin::ScriptedAnswer;
using pylo::test::await;
using namespace std::chrono_literals;

namespace {

const QString kReleases = QStringLiteral("/api/collections/releases/records");
const QString kFile = QStringLiteral("/api/files/pbc_rel/r2/PyloHubSetup.exe");

// A fixture that cannot be opened ends the whole run through qFatal, so no test goes on with an
// empty answer that would read as "no release".
Json fixture(const QString &name) {
    QFile f(QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/update/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    const QByteArray bytes = f.readAll();
    return Json::parse(bytes.begin(), bytes.end());
}

// Copies the first record of newer.json and overwrites just its version and build, so the id and
// the other fields stay those of a complete record and the comparison with the running build alone
// decides the outcome.
Json releaseAnswer(const char *version, const char *build) {
    Json record = fixture(QStringLiteral("newer.json"))["items"][0];
    record["version"] = version;
    record["build_number"] = build;
    return Json{{"items", Json::array({record})}};
}

// Random content, so a chunk lost, repeated or written at the wrong place shows when the file is
// compared with what was sent. bounded(256) yields 0 to 255, the whole range of a byte.
QByteArray randomBytes(int size) {
    QByteArray out(size, '\0');
    auto *gen = QRandomGenerator::global();
    for (int i = 0; i < size; ++i)
        out[i] = char(gen->bounded(256));
    return out;
}

// A file that cannot be opened reads as empty. That fails a comparison with expected content, but
// it cannot tell a missing file from an empty one; tests that care check for existence separately.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the place of the Windows hand-over at the end of the use case. It notes the path and reads
// the file while install() runs, so a test sees the bytes the installer would have been started
// from, whatever becomes of the file later.
class RecordingInstaller final : public PlatformInstallerService {
public:
    QStringList installed;
    // Holds the last call's bytes, while installed gathers the path of every call; tests therefore
    // compare the whole list to show there was a single call.
    QByteArray bytesAtInstall;
    QCoro::Task<> install(QString path) override {
        installed << path;
        bytesAtInstall = readAll(path);
        co_return;
    }
};

// The callback appends one entry to both lists for each report, so the same index in both belongs
// to one report. It captures this: the object must stay alive and in place until the download has
// been awaited.
struct Progress {
    QList<qint64> received;
    QList<qint64> totals;
    DownloadProgress callback() {
        return [this](qint64 r, qint64 t) {
            received << r;
            totals << t;
        };
    }
};

} // namespace

class TstUpdateRepository : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theCheckOffersOnlyANewerRelease_data();
    void theCheckOffersOnlyANewerRelease();
    void aCheckThatFailsAnswersItsFailure_data();
    void aCheckThatFailsAnswersItsFailure();
    void aMovedReleaseListIsFollowedToHttpsOnly_data();
    void aMovedReleaseListIsFollowedToHttpsOnly();

    void aDownloadWritesTheWholeFileWithItsProgress_data();
    void aDownloadWritesTheWholeFileWithItsProgress();
    void aFailedDownloadLeavesNoFile_data();
    void aFailedDownloadLeavesNoFile();
    void anInstallerPastTheLimitLeavesNoFile_data();
    void anInstallerPastTheLimitLeavesNoFile();
    void aRedirectToHttpsIsFollowed();
    void anExistingFileOrLinkIsNeverWrittenThrough_data();
    void anExistingFileOrLinkIsNeverWrittenThrough();

    void theVerifierTrustsOnlyThePublishersSignature_data();
    void theVerifierTrustsOnlyThePublishersSignature();
    void aVerifierReportPastTheLimitTrustsNothing_data();
    void aVerifierReportPastTheLimitTrustsNothing();
    void onlyAVerifiedInstallerIsStarted_data();
    void onlyAVerifiedInstallerIsStarted();
    void whatEarlierAttemptsLeftIsRemovedFirst();
    void aLinkWhereTheCleanUpLooksIsLeftAlone_data();
    void aLinkWhereTheCleanUpLooksIsLeftAlone();
    void theUpdateIsPreparedInTheUsersOwnCacheDirectory();
    void aFailedDownloadOrHandOverStartsNothing();

private:
    // The defaults suit tests that are not about limits: half a minute without data, and the size
    // limit the download options carry themselves. Tests of stalls and oversized files pass their
    // own.
    std::shared_ptr<UpdateRepositoryImpl> repository(std::chrono::milliseconds inactivity = 30s,
                                                     qint64 maxBytes = UpdateDownloadOptions().maxBytes) const;
    // A path inside the current row's work directory, so it is valid only after init() and differs
    // from row to row. Nothing is created here.
    QString target(const QString &name = QStringLiteral("pylo_hub_setup.exe")) const { return m_dir->filePath(name); }

    pylo::test::TestCerts m_certs;
    std::unique_ptr<pylo::standin::StandinServer> m_server;
    // Replaced by init() for every row; destroying the old QTemporaryDir removes it with its
    // contents, so no file of one row reaches the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<update_test::SigningKit> m_kit;
};

// The certificates come first because the server is started with them. A failed check here makes
// Qt Test skip the test functions, so none of them runs with an unset server or signing kit.
void TstUpdateRepository::initTestCase() {
    m_certs = pylo::test::TestCerts::fromEnvironment();
    QVERIFY2(m_certs.isValid(), "the test certificates are missing");
    m_server = pylo::test::startStandin(m_certs);
    m_kit = std::make_unique<update_test::SigningKit>();
    QVERIFY2(m_kit->isReady(), "the throwaway signing certificates could not be made");
}

// A script set to repeat without end would otherwise go on answering in the next row, and the
// tests that count requests rely on the received list starting at zero.
void TstUpdateRepository::init() {
    m_server->clearScripts();
    m_server->clearReceived();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::shared_ptr<UpdateRepositoryImpl> TstUpdateRepository::repository(std::chrono::milliseconds inactivity,
                                                                      qint64 maxBytes) const {
    const QUrl base = m_server->baseUrl();
    auto api = std::make_shared<UpdateApiServiceImpl>(base, m_certs.ca());
    // The slash goes so that the download address built from the site and a path starting with "/"
    // does not get two in a row.
    const QString site = base.toString(QUrl::StripTrailingSlash);
    UpdateDownloadOptions options;
    options.connectTimeout = 10s;
    options.inactivityTimeout = inactivity;
    options.extraCaCertificates = m_certs.ca();
    options.maxBytes = maxBytes;
    return std::make_shared<UpdateRepositoryImpl>(api, ServerAddresses{site, site, site}, options);
}

void TstUpdateRepository::theCheckOffersOnlyANewerRelease_data() {
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QString>("offered"); // version_build, or empty for nothing
    QTest::newRow("no release") << fixture(QStringLiteral("none.json")) << QString();
    // An answer with no "items" key counts as nothing to offer, not as a failure. An "items" of
    // the wrong type is a failure, as the rows of the failing check show.
    QTest::newRow("no items at all") << Json::object() << QString();
    QTest::newRow("the running release") << fixture(QStringLiteral("same.json")) << QString();
    // The version decides before the build: 26w40a is a later build than the 26w35b offered below,
    // yet 3.0.9 is not offered because its version is older.
    QTest::newRow("an older release") << releaseAnswer("3.0.9", "26w40a") << QString();
    QTest::newRow("the same version, a later build")
        << fixture(QStringLiteral("later_build.json")) << QStringLiteral("3.1.0_26w31a");
    QTest::newRow("a newer version") << fixture(QStringLiteral("newer.json")) << QStringLiteral("3.2.0_26w35b");
}

// "Nothing to offer" is a success holding an empty optional, so the test first asks for a right
// result and only then looks inside.
void TstUpdateRepository::theCheckOffersOnlyANewerRelease() {
    QFETCH(Json, answer);
    QFETCH(QString, offered);
    m_server->script("GET", kReleases, ScriptedAnswer::json(200, answer));
    CheckUpdateUseCase check(repository());
    const auto result = await(check.call(QStringLiteral("stable")));
    QVERIFY(result.isRight());
    const std::optional<AppRelease> &release = result.rightValue();
    // Joins version and build so that one comparison covers both, as in 3.1.0_26w31a. Without a
    // release the left side is an empty string, which matches the rows that offer nothing.
    QCOMPARE(release ? release->version + QLatin1Char('_') + release->buildNumber : QString(), offered);
    // The address is put together from the site, the record's id and the file name; an id of r2
    // gives the path in kFile.
    if (release)
        QCOMPARE(release->downloadUrl, m_server->baseUrl().toString(QUrl::StripTrailingSlash) +
                                           QStringLiteral("/api/files/pbc_rel/") + release->id +
                                           QStringLiteral("/PyloHubSetup.exe"));
    // The lookup names the platform this build runs on: no other build is offered a Windows installer.
    const auto requests = m_server->received();
    // Checked before first(), which needs a list that is not empty. One request also shows that
    // the lookup asks once, whatever it finds.
    QCOMPARE(requests.size(), 1);
    const QString filter = requests.first().queryValue(QStringLiteral("filter")).value_or(QString());
    QCOMPARE(filter, QStringLiteral("platform=\"%1\" && channel=\"stable\"").arg(CheckUpdateUseCase::runningPlatform()));
#ifndef Q_OS_WIN
    QVERIFY(!filter.contains(QLatin1String("Windows")));
#endif
}

// The middle rows answer with status 200 and well-formed JSON of the wrong shape, so the failure
// has to come from reading the answer and not from the transport.
void TstUpdateRepository::aCheckThatFailsAnswersItsFailure_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("opening");
    const QString check = QStringLiteral("Ошибка проверки обновлений");
    QTest::newRow("server error") << ScriptedAnswer::json(500, Json{{"message", "Упало"}}) << check;
    QTest::newRow("items not a list") << ScriptedAnswer::json(200, Json{{"items", "r1"}}) << check;
    QTest::newRow("first item not an object") << ScriptedAnswer::json(200, Json{{"items", Json::array({42})}}) << check;
    // The release client's error interceptor words an unreachable server itself.
    QTest::newRow("connection dropped") << ScriptedAnswer::dropConnection()
                                        << QStringLiteral("Нет сетевого подключения или сервер недоступен");
}

void TstUpdateRepository::aCheckThatFailsAnswersItsFailure() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, opening);
    // Always: the platform repeats a GET whose connection dropped before any answer.
    m_server->script("GET", kReleases, answer, -1);
    // Asks the repository directly and names the platform itself, so the use case with its
    // comparison of versions has no part in this failure.
    const auto result = await(repository()->getLatestRelease(QStringLiteral("stable"), QStringLiteral("Windows")));
    QVERIFY(result.isLeft());
    // Only the opening is compared, because what follows it depends on the cause.
    QVERIFY2(result.leftValue().message().startsWith(opening), qPrintable(result.leftValue().message()));
}

void TstUpdateRepository::aMovedReleaseListIsFollowedToHttpsOnly_data() {
    QTest::addColumn<QString>("location"); // %1: the stand-in's "https://127.0.0.1:<port>"
    QTest::addColumn<QString>("outcome");  // the offered version_build, or the failure's message
    QTest::newRow("to another HTTPS address") << "%1/moved/releases"
                                              << "3.2.0_26w35b";
    QTest::newRow("to a path of the same server") << "/moved/releases"
                                                  << "3.2.0_26w35b";
    // Refused as it is answered, not followed to a server that then does not answer.
    QTest::newRow("to a plain HTTP address") << "http://127.0.0.1:9/moved/releases"
                                             << "Ошибка проверки обновлений: ошибка сервера (302)";
}

// The site may move its release list: the check follows it there, to HTTPS addresses only.
void TstUpdateRepository::aMovedReleaseListIsFollowedToHttpsOnly() {
    QFETCH(QString, location);
    QFETCH(QString, outcome);
    ScriptedAnswer moved = ScriptedAnswer::empty(302);
    moved.headers = {
        {"Location",
         location.replace(QLatin1String("%1"), m_server->baseUrl().toString(QUrl::StripTrailingSlash)).toUtf8()}};
    m_server->script("GET", kReleases, moved);
    m_server->script("GET", QStringLiteral("/moved/releases"),
                     ScriptedAnswer::json(200, fixture(QStringLiteral("newer.json"))));
    const auto result = await(CheckUpdateUseCase(repository()).call(QStringLiteral("stable")));
    // One column serves both outcomes. A failure where a release was expected does not equal
    // "3.2.0_26w35b", and a release where the refusal was expected does not equal its message, so
    // neither can pass for the other.
    if (result.isLeft()) {
        QCOMPARE(result.leftValue().message(), outcome);
        // The single request is the one that was answered with 302; nothing further was asked of
        // this server.
        QCOMPARE(m_server->received().size(), 1);
        return;
    }
    const std::optional<AppRelease> &release = result.rightValue();
    QVERIFY(release);
    QCOMPARE(release->version + QLatin1Char('_') + release->buildNumber, outcome);
    // The original request and the one to the moved list.
    QCOMPARE(m_server->received().size(), 2);
}

void TstUpdateRepository::aDownloadWritesTheWholeFileWithItsProgress_data() {
    QTest::addColumn<bool>("announced");
    QTest::newRow("with a length") << true;
    QTest::newRow("without a length: total 0") << false;
}

void TstUpdateRepository::aDownloadWritesTheWholeFileWithItsProgress() {
    QFETCH(bool, announced);
    // 716,800 bytes, enough that the body is unlikely to arrive in one piece, so the streaming and
    // its repeated reports are put to use.
    const QByteArray body = randomBytes(700 * 1024);
    ScriptedAnswer answer = ScriptedAnswer::text(200, body, "application/octet-stream");
    // With no length announced, the closing connection is what marks the end of the body. The
    // client cannot know the size beforehand and has to report a total of 0 throughout.
    if (!announced)
        answer.headers = {{"Content-Length", ""}, {"Connection", "close"}};
    m_server->script("GET", kFile, answer);
    Progress progress;
    const auto result =
        await(repository()->downloadRelease(progress.callback(), target(), m_server->baseUrl().toString() + kFile));
    // The message is read only for a left result, since a right one has no failure to ask for.
    QVERIFY2(result.isRight(), qPrintable(result.isLeft() ? result.leftValue().message() : QString()));
    QCOMPARE(readAll(target()), body);
    QVERIFY(!progress.received.isEmpty());
    // The last report must equal the full size, here 716,800; a download that stopped reporting
    // early would leave a progress bar short of its end.
    QCOMPARE(progress.received.last(), qint64(body.size()));
    // Each report must be larger than the one before, so neither a repeated nor a falling count
    // passes. The loop starts at 1 because the first report has no predecessor.
    for (qsizetype i = 1; i < progress.received.size(); ++i)
        QVERIFY(progress.received.at(i) > progress.received.at(i - 1));
    for (const qint64 total : std::as_const(progress.totals))
        QCOMPARE(total, announced ? qint64(body.size()) : qint64(0));
    // The download sends the repository's own user agent, checked on the request as the server
    // received it.
    QCOMPARE(m_server->received().first().header("user-agent").value_or(QByteArray()), UpdateRepositoryImpl::kUserAgent);
}

void TstUpdateRepository::aFailedDownloadLeavesNoFile_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("message"); // exact, or empty: only the opening words are checked
    QTest::newRow("404") << ScriptedAnswer::json(404, Json{{"message", "Нет такого файла"}})
                         << QStringLiteral("Ошибка скачивания обновления: Exception: Сервер вернул статус 404");
    // Announces 250,000 bytes, sends 100,000 and closes. The missing 150,000 are what tells this
    // from a complete file, so the client must not take the end of the connection for the end of
    // the installer.
    ScriptedAnswer cut = ScriptedAnswer::text(200, randomBytes(100000), "application/octet-stream");
    cut.headers = {{"Content-Length", "250000"}, {"Connection", "close"}};
    QTest::newRow("the connection breaks in the body") << cut << QString();
    // The same shortfall, but the connection is not asked to close: no error arrives, and it takes
    // the inactivity timeout to end the download.
    ScriptedAnswer stalled = ScriptedAnswer::text(200, randomBytes(100000), "application/octet-stream");
    stalled.headers = {{"Content-Length", "250000"}};
    QTest::newRow("the body stalls") << stalled
                                     << QStringLiteral("Ошибка скачивания обновления: превышено время ожидания ответа");
    // The expected message is the refusal itself, not a connection error, so the plain HTTP
    // address must be turned down before anything is sent to it.
    ScriptedAnswer plain = ScriptedAnswer::empty(302);
    plain.headers = {{"Location", "http://127.0.0.1:9/pylo_hub_setup.exe"}};
    QTest::newRow("a redirect away from HTTPS")
        << plain << QStringLiteral("Ошибка скачивания обновления: Exception: Перенаправление на адрес без HTTPS");
    // The target is its own path and the script repeats, so every request gets another redirect
    // and the download ends only at the client's limit on them.
    ScriptedAnswer loop = ScriptedAnswer::empty(302);
    loop.headers = {{"Location", kFile.toUtf8()}};
    QTest::newRow("a redirect to itself") << loop
                                          << QStringLiteral(
                                                 "Ошибка скачивания обновления: Exception: Слишком много перенаправлений");
    // The rest of the message is worded by the platform, so the expected text is left empty and
    // just the opening is checked.
    QTest::newRow("the connection drops") << ScriptedAnswer::dropConnection() << QString();
}

// Runs every kind of broken download with an inactivity timeout of 400 ms, so that the stalled row
// ends soon; the other rows end by their own error.
void TstUpdateRepository::aFailedDownloadLeavesNoFile() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, message);
    // Repeats without end: the redirect to itself needs an answer for each round, and a dropped
    // request may be sent again by the platform.
    m_server->script("GET", kFile, answer, -1);
    Progress progress;
    const auto result =
        await(repository(400ms)->downloadRelease(progress.callback(), target(), m_server->baseUrl().toString() + kFile));
    QVERIFY(result.isLeft());
    const QString got = result.leftValue().message();
    if (message.isEmpty())
        QVERIFY2(got.startsWith(QStringLiteral("Ошибка скачивания обновления")), qPrintable(got));
    else
        QCOMPARE(got, message);
    QVERIFY(!QFileInfo::exists(target()));
    // The directory was empty when the row began, so listing everything also catches a partial
    // file left under some other name than the target's.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TstUpdateRepository::anInstallerPastTheLimitLeavesNoFile_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("fits");
    // The sizes below are reckoned from this value and the test sets the repository's limit from a
    // copy of it, so the two have to be changed together. It is 65,536 bytes: that size still
    // fits, 65,537 does not.
    const qint64 limit = qint64{64} * 1024;
    QTest::newRow("exactly the limit") << limit << true << true;
    QTest::newRow("one byte more, announced") << limit + 1 << true << false;
    // Without an announced length the excess can be noticed only by counting the bytes as they
    // arrive.
    QTest::newRow("one byte more, not announced") << limit + 1 << false << false;
    // 2,621,440 bytes, forty times the limit: the download has to stop on the way and not merely
    // judge the finished file.
    QTest::newRow("far more, not announced") << 40 * limit << false << false;
}

void TstUpdateRepository::anInstallerPastTheLimitLeavesNoFile() {
    QFETCH(qint64, size);
    QFETCH(bool, announced);
    QFETCH(bool, fits);
    const qint64 limit = qint64{64} * 1024;
    ScriptedAnswer answer = ScriptedAnswer::text(200, randomBytes(size), "application/octet-stream");
    if (!announced)
        answer.headers = {{"Content-Length", ""}, {"Connection", "close"}};
    m_server->script("GET", kFile, answer);
    Progress progress;
    const auto result = await(
        repository(30s, limit)->downloadRelease(progress.callback(), target(), m_server->baseUrl().toString() + kFile));
    // The row at exactly the limit ends here; its size on disk shows that no byte was cut off at
    // the boundary.
    if (fits) {
        QVERIFY(result.isRight());
        QCOMPARE(QFileInfo(target()).size(), size);
        return;
    }
    QVERIFY(result.isLeft());
    QCOMPARE(result.leftValue().message(),
             QStringLiteral("Ошибка скачивания обновления: Exception: ") + pylo::core::kAnswerTooLarge);
    // Bytes beyond the limit must not be reported as received either. The list may be empty, as a
    // length announced as too large can be refused before any data.
    for (const qint64 received : std::as_const(progress.received))
        QVERIFY(received <= limit);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TstUpdateRepository::aRedirectToHttpsIsFollowed() {
    const QByteArray body = randomBytes(5000);
    ScriptedAnswer moved = ScriptedAnswer::empty(302);
    moved.headers = {{"Location", (m_server->baseUrl().toString() + QStringLiteral("/moved/setup.exe")).toUtf8()}};
    m_server->script("GET", kFile, moved);
    m_server->script("GET", QStringLiteral("/moved/setup.exe"), ScriptedAnswer::text(200, body, "application/octet-stream"));
    Progress progress;
    const auto result =
        await(repository()->downloadRelease(progress.callback(), target(), m_server->baseUrl().toString() + kFile));
    QVERIFY2(result.isRight(), qPrintable(result.isLeft() ? result.leftValue().message() : QString()));
    QCOMPARE(readAll(target()), body);
}

void TstUpdateRepository::anExistingFileOrLinkIsNeverWrittenThrough_data() {
    QTest::addColumn<bool>("link");
    QTest::newRow("a file is there") << false;
    QTest::newRow("a symbolic link is there") << true;
}

// The target path is taken before the download begins, once by a file and once by a link to
// another file. The download must fail in both cases and change neither the bytes nor the kind of
// entry.
void TstUpdateRepository::anExistingFileOrLinkIsNeverWrittenThrough() {
    QFETCH(bool, link);
    // Used in the link row as the file the link points at; in the other row it is not created.
    const QString elsewhere = target(QStringLiteral("elsewhere.txt"));
    {
        QFile f(link ? elsewhere : target());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    if (link)
        QVERIFY(QFile::link(elsewhere, target()));
    m_server->script("GET", kFile, ScriptedAnswer::text(200, "new bytes", "application/octet-stream"));
    // No progress callback is given: an empty one is allowed.
    const auto result = await(repository()->downloadRelease({}, target(), m_server->baseUrl().toString() + kFile));
    QVERIFY(result.isLeft());
    QCOMPARE(readAll(link ? elsewhere : target()), QByteArray("keep"));
    // In the link row the bytes are read from the other file, so they would look untouched even if
    // the link had been replaced by a new file. This comparison catches that.
    QCOMPARE(QFileInfo(target()).isSymLink(), link);
}

// These rows also drive the test of the whole use case further down, so a signer added here is
// tried on the verifier alone and on the full path to the installer.
void TstUpdateRepository::theVerifierTrustsOnlyThePublishersSignature_data() {
    QTest::addColumn<QString>("signer"); // "" unsigned, "tampered": the publisher's, then changed
    QTest::addColumn<bool>("trusted");
    QTest::newRow("signed by the publisher") << "publisher" << true;
    QTest::newRow("unsigned") << "" << false;
    // This row and the next take apart the two conditions: here the name fits but the issuer does
    // not, there the issuer fits but the name does not. A verifier checking just one of them would
    // let one of these through.
    QTest::newRow("the publisher's name, no trusted issuer") << "selfmade" << false;
    QTest::newRow("a trusted issuer, somebody else") << "stranger" << false;
    QTest::newRow("signed, then changed") << "tampered" << false;
}

namespace {
// Turns a row's signer into file bytes. "tampered" is no identity in the kit: it is the
// publisher's signed file with the byte at offset 0x201 (513) overwritten afterwards, so the
// signature no longer matches the content.
QByteArray installerBytes(const update_test::SigningKit &kit, const QString &signer) {
    if (signer.isEmpty())
        return update_test::minimalPe();
    if (signer == QLatin1String("tampered")) {
        QByteArray bytes = kit.signedPe(QStringLiteral("publisher"));
        bytes[0x201] = char(0x90); // one byte of the code, after signing
        return bytes;
    }
    return kit.signedPe(signer);
}
} // namespace

void TstUpdateRepository::theVerifierTrustsOnlyThePublishersSignature() {
    QFETCH(QString, signer);
    QFETCH(bool, trusted);
    const QByteArray bytes = installerBytes(*m_kit, signer);
    // An empty file could be refused for that reason alone, and the refusing rows would then pass
    // without any signature having been judged.
    QVERIFY(!bytes.isEmpty());
    {
        QFile f(target());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    OsslsigncodeVerifier verifier(update_test::SigningKit::kPublisher, m_kit->caFile());
    const SignatureVerdict verdict = await(verifier.verify(target()));
    QCOMPARE(verdict.trusted, trusted);
    // A reason is given exactly when trust is refused, so callers can show it without a further
    // check.
    QCOMPARE(verdict.reason.isEmpty(), trusted);
    // The signer's name is reported for a refused file too, which tells a wrong publisher from a
    // broken signature.
    if (signer == QLatin1String("stranger"))
        QCOMPARE(verdict.signer, QStringLiteral("Somebody Else"));
    if (trusted)
        QCOMPARE(verdict.signer, update_test::SigningKit::kPublisher);
    // A publisher that is not configured trusts nobody.
    OsslsigncodeVerifier nobody(QString(), m_kit->caFile());
    // The same file again, in every row, so the correctly signed one is among those refused.
    QVERIFY(!await(nobody.verify(target())).trusted);
}

// The tool's report quotes the installer; one that goes on past the limit is not read whole,
// however good its last lines look.
void TstUpdateRepository::aVerifierReportPastTheLimitTrustsNothing_data() {
    QTest::addColumn<qint64>("padding"); // bytes of filler lines inside the report
    QTest::addColumn<bool>("trusted");
    QTest::newRow("a short report") << qint64(1000) << true;
    // The filler alone is larger than the limit, so the closing lines that report success lie
    // beyond what may be read.
    QTest::newRow("a report past the limit") << qint64(pylo::core::limits::kVerifierOutputBytes + 4096) << false;
}

// Puts a shell script in the tool's place. It prints the publisher's certificate, then the filler,
// then a success, so both ends of the report look good and only its length differs between the
// rows.
void TstUpdateRepository::aVerifierReportPastTheLimitTrustsNothing() {
    QFETCH(qint64, padding);
    QFETCH(bool, trusted);
    const QString tool = m_dir->filePath(QStringLiteral("fake-osslsigncode"));
    {
        // The inner block closes the file before the verifier runs it: the last bytes are written
        // out, and a file still open for writing cannot be executed on Linux.
        QFile f(tool);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name goes into a double-quoted printf format, so it must hold no quote, dollar sign,
        // backslash or percent sign.
        f.write("#!/bin/sh\nprintf \"Signer's certificate:\\n\\tSubject: /CN=" +
                update_test::SigningKit::kPublisher.toUtf8() + "\\n\"\n");
        // head cuts at an exact byte count, often inside a line: 1000 bytes are 83 lines of 12
        // bytes and 4 bytes more. That is why the closing printf begins with a line break; its
        // text would otherwise be glued to the cut line.
        f.write("yes 'Serial : 00' | head -c " + QByteArray::number(padding) + "\n");
        f.write("printf '\\nSignature verification: ok\\n\\nSucceeded\\n'\n");
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The third argument names the program to run. No installer is written at target(), since the
    // script does not look at its arguments.
    OsslsigncodeVerifier verifier(update_test::SigningKit::kPublisher, QString(), tool);
    const SignatureVerdict verdict = await(verifier.verify(target()));
    QCOMPARE(verdict.trusted, trusted);
    if (!trusted)
        QCOMPARE(verdict.reason, QStringLiteral("проверка подписи не завершилась"));
}

void TstUpdateRepository::onlyAVerifiedInstallerIsStarted_data() { theVerifierTrustsOnlyThePublishersSignature_data(); }

// Takes each signer through the whole use case: download into a directory of its own, signature
// check, then hand-over or removal.
void TstUpdateRepository::onlyAVerifiedInstallerIsStarted() {
    QFETCH(QString, signer);
    QFETCH(bool, trusted);
    const QByteArray bytes = installerBytes(*m_kit, signer);
    m_server->script("GET", kFile, ScriptedAnswer::text(200, bytes, "application/octet-stream"));
    // Kept as a shared pointer by the test as well, so what it recorded can be read after the use
    // case has run.
    auto installer = std::make_shared<RecordingInstaller>();
    DownloadAndInstallUseCase useCase(
        repository(), installer,
        std::make_shared<OsslsigncodeVerifier>(update_test::SigningKit::kPublisher, m_kit->caFile()), m_dir->path());
    AppRelease release;
    release.downloadUrl = m_server->baseUrl().toString() + kFile;
    Progress progress;
    const auto result = await(useCase.call(progress.callback(), release));

    // The installer went into a new directory of this update that only this user may enter.
    const QStringList workspaces = QDir(m_dir->path()).entryList({QStringLiteral("pylo_hub_update-*")}, QDir::Dirs);
    // Exactly one directory in every row, including those that refuse the installer: a refusal
    // removes the file but leaves its directory, which a later attempt clears.
    QCOMPARE(workspaces.size(), 1);
    const QString workspace = m_dir->filePath(workspaces.first());
    // The mask keeps the group's and other users' bits and drops the owner's; an empty result
    // means that none of the six is set.
    QCOMPARE(QFileInfo(workspace).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    // The use case hands over the path with the platform's own separators, so the expected one is
    // converted too: backslashes on Windows, unchanged elsewhere.
    const QString installerPath = QDir::toNativeSeparators(workspace + QStringLiteral("/pylo_hub_setup.exe"));
    if (trusted) {
        QVERIFY2(result.isRight(), qPrintable(result.isLeft() ? result.leftValue().message() : QString()));
        QCOMPARE(installer->installed, QStringList{installerPath});
        // Compares what lay at the path during install() with what the server sent, so the file
        // that was checked is also the one that would be started.
        QCOMPARE(installer->bytesAtInstall, bytes);
    } else {
        QVERIFY(result.isLeft());
        QCOMPARE(result.leftValue().kind(), pylo::core::Failure::Kind::Server);
        QVERIFY2(result.leftValue().message().startsWith(DownloadAndInstallUseCase::kNotVerified),
                 qPrintable(result.leftValue().message()));
        QVERIFY(installer->installed.isEmpty());
        // A refused installer must not stay on disk, where it could still be started by hand.
        QVERIFY(!QFileInfo::exists(installerPath));
    }
}

void TstUpdateRepository::whatEarlierAttemptsLeftIsRemovedFirst() {
    // Two kinds of leftovers are laid out: a directory of an earlier update with its installer
    // inside, and an installer lying directly in the work directory.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("pylo_hub_update-old1")));
    for (const QString &stale :
         {QStringLiteral("pylo_hub_update-old1/pylo_hub_setup.exe"), QStringLiteral("pylo_hub_setup.exe")}) {
        QFile f(m_dir->filePath(stale));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    // A link among the leftovers is left as it is, and so is what it points at (here the work
    // directory itself, whose contents a link followed would take with it).
    const QString keep = m_dir->filePath(QStringLiteral("not-ours.txt"));
    {
        QFile f(keep);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    QVERIFY(QFile::link(m_dir->path(), m_dir->filePath(QStringLiteral("pylo_hub_update-link"))));

    // The download is made to fail on purpose. Nothing new is then put in the place of the old
    // files, so their absence afterwards can come only from the clean-up, which must run before
    // the download.
    m_server->script("GET", kFile, ScriptedAnswer::json(404, Json::object()));
    auto installer = std::make_shared<RecordingInstaller>();
    DownloadAndInstallUseCase useCase(
        repository(), installer, std::make_shared<OsslsigncodeVerifier>(update_test::SigningKit::kPublisher), m_dir->path());
    AppRelease release;
    release.downloadUrl = m_server->baseUrl().toString() + kFile;
    QVERIFY(await(useCase.call({}, release)).isLeft());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("pylo_hub_update-old1"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("pylo_hub_setup.exe"))));
    // isSymLink() looks at the entry itself and not at what it points to, so it would notice the
    // link being replaced or removed.
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("pylo_hub_update-link"))).isSymLink());
    QCOMPARE(readAll(keep), QByteArray("keep"));
}

// A link planted where the clean-up looks (named like an earlier update's directory or like the
// installer, or inside an earlier update's directory) is never followed: what it points at keeps
// every byte, and a link among the leftovers themselves stays a link.
void TstUpdateRepository::aLinkWhereTheCleanUpLooksIsLeftAlone_data() {
    QTest::addColumn<QString>("link");  // where the link is put, inside the work directory
    QTest::addColumn<bool>("toFolder"); // to a folder of the user's own, else to one of its files
    QTest::addColumn<bool>("stays");    // the link itself is left (else it goes with its directory)
    QTest::newRow("named like an update's directory") << QStringLiteral("pylo_hub_update-planted") << true << true;
    QTest::newRow("named like the installer") << QStringLiteral("pylo_hub_setup.exe") << false << true;
    // Here the link lies in a directory that is itself a leftover. That directory goes, and the
    // link with it, but the removal must not go on into the folder behind the link.
    QTest::newRow("inside an earlier update's directory") << QStringLiteral("pylo_hub_update-old2/inner") << true << false;
}

void TstUpdateRepository::aLinkWhereTheCleanUpLooksIsLeftAlone() {
    QFETCH(QString, link);
    QFETCH(bool, toFolder);
    QFETCH(bool, stays);
    // A second temporary directory outside the work directory, so the clean-up can reach it in no
    // other way than through the link.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Документы")));
    const QString precious = home.filePath(QStringLiteral("Документы/диплом.txt"));
    {
        QFile f(precious);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("три года работы");
    }
    const QString placed = m_dir->filePath(link);
    // Creates the directory the link will lie in. For the first two rows that is the work
    // directory, which exists already; the third needs pylo_hub_update-old2 made first.
    QVERIFY(QDir().mkpath(QFileInfo(placed).path()));
    // From here on this name hides the member function target() in this test.
    const QString target = toFolder ? home.path() : precious;
    QVERIFY(QFile::link(target, placed));

    m_server->script("GET", kFile, ScriptedAnswer::json(404, Json::object()));
    DownloadAndInstallUseCase useCase(repository(), std::make_shared<RecordingInstaller>(),
                                      std::make_shared<OsslsigncodeVerifier>(update_test::SigningKit::kPublisher),
                                      m_dir->path());
    AppRelease release;
    release.downloadUrl = m_server->baseUrl().toString() + kFile;
    QVERIFY(await(useCase.call({}, release)).isLeft());

    // Read by its real path and not through the link, so the content is checked even in the row
    // where the link is gone.
    QCOMPARE(readAll(precious), QByteArray("три года работы"));
    QVERIFY(QFileInfo(home.path()).isDir());
    QCOMPARE(QFileInfo(placed).isSymLink(), stays);
    // A link that stays must still point to the same place. Otherwise the whole directory that
    // held it has to be gone, not just the link.
    if (stays)
        QCOMPARE(QFileInfo(placed).symLinkTarget(), target);
    else
        QVERIFY(!QFileInfo::exists(QFileInfo(placed).path()));
}

// Without a directory given, the update works in the user's own cache directory, never in the
// temporary directory every user of the machine shares, and nobody else may enter it.
void TstUpdateRepository::theUpdateIsPreparedInTheUsersOwnCacheDirectory() {
    const QByteArray bytes = installerBytes(*m_kit, QStringLiteral("publisher"));
    m_server->script("GET", kFile, ScriptedAnswer::text(200, bytes, "application/octet-stream"));
    auto installer = std::make_shared<RecordingInstaller>();
    // The last argument, the work directory, is left out here, and so the use case picks its own.
    DownloadAndInstallUseCase useCase(
        repository(), installer,
        std::make_shared<OsslsigncodeVerifier>(update_test::SigningKit::kPublisher, m_kit->caFile()));
    AppRelease release;
    release.downloadUrl = m_server->baseUrl().toString() + kFile;
    const auto result = await(useCase.call({}, release));
    QVERIFY2(result.isRight(), qPrintable(result.isLeft() ? result.leftValue().message() : QString()));

    // The place is reckoned here independently of the use case, from Qt's cache location for this
    // program.
    const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/update");
    QCOMPARE(installer->installed.size(), 1);
    const QString installed = QDir::fromNativeSeparators(installer->installed.first());
    QVERIFY2(installed.startsWith(root + QStringLiteral("/pylo_hub_update-")), qPrintable(installed));
    // Not among the shared temporary folder's own entries (the suite's home may itself lie
    // under it, as a clone in /tmp does).
    QVERIFY2(!installed.startsWith(QDir::tempPath() + QStringLiteral("/pylo_hub_update-")), qPrintable(installed));
    QCOMPARE(installer->bytesAtInstall, bytes);
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The common parent is checked as well as its place: if others could write to it, they could
    // swap an update's directory inside it.
    QCOMPARE(QFileInfo(root).permissions() & others, QFile::Permissions());
    // permissions() follows links, so a link to some private directory would pass the line above;
    // this rules that out.
    QVERIFY(!QFileInfo(root).isSymLink());
    // This directory lies outside the row's QTemporaryDir and would not be removed with it, so the
    // test clears it itself.
    QVERIFY(QDir(root).removeRecursively());
}

void TstUpdateRepository::aFailedDownloadOrHandOverStartsNothing() {
    AppRelease release;
    release.downloadUrl = m_server->baseUrl().toString() + kFile;
    // Shared by both halves. It is a real verifier with the right authority, so in the second half
    // the installer passes the signature check and the failure can come only from the hand-over.
    auto verifier = std::make_shared<OsslsigncodeVerifier>(update_test::SigningKit::kPublisher, m_kit->caFile());

    // The download's failure comes back as it is.
    m_server->script("GET", kFile, ScriptedAnswer::json(404, Json::object()));
    auto installer = std::make_shared<RecordingInstaller>();
    DownloadAndInstallUseCase failing(repository(), installer, verifier, m_dir->path());
    const auto failed = await(failing.call({}, release));
    QVERIFY(failed.isLeft());
    QCOMPARE(failed.leftValue().message(),
             QStringLiteral("Ошибка скачивания обновления: Exception: Сервер вернул статус 404"));
    QVERIFY(installer->installed.isEmpty());

    // A verified installer whose hand-over cannot start: the program's own service here.
    m_server->script("GET", kFile,
                     ScriptedAnswer::text(200, m_kit->signedPe(QStringLiteral("publisher")), "application/octet-stream"));
    // The same use case with the program's own installer service in place of the recording one,
    // over the same work directory.
    DownloadAndInstallUseCase real(repository(), std::make_shared<PlatformInstallerServiceImpl>(), verifier, m_dir->path());
    const auto handedOver = await(real.call({}, release));
#ifndef Q_OS_WIN
    QVERIFY(handedOver.isLeft());
    // The text of the exception thrown by install() arrives unchanged as the message of a server
    // failure, with no prefix about the download or the signature.
    QCOMPARE(handedOver.leftValue(),
             pylo::core::ServerFailure(QStringLiteral("Exception: Не удалось запустить установщик Windows: установка "
                                                      "обновлений работает только в Windows")));
#endif
}

// Runs without a graphical application object, so no display is needed; Qt's event loop, on which
// the awaited calls depend, is still there. The moc output is included below because the class
// with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstUpdateRepository)
#include "tst_update_repository.moc"
