#include <sys/stat.h>
#include <sys/types.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QtTest>

#include <QQmlEngine>
#include <QQuickItem>

#include "presentation/widgets/cached_image.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/network_image_provider.h"
#include "presentation/widgets/url_opener.h"
#include "presentation/widgets/web_address.h"
#include "standin_server.h"
#include "test_certs.h"
#include "utils/input_limits.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::standin::ScriptedAnswer;
using pylo::standin::StandinServer;
using pylo::test::ViewHarness;

Q_DECLARE_METATYPE(pylo::standin::ScriptedAnswer)

namespace {

QByteArray png(QColor color, QSize size = {8, 6}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return pylo::test::pngBytes(image);
}

ScriptedAnswer picture(QColor color, QSize size = {8, 6}) {
    return ScriptedAnswer::text(200, png(color, size), "image/png");
}

StandinServer::Options plainHttp() {
    StandinServer::Options o;
    o.tls = false;
    o.fixturesDir.clear();
    return o;
}

// The stand-in with the sample data under the hostile fixture set, over plain HTTP or over TLS
// with the test certificate (whose authority the test then trusts, see TrustTestAuthority).
StandinServer::Options hostileSet(bool tls = false) {
    StandinServer::Options o;
    o.tls = tls;
    const pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    o.certificateFile = certs.serverCert();
    o.keyFile = certs.serverKey();
    o.fixtureSets = {QStringLiteral("hostile")};
    return o;
}

// Every file under the cache directory.
QStringList filesIn(const QString &directory) {
    QStringList files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// What the loader's channel says while a test runs; other messages go on to the handler before.
class ImagesLog {
public:
    ImagesLog() {
        s_active = this;
        m_previous = qInstallMessageHandler(&ImagesLog::handle);
    }
    ~ImagesLog() {
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    QStringList lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    int count(const QString &part) const {
        const QStringList all = lines();
        return int(std::count_if(all.begin(), all.end(), [&](const QString &l) { return l.contains(part); }));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (s_active && context.category && QByteArrayView(context.category) == "PYLO_HUB_IMAGES") {
            QMutexLocker lock(&s_active->m_mutex);
            s_active->m_lines << message;
            return;
        }
        if (s_active && s_active->m_previous)
            s_active->m_previous(type, context, message);
    }
    static inline ImagesLog *s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Waits for one answer of the loader and hands it back.
QImage loadNow(ImageLoader &loader, const QUrl &url) {
    QImage got;
    bool answered = false;
    QObject receiver;
    loader.load(url, &receiver, [&](const QImage &image) {
        got = image;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 10000))
        qWarning("the loader never answered");
    return got;
}

constexpr qint64 kTestBytes = qint64{64} * 1024;

using namespace std::chrono_literals;

// A picture that takes a long time to trickle in: a few kilobytes, one byte each 200 ms.
ScriptedAnswer trickling() {
    return ScriptedAnswer::trickle(png(Qt::red, {64, 64}) + QByteArray(4096, 'x'), "image/png", 200ms);
}

// What holds a fetch: a host that trickles, or one that never answers.
ScriptedAnswer holdingAnswer(bool trickles) { return trickles ? trickling() : ScriptedAnswer::neverAnswer(); }

// Short deadlines, so that what they end ends within a test: the receive deadline longer than the
// trickle's pauses, the whole fetch's longer than that.
ImageLoader::Options shortDeadlines(const QString &cache) {
    ImageLoader::Options o{cache};
    o.receiveTimeout = 1s;
    o.fetchDeadline = 3s;
    return o;
}

// Opens everything it is given: what the opener refuses is refused before it.
struct Permissive final : ExternalUrlOpener {
    QList<QUrl> opened;
    bool canOpen(const QUrl &) const override { return true; }
    bool open(const QUrl &url) override {
        opened << url;
        return true;
    }
};

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT

private slots:
    // A fetched picture is kept on disk and comes back from there when the host is gone; loads of
    // one address at once share one request; a second load in this run is answered at once.
    void keptOnDiskAndShared() {
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/p.png"), picture(Qt::red).after(std::chrono::milliseconds(50)));
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/p.png")));
        {
            ImageLoader loader({cache.path()});
            int answers = 0;
            QObject receiver;
            for (int i = 0; i < 3; ++i)
                loader.load(url, &receiver, [&](const QImage &image) {
                    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
                    ++answers;
                });
            QTRY_COMPARE(answers, 3);
            QCOMPARE(server.count("GET", QStringLiteral("/p.png")), 1);
            QVERIFY(QFileInfo::exists(loader.cacheFileFor(url)));
            bool atOnce = false;
            loader.load(url, &receiver, [&](const QImage &image) { atOnce = !image.isNull(); });
            QVERIFY(atOnce);
        }
        // A new run, offline: the kept file answers without a request.
        server.clearReceived();
        ImageLoader again({cache.path()});
        QCOMPARE(loadNow(again, url).size(), QSize(8, 6));
        QCOMPARE(server.count("GET", QStringLiteral("/p.png")), 0);
    }

    // Whatever goes wrong ends in a null image, and nothing that is not a picture is kept.
    void failuresAreNullAndKeepNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("not found") << QStringLiteral("/missing.png");
        QTest::newRow("not a picture") << QStringLiteral("/page");
        QTest::newRow("empty body") << QStringLiteral("/empty");
        QTest::newRow("connection dropped") << QStringLiteral("/drop");
        QTest::newRow("redirect to another scheme") << QStringLiteral("/to-ftp");
    }
    void failuresAreNullAndKeepNothing() {
        QFETCH(QString, path);
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/page"), ScriptedAnswer::html(200, "<html>Ошибка</html>"));
        server.script("GET", QStringLiteral("/empty"), ScriptedAnswer::empty(200));
        server.script("GET", QStringLiteral("/drop"), ScriptedAnswer::dropConnection());
        ScriptedAnswer toFtp = ScriptedAnswer::empty(302);
        toFtp.headers.emplace_back("Location", "ftp://127.0.0.1/p.png");
        server.script("GET", QStringLiteral("/to-ftp"), toFtp);
        ImageLoader loader({cache.path()});
        const QUrl url = server.baseUrl().resolved(QUrl(path));
        QVERIFY(loadNow(loader, url).isNull());
        QVERIFY(!QFileInfo::exists(loader.cacheFileFor(url)));
    }

    void redirectsAreFollowed() {
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        ScriptedAnswer moved = ScriptedAnswer::empty(301);
        moved.headers.emplace_back("Location", "/new.png");
        server.script("GET", QStringLiteral("/old.png"), moved);
        server.script("GET", QStringLiteral("/new.png"), picture(Qt::blue));
        ImageLoader loader({cache.path()});
        QCOMPARE(loadNow(loader, server.baseUrl().resolved(QUrl(QStringLiteral("/old.png")))).pixelColor(0, 0),
                 QColor(Qt::blue));
    }

    // Addresses of other schemes are never fetched; a gone receiver is never called.
    void otherSchemesAndGoneReceivers() {
        QTemporaryDir cache;
        ImageLoader loader({cache.path()});
        for (const char *address : {"javascript:alert(1)", "ftp://127.0.0.1/a.png", "data:image/png;base64,AAAA", ""})
            QVERIFY(loadNow(loader, QUrl(QString::fromLatin1(address))).isNull());

        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/slow.png"), picture(Qt::green).after(std::chrono::milliseconds(100)));
        bool called = false;
        auto *receiver = new QObject;
        loader.load(server.baseUrl().resolved(QUrl(QStringLiteral("/slow.png"))), receiver,
                    [&](const QImage &) { called = true; });
        QTRY_COMPARE(server.count("GET", QStringLiteral("/slow.png")), 1);
        delete receiver;
        // Nobody waits any more: the fetch stops, and the answer it would have had goes nowhere.
        QTRY_COMPARE(server.openConnections(), 0);
        QVERIFY(!called);
    }

    // A kept file that no longer decodes is thrown away and fetched again.
    void brokenKeptFileIsFetchedAgain() {
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/p.png"), picture(Qt::red));
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/p.png")));
        ImageLoader loader({cache.path()});
        QFile broken(loader.cacheFileFor(url));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        QCOMPARE(loadNow(loader, url).pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(server.count("GET", QStringLiteral("/p.png")), 1);
    }

    void hugePicturesAreScaledDown() {
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/wide.png"), picture(Qt::red, {1000, 10}));
        ImageLoader::Options o{cache.path()};
        o.maxSide = 100;
        ImageLoader loader(o);
        QCOMPARE(loadNow(loader, server.baseUrl().resolved(QUrl(QStringLiteral("/wide.png")))).size(), QSize(100, 1));
    }

    // Addresses from data are web addresses or nothing: each of these answers the fallback at
    // once, reads nothing, keeps nothing, and is logged once without its query.
    void dataAddressesAreRefused_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("a device") << QStringLiteral("file:///dev/zero");
        QTest::newRow("the environment") << QStringLiteral("file:///proc/self/environ");
        QTest::newRow("a file, with a query") << QStringLiteral("file:///etc/passwd?token=secret");
        QTest::newRow("a resource") << QStringLiteral("qrc:/Pylo/Hub/assets/images/logo.png");
        QTest::newRow("inline data") << QStringLiteral(
            "data:image/"
            "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        QTest::newRow("script") << QStringLiteral("javascript:alert(document.cookie)");
        QTest::newRow("relative") << QStringLiteral("photos/teacher.png");
        QTest::newRow("web scheme without a host") << QStringLiteral("http:/dev/zero");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/a.png");
    }
    void dataAddressesAreRefused() {
        QFETCH(QString, address);
        QTemporaryDir cache;
        ImageLoader loader({cache.path()});
        ImagesLog log;
        const QUrl url(address);
        for (int i = 0; i < 3; ++i) {
            bool answered = false;
            QImage got(1, 1, QImage::Format_ARGB32);
            loader.load(url, nullptr, [&](const QImage &image) {
                answered = true;
                got = image;
            });
            QVERIFY(answered); // before load() returned: nothing was started
            QVERIFY(got.isNull());
        }
        QVERIFY(!isWebAddress(url));
        QCOMPARE(log.count(QStringLiteral("Refused the picture address")), 1);
        QVERIFY(!log.lines().join(u'\n').contains(QStringLiteral("secret")));
        QVERIFY(filesIn(cache.path()).isEmpty());
        // The same rule for the rich-text pictures and the links.
        const QString id = NetworkImageProvider::pictureSource(url, 0).mid(QStringLiteral("image://pylonet/").size());
        QVERIFY(!NetworkImageProvider::parse(id));
        UrlOpener opener;
        auto permissive = std::make_shared<Permissive>();
        opener.setBackend(permissive);
        QVERIFY(!opener.open(url));
        QVERIFY(permissive->opened.isEmpty());
    }

    // The program's own pictures have an entry of their own; data's entry never reads them, and
    // the built-in entry takes nothing but the program's resources and in-memory pictures.
    void builtInPicturesHaveTheirOwnEntry() {
        QTemporaryDir cache;
        ImageLoader loader({cache.path()});
        const QUrl logo(QStringLiteral("qrc:/Pylo/Hub/assets/images/logo.png"));
        const auto builtIn = [&](const QUrl &url) {
            QImage got;
            bool answered = false;
            QObject receiver;
            loader.loadBuiltIn(url, nullptr, &receiver, [&](const QImage &image) {
                got = image;
                answered = true;
            });
            [&] { QTRY_VERIFY(answered); }();
            return got;
        };
        QVERIFY(!builtIn(logo).isNull());
        QVERIFY(loadNow(loader, logo).isNull());
        QTemporaryFile local;
        QVERIFY(local.open());
        local.write(png(Qt::red));
        local.close();
        QVERIFY(builtIn(QUrl::fromLocalFile(local.fileName())).isNull());
        QVERIFY(builtIn(QUrl(QStringLiteral("https://127.0.0.1:9/a.png"))).isNull());
        QVERIFY(builtIn(QUrl(QStringLiteral("image://glass/picture-1"))).isNull()); // no engine, no provider
        QVERIFY(filesIn(cache.path()).isEmpty());
    }

    // Files are read only when they are regular files, and never past the limit: a device, a
    // pipe with no writer (which would block the reading thread for good), a directory and a
    // link to a device are refused without a byte read; a long file is read to one byte past the
    // limit at most.
    void onlyRegularFilesAreRead() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString link = dir.filePath(QStringLiteral("zero.png"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), link));
        QFile big(dir.filePath(QStringLiteral("big.png")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(4097, 'x'));
        big.close();
        QFile fine(dir.filePath(QStringLiteral("fine.png")));
        QVERIFY(fine.open(QIODevice::WriteOnly));
        fine.write(png(Qt::red));
        fine.close();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(readPictureFile(QStringLiteral("/dev/zero"), 4096).failure, PictureFailure::NotAFile);
        QCOMPARE(readPictureFile(fifo, 4096).failure, PictureFailure::NotAFile);
        QCOMPARE(readPictureFile(link, 4096).failure, PictureFailure::NotAFile);
        QCOMPARE(readPictureFile(dir.path(), 4096).failure, PictureFailure::NotAFile);
        QCOMPARE(readPictureFile(dir.filePath(QStringLiteral("none")), 4096).failure, PictureFailure::Unreadable);
        QCOMPARE(readPictureFile(big.fileName(), 4096).failure, PictureFailure::TooManyBytes);
        QCOMPARE(readPictureFile(big.fileName(), 4097).bytes.size(), 4097);
        QCOMPARE(readPictureFile(fine.fileName(), 4096).bytes, png(Qt::red));
        QCOMPARE(
            readPictureFile(QStringLiteral(":/Pylo/Hub/assets/images/logo.png"), pylo::core::limits::kPictureBytes).failure,
            PictureFailure::None);
        QVERIFY(clock.elapsed() < 60000); // not a speed check: a blocked read would never get here
    }

    // A kept file replaced by a link to a device or by a pipe is not read: the picture is fetched
    // again and the loader goes on answering.
    void aKeptFileThatIsNoFileIsFetchedAgain_data() {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("link to /dev/zero") << false;
        QTest::newRow("pipe") << true;
    }
    void aKeptFileThatIsNoFileIsFetchedAgain() {
        QFETCH(bool, pipe);
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/p.png"), picture(Qt::red), -1);
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/p.png")));
        ImageLoader loader({cache.path()});
        const QString kept = loader.cacheFileFor(url);
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(kept).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), kept));
        QCOMPARE(loadNow(loader, url).pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(server.count("GET", QStringLiteral("/p.png")), 1);
        QVERIFY(QFileInfo(kept).isFile() && !QFileInfo(kept).isSymLink());
    }

    // The checks on a picture's bytes: its size first, then what its header declares, before a
    // pixel is allocated.
    void pictureChecks_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QSize>("size");
        QFile huge(QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/sets/hostile/pictures/huge.png"));
        QVERIFY(huge.open(QIODevice::ReadOnly));
        const QByteArray whole = png(Qt::green, {64, 64});
        QTest::newRow("fine") << whole << int(PictureFailure::None) << QSize(64, 64);
        QTest::newRow("40000 x 40000") << huge.readAll() << int(PictureFailure::TooManyPixels) << QSize();
        QTest::newRow("empty") << QByteArray() << int(PictureFailure::Empty) << QSize();
        QTest::newRow("truncated") << whole.left(whole.size() / 2) << int(PictureFailure::NotAPicture) << QSize();
        QTest::newRow("past the byte limit")
            << whole + QByteArray(int(4 * kTestBytes), '\0') << int(PictureFailure::TooManyBytes) << QSize();
        QTest::newRow("html") << QByteArray("<html><body>Ошибка</body></html>") << int(PictureFailure::NotAPicture)
                              << QSize();
        QTest::newRow("a format the views do not show")
            << QByteArray("/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};\n")
            << int(PictureFailure::NotAPicture) << QSize();
    }
    void pictureChecks() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, failure);
        QFETCH(QSize, size);
        // The huge picture's file is small: it is its header that asks for the pixels.
        const DecodedPicture picture = decodePicture(bytes, 4 * kTestBytes, pylo::core::limits::kPicturePixels, 4096);
        QCOMPARE(int(picture.failure), failure);
        if (size.isValid())
            QCOMPARE(picture.image.size(), size);
        else
            QVERIFY(picture.image.isNull());
    }

    // The hostile fixture set's pictures through the loader: a body that never ends, a picture
    // of 40000 x 40000 pixels, an empty one and a truncated one, one that trickles a byte every
    // 10 s, one that never answers and 16 MiB that are no picture, over plain HTTP and over TLS as
    // the program fetches them. Each is a null image (the view's fallback), the loader goes on
    // answering, and nothing of them is kept.
    void hostilePicturesEndInTheFallback_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("tls");
        for (const bool tls : {false, true}) {
            const char *over = tls ? "over https" : "over http";
            QTest::addRow("never ends, %s", over)
                << QStringLiteral("/hostile/pictures/forever.png") << QStringLiteral("слишком велик") << tls;
            QTest::addRow("40000 x 40000, %s", over)
                << QStringLiteral("/hostile/pictures/huge.png") << QStringLiteral("pixels") << tls;
            QTest::addRow("empty, %s", over)
                << QStringLiteral("/hostile/pictures/empty.png") << QStringLiteral("empty answer") << tls;
            QTest::addRow("truncated, %s", over)
                << QStringLiteral("/hostile/pictures/truncated.png") << QStringLiteral("does not decode") << tls;
            QTest::addRow("trickles, %s", over)
                << QStringLiteral("/hostile/pictures/trickle.png") << QStringLiteral("ожидания ответа") << tls;
            QTest::addRow("never answers, %s", over)
                << QStringLiteral("/hostile/pictures/silent.png") << QStringLiteral("ожидания ответа") << tls;
            QTest::addRow("16 MiB, %s", over)
                << QStringLiteral("/hostile/pictures/sixteen.png") << QStringLiteral("слишком велик") << tls;
        }
    }
    void hostilePicturesEndInTheFallback() {
        QFETCH(QString, path);
        QFETCH(QString, why);
        QFETCH(bool, tls);
        QTemporaryDir cache;
        const pylo::test::TrustTestAuthority trust;
        StandinServer server(hostileSet(tls));
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        ImageLoader::Options o{cache.path()};
        o.maxPictureBytes = qint64(2) * 1024 * 1024; // the limit is what matters, not its size
        o.receiveTimeout = 2s;                       // likewise the deadline
        ImageLoader loader(o);
        ImagesLog log;
        const QUrl url = server.baseUrl().resolved(QUrl(path));
        QVERIFY(loadNow(loader, url).isNull());
        QCOMPARE(log.count(why), 1);
        QVERIFY(filesIn(cache.path()).isEmpty());
        // The loader hung up on what would not end: the stand-in's connection ends with it.
        if (path.contains(QLatin1String("forever")) || why.contains(QLatin1String("ожидания")))
            QTRY_COMPARE(server.openConnections(), 0);
        // Still answering, and the same address asked again fails again the same way.
        server.script("GET", QStringLiteral("/fine.png"), picture(Qt::blue));
        QCOMPARE(loadNow(loader, server.baseUrl().resolved(QUrl(QStringLiteral("/fine.png")))).pixelColor(0, 0),
                 QColor(Qt::blue));
    }

    // However many pictures the views ask for at once, only a few are fetched or waiting to be
    // decoded at a time; the rest wait their turn, and every one is answered.
    void fetchesTakeTurns() {
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        int open = 0;
        int most = 0;
        for (int i = 0; i < 12; ++i)
            server.script("GET", QStringLiteral("/p%1.png").arg(i), picture(Qt::red).after(std::chrono::milliseconds(30)));
        QObject::connect(&server, &StandinServer::requestReceived, &server, [&](const pylo::standin::ReceivedRequest &) {
            ++open;
            most = std::max(most, open);
        });
        ImageLoader::Options o{cache.path()};
        o.maxFetches = 3;
        ImageLoader loader(o);
        int answered = 0;
        QObject receiver;
        for (int i = 0; i < 12; ++i)
            loader.load(server.baseUrl().resolved(QUrl(QStringLiteral("/p%1.png").arg(i))), &receiver,
                        [&](const QImage &image) {
                            QVERIFY(!image.isNull());
                            ++answered;
                            --open;
                        });
        QTRY_COMPARE(answered, 12);
        QVERIFY2(most <= 3, qPrintable(QString::number(most)));
    }

    // Every fetch ends, and gives its turn back: a host that trickles a byte every 200 ms (under
    // the receive deadline) is cut off at the fetch's own deadline, one that never answers at the
    // receive deadline, an answer past the byte limit as soon as it is past it, and one of exactly
    // the limit is read whole and judged. With one turn, the next picture loads only if it came
    // back; the bad host's connection is closed and nothing of it is kept.
    void everyFetchEnds_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("hungUp"); // the loader closed the connection (else it was answered whole)
        const QByteArray limit(pylo::core::limits::kPictureBytes, 'x');
        QTest::newRow("trickles a byte every 200 ms") << trickling() << QStringLiteral("no whole answer within 3 s") << true;
        QTest::newRow("never answers") << ScriptedAnswer::neverAnswer()
                                       << QStringLiteral("Превышено время ожидания ответа сервера") << true;
        QTest::newRow("answers 16 MiB") << ScriptedAnswer::text(200, limit, "image/png") << QStringLiteral("does not decode")
                                        << false;
        QTest::newRow("answers a byte past 16 MiB")
            << ScriptedAnswer::text(200, limit + 'x', "image/png") << QStringLiteral("слишком велик") << true;
    }
    void everyFetchEnds() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, why);
        QFETCH(bool, hungUp);
        QTemporaryDir cache;
        StandinServer bad(plainHttp());
        StandinServer good(plainHttp());
        QVERIFY(bad.listen() && good.listen());
        bad.script("GET", QStringLiteral("/p.png"), answer);
        good.script("GET", QStringLiteral("/fine.png"), picture(Qt::blue));
        ImageLoader::Options o = shortDeadlines(cache.path());
        o.maxFetches = 1;
        ImageLoader loader(o);
        ImagesLog log;
        int answered = 0;
        QImage got(1, 1, QImage::Format_ARGB32);
        QObject receiver;
        loader.load(bad.baseUrl().resolved(QUrl(QStringLiteral("/p.png"))), &receiver, [&](const QImage &image) {
            got = image;
            ++answered;
        });
        QCOMPARE(loadNow(loader, good.baseUrl().resolved(QUrl(QStringLiteral("/fine.png")))).pixelColor(0, 0),
                 QColor(Qt::blue));
        QCOMPARE(answered, 1);
        QVERIFY(got.isNull());
        QCOMPARE(log.count(why), 1);
        if (hungUp)
            QTRY_COMPARE(bad.openConnections(), 0);
        QVERIFY(!QFileInfo::exists(loader.cacheFileFor(bad.baseUrl().resolved(QUrl(QStringLiteral("/p.png"))))));
    }

    // Six hosts that hold their fetches (add-on icons or teacher photos that anyone who may set one
    // pointed there) leave every other picture loading: a fetch still running after a while makes
    // room for the next one, and the six go on beside the rest until their own end. Deleting what
    // waited for them ends them at once.
    void sixHoldingHostsLeaveEveryOtherPictureLoading_data() {
        QTest::addColumn<QList<bool>>("trickles");
        QTest::newRow("six that trickle") << QList<bool>(6, true);
        QTest::newRow("six that never answer") << QList<bool>(6, false);
        QTest::newRow("three of each") << QList<bool>{true, false, true, false, true, false};
    }
    void sixHoldingHostsLeaveEveryOtherPictureLoading() {
        QFETCH(QList<bool>, trickles);
        QTemporaryDir cache;
        std::vector<std::unique_ptr<StandinServer>> holding;
        for (const bool trickle : trickles) {
            holding.push_back(std::make_unique<StandinServer>(plainHttp()));
            QVERIFY(holding.back()->listen());
            holding.back()->script("GET", QStringLiteral("/held.png"), holdingAnswer(trickle));
        }
        StandinServer good(plainHttp());
        QVERIFY(good.listen());
        constexpr int kPictures = 12;
        for (int i = 0; i < kPictures; ++i)
            good.script("GET", QStringLiteral("/p%1.png").arg(i), picture(Qt::green).after(20ms));
        ImageLoader::Options o{cache.path()};
        o.slowAfter = 300ms;
        o.receiveTimeout = 60s;
        o.fetchDeadline = 120s;
        ImageLoader loader(o);

        auto *held = new QObject;
        int heldAnswers = 0;
        for (const auto &host : holding)
            loader.load(host->baseUrl().resolved(QUrl(QStringLiteral("/held.png"))), held,
                        [&](const QImage &) { ++heldAnswers; });
        QTRY_VERIFY(std::all_of(holding.begin(), holding.end(), [](const auto &h) { return h->openConnections() == 1; }));
        int shown = 0;
        QObject receiver;
        for (int i = 0; i < kPictures; ++i)
            loader.load(good.baseUrl().resolved(QUrl(QStringLiteral("/p%1.png").arg(i))), &receiver,
                        [&](const QImage &image) { shown += image.isNull() ? 0 : 1; });
        QTRY_COMPARE_WITH_TIMEOUT(shown, kPictures, 20000);
        QCOMPARE(heldAnswers, 0); // still holding: they were not cut short to make room

        delete held;
        for (const auto &host : holding)
            QTRY_COMPARE(host->openConnections(), 0);
        QCOMPARE(heldAnswers, 0);
    }

    // A fetch whose waiters are all gone stops (its connection closes, and its turn goes to the
    // next picture), and one still waiting for its turn is never started; with somebody else
    // still waiting, the fetch goes on for them.
    void aFetchNobodyWaitsForStops_data() {
        QTest::addColumn<bool>("withdrawn"); // else the receiver is deleted
        QTest::addColumn<bool>("queued");    // waiting for its turn when its waiter goes
        QTest::addColumn<int>("others");     // 0: nobody else waits; 1: another receiver; 2: a waiter without one
        QTest::newRow("receiver deleted") << false << false << 0;
        QTest::newRow("withdrawn") << true << false << 0;
        QTest::newRow("queued, receiver deleted") << false << true << 0;
        QTest::newRow("queued, withdrawn") << true << true << 0;
        QTest::newRow("another receiver waits") << false << false << 1;
        QTest::newRow("a waiter without a receiver") << true << false << 2;
    }
    void aFetchNobodyWaitsForStops() {
        QFETCH(bool, withdrawn);
        QFETCH(bool, queued);
        QFETCH(int, others);
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        // Slow enough that a fetch which goes on is still open when it is looked at.
        server.script("GET", QStringLiteral("/slow.png"), picture(Qt::red).after(3s), -1);
        server.script("GET", QStringLiteral("/first.png"), ScriptedAnswer::neverAnswer());
        server.script("GET", QStringLiteral("/next.png"), picture(Qt::blue));
        const auto at = [&](const char *path) { return server.baseUrl().resolved(QUrl(QString::fromLatin1(path))); };
        ImageLoader::Options o{cache.path()};
        o.maxFetches = 1;
        ImageLoader loader(o);

        auto *first = new QObject;
        if (queued)
            loader.load(at("/first.png"), first, [](const QImage &) {});
        auto *receiver = new QObject;
        bool called = false;
        loader.load(at("/slow.png"), receiver, [&](const QImage &) { called = true; });
        QObject other;
        QImage forOthers;
        if (others > 0)
            loader.load(at("/slow.png"), others == 1 ? &other : nullptr, [&](const QImage &image) { forOthers = image; });
        if (!queued)
            QTRY_COMPARE(server.count("GET", QStringLiteral("/slow.png")), 1); // on the wire
        if (withdrawn)
            loader.withdraw(at("/slow.png"), receiver);
        delete receiver;
        if (queued)
            QTRY_COMPARE(server.count("GET", QStringLiteral("/first.png")), 1);
        delete first; // a fetch it held ends: its turn goes to what waits behind it

        if (others > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(!forOthers.isNull(), 10000);
            QCOMPARE(forOthers.pixelColor(0, 0), QColor(Qt::red));
        } else {
            QCOMPARE(loadNow(loader, at("/next.png")).pixelColor(0, 0), QColor(Qt::blue));
            QTRY_COMPARE(server.openConnections(), 1); // the one that brought /next.png, kept alive
            QCOMPARE(server.count("GET", QStringLiteral("/slow.png")), queued ? 0 : 1);
            QVERIFY(!QFileInfo::exists(loader.cacheFileFor(at("/slow.png"))));
        }
        QVERIFY(!called);
    }

    // A picture whose view shows another address now is not fetched on for nobody.
    void aReplacedPictureStopsItsFetch() {
        StandinServer slow(plainHttp());
        StandinServer fine(plainHttp());
        QVERIFY(slow.listen() && fine.listen());
        slow.script("GET", QStringLiteral("/held.png"), ScriptedAnswer::neverAnswer());
        fine.script("GET", QStringLiteral("/p.png"), picture(Qt::blue));
        ViewHarness h;
        QQuickItem *view = h.loadQml(QByteArrayLiteral(R"(
            import QtQuick
            import Pylo.Hub
            CachedImage { objectName: "picture"; width: 20; height: 20 })"),
                                     {}, QSize(20, 20), QStringLiteral("ReplacedPicture"));
        QVERIFY(view);
        view->setProperty("source", slow.baseUrl().resolved(QUrl(QStringLiteral("/held.png"))));
        QTRY_COMPARE(slow.openConnections(), 1);
        view->setProperty("source", fine.baseUrl().resolved(QUrl(QStringLiteral("/p.png"))));
        QTRY_COMPARE(view->property("status").toInt(), int(CachedImage::Status::Ready));
        QTRY_COMPARE(slow.openConnections(), 0);
    }

    // Each view that shows a picture from data, handed an address that is no web address (what
    // the hostile fixture set serves as teacher photos, avatars, add-on icons and news covers):
    // the picture ends in an error with nothing drawn, the view's fallback shows, the refusal is
    // logged once, and nothing is read into the cache. The program's own logo under "qrc:" is
    // the case that would draw something if the view read the address itself.
    void picturePlacesShowTheirFallback_data() {
        QTest::addColumn<QByteArray>("place"); // QML with %1 where the address goes
        QTest::addColumn<QString>("fallback"); // what shows instead (empty: the place just hides)
        QTest::addColumn<QString>("address");
        struct Place {
            const char *name;
            QByteArray qml;
            QString fallback;
        };
        const Place places[] = {
            {"lesson's teacher photo", "LessonTeacherAvatar { size: 40; source: \"%1\" }",
             QStringLiteral("networkImageFallback")},
            {"work mode's teacher photo", "TeacherAvatar { width: 40; height: 40; photoUrl: \"%1\" }",
             QStringLiteral("teacherAvatarFallback")},
            {"avatar", "ProfileAvatar { source: \"%1\" }", QStringLiteral("avatarFallback")},
            {"add-on icon", "AddonIcon { addonName: \"Нуль\"; iconUrl: \"%1\" }", QStringLiteral("networkImageFallback")},
            {"news cover",
             "NewsCard { width: 320; card: ({id: \"h1\", title: \"Заголовок\", preview: \"Текст\", "
             "authorName: \"Проверка\", date: \"1 сентября\", coverUrl: \"%1\"}) }",
             QString()},
        };
        const QString addresses[] = {
            QStringLiteral("file:///dev/zero"),
            QStringLiteral("file:///proc/self/environ"),
            QStringLiteral("qrc:/Pylo/Hub/assets/images/logo.png"),
            QStringLiteral(
                "data:image/"
                "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg="
                "="),
            QStringLiteral("javascript:alert(1)"),
            QStringLiteral("photos/relative.png"),
        };
        for (const Place &place : places) {
            for (const QString &address : addresses)
                QTest::addRow("%s, %s", place.name, qPrintable(address.left(30))) << place.qml << place.fallback << address;
        }
    }
    void picturePlacesShowTheirFallback() {
        QFETCH(QByteArray, place);
        QFETCH(QString, fallback);
        QFETCH(QString, address);
        ImagesLog log;
        ViewHarness h;
        const QByteArray qml = "import QtQuick\nimport Pylo.Hub\nItem { width: 320; height: 400\n" +
                               QString::fromUtf8(place).arg(address).toUtf8() + "\n}";
        QQuickItem *view = h.loadQml(qml, {}, QSize(320, 400), QStringLiteral("PicturePlace"));
        QVERIFY(view);
        const QList<CachedImage *> pictures = view->findChildren<CachedImage *>();
        QVERIFY(!pictures.isEmpty());
        for (CachedImage *picture : pictures) {
            QTRY_COMPARE(picture->status(), CachedImage::Status::Error);
            QVERIFY(picture->sourceSize().isEmpty());
            QVERIFY(!picture->isVisible() || !fallback.isEmpty());
        }
        if (!fallback.isEmpty()) {
            QQuickItem *shown = view->findChild<QQuickItem *>(fallback);
            QVERIFY(shown);
            QTRY_VERIFY(ViewHarness::isShown(shown));
        }
        QCOMPARE(log.count(QStringLiteral("Refused the picture address")), 1);
        QVERIFY(filesIn(h.images().options().cacheDirectory).isEmpty());
    }

    // The views' engine fetches no picture of its own: a plain Image bound to a web address
    // fails without a request, so every remote picture comes through the loader.
    void theEngineFetchesNothing() {
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/p.png"), picture(Qt::red), -1);
        ViewHarness h;
        QQuickItem *view = h.loadQml(QByteArrayLiteral(R"(
            import QtQuick
            Image { objectName: "plain"; width: 10; height: 10 })"),
                                     {}, QSize(10, 10), QStringLiteral("PlainImage"));
        QVERIFY(view);
        h.expectWarning(QRegularExpression(QStringLiteral(".*")));
        view->setProperty("source", server.baseUrl().resolved(QUrl(QStringLiteral("/p.png"))));
        QTRY_COMPARE(view->property("status").toInt(), 3); // Image.Error
        QCOMPARE(server.count("GET", QStringLiteral("/p.png")), 0);
    }

    // Source-in: every covered pixel takes the colour in proportion to its opacity; the padding
    // at either side stays empty.
    void tintedIconTakesTheColour() {
        QImage icon(4, 4, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        icon.setPixelColor(1, 1, QColor(0, 0, 0, 255));
        icon.setPixelColor(2, 2, QColor(255, 255, 255, 128));
        const QColor tint(10, 200, 30);
        const QImage out = tintedIcon(icon, tint, 4, 2).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(out.size(), QSize(8, 4));
        QCOMPARE(out.pixelColor(3, 1), tint);
        const QColor half = out.pixelColor(4, 2);
        QVERIFY(qAbs(half.alpha() - 128) <= 1);
        QVERIFY(qAbs(half.green() - 200) <= 2 && qAbs(half.red() - 10) <= 2);
        QCOMPARE(out.pixelColor(2, 0).alpha(), 0);
        for (int y = 0; y < 4; ++y) {
            QCOMPARE(out.pixelColor(0, y).alpha(), 0);
            QCOMPARE(out.pixelColor(7, y).alpha(), 0);
        }
    }

    void providerAddresses_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("size");
        const QUrl address(QStringLiteral("https://assets.example.test/app/assets/star.png?v=1&x=%2F"));
        const auto strip = [](QString s) { return s.mid(QStringLiteral("image://pylonet/").size()); };
        QTest::newRow("icon") << strip(NetworkImageProvider::iconSource(address, QColor(0x11, 0x22, 0x33), 19)) << true
                              << true << address.toString() << 19;
        QTest::newRow("picture") << strip(NetworkImageProvider::pictureSource(address, 640)) << true << false
                                 << address.toString() << 640;
        const QString b64 = QString::fromLatin1(QByteArray("file:///etc/passwd").toBase64(QByteArray::Base64UrlEncoding));
        QTest::newRow("local file inside") << QStringLiteral("plain/0/") + b64 << false << false << QString() << 0;
        QTest::newRow("not base64") << QStringLiteral("plain/0/%%%") << false << false << QString() << 0;
        QTest::newRow("icon without height") << QStringLiteral("icon/ff000000/0/") + b64 << false << true << QString() << 0;
        QTest::newRow("unknown kind") << QStringLiteral("other/1/abc") << false << false << QString() << 0;
        QTest::newRow("empty") << QString() << false << false << QString() << 0;
    }
    void providerAddresses() {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        const auto request = NetworkImageProvider::parse(id);
        QCOMPARE(request.has_value(), valid);
        if (!valid)
            return;
        QFETCH(bool, icon);
        QFETCH(QString, url);
        QFETCH(int, size);
        QCOMPARE(request->icon, icon);
        QCOMPARE(request->url.toString(), url);
        QCOMPARE(request->size, size);
        if (icon)
            QCOMPARE(request->tint, QColor(0x11, 0x22, 0x33));
    }

    // The view: a spinner while loading, the picture when it came, the fallback icon when it
    // did not; a circular picture leaves its corners empty, a cover with round top corners only
    // those two. No QML warning on any road.
    void networkImageStates() {
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/photo.png"), picture(Qt::red, {40, 40}).after(std::chrono::milliseconds(200)));
        ViewHarness h;
        QQuickItem *view = h.loadQml(QByteArrayLiteral(R"(
            import QtQuick
            import Pylo.Hub
            Rectangle {
                color: "white"
                property alias good: good.source
                property alias bad: bad.source
                Row {
                    NetworkImage { id: good; objectName: "good"; width: 40; height: 40; circular: true; description: "Фото" }
                    NetworkImage { id: bad; objectName: "bad"; width: 40; height: 40 }
                    CachedImage { objectName: "cover"; width: 40; height: 40; topCornerRadius: 12; source: good.source }
                }
            })"),
                                     {}, QSize(120, 40), QStringLiteral("NetworkImageStates"));
        QVERIFY(view);
        QQuickItem *good = h.find(QStringLiteral("good"));
        QQuickItem *bad = h.find(QStringLiteral("bad"));
        const auto child = [](QQuickItem *item, const char *name) {
            return item->findChild<QQuickItem *>(QString::fromLatin1(name));
        };
        QVERIFY(child(bad, "networkImageFallback")->isVisible()); // no address yet
        view->setProperty("good", server.baseUrl().resolved(QUrl(QStringLiteral("/photo.png"))));
        view->setProperty("bad", server.baseUrl().resolved(QUrl(QStringLiteral("/gone.png"))));
        QVERIFY(child(good, "networkImageSpinner")->isVisible());
        QTRY_COMPARE(good->property("status").toInt(), int(CachedImage::Status::Ready));
        QTRY_COMPARE(bad->property("status").toInt(), int(CachedImage::Status::Error));
        QVERIFY(!child(good, "networkImageSpinner")->isVisible());
        QVERIFY(!child(good, "networkImageFallback")->isVisible());
        QVERIFY(child(bad, "networkImageFallback")->isVisible());
        QCOMPARE(good->property("sourceSize").toSize(), QSize(40, 40));
        QVERIFY(h.waitForFrame());
        const QImage frame = h.window()->grabWindow();
        const qreal dpr = frame.devicePixelRatio();
        QCOMPARE(frame.pixelColor(QPoint(20, 20) * dpr), QColor(Qt::red));
        QCOMPARE(frame.pixelColor(QPoint(1, 1) * dpr), QColor(Qt::white));
        QTRY_COMPARE(h.find(QStringLiteral("cover"))->property("status").toInt(), int(CachedImage::Status::Ready));
        QVERIFY(h.waitForFrame());
        const QImage covers = h.window()->grabWindow();
        QCOMPARE(covers.pixelColor(QPoint(81, 1) * dpr), QColor(Qt::white));
        QCOMPARE(covers.pixelColor(QPoint(118, 1) * dpr), QColor(Qt::white));
        QCOMPARE(covers.pixelColor(QPoint(100, 1) * dpr), QColor(Qt::red));
        QCOMPARE(covers.pixelColor(QPoint(81, 38) * dpr), QColor(Qt::red));
        QCOMPARE(covers.pixelColor(QPoint(118, 38) * dpr), QColor(Qt::red));
        h.saveScreenshot(QStringLiteral("network_images"));
    }
};

PYLO_VIEW_TEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
