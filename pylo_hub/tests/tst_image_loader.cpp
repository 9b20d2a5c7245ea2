/*
 * Checks how network pictures are fetched, kept on disk, tinted and shown, against a local server
 * whose answers the tests script. A loader test usually scripts an answer for a path, resolves
 * that path against the server's base address, loads it through an ImageLoader with its own
 * temporary cache directory, and then looks at the image, the request count or the kept file. The
 * server must be listening before its base address is used. The tint and address tests need no
 * server, and the last test drives the QML items through a real window.
 */
#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <QQuickItem>

#include "presentation/widgets/cached_image.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/network_image_provider.h"
#include "standin_server.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::standin::ScriptedAnswer;
using pylo::standin::StandinServer;
using pylo::test::ViewHarness;

namespace {

// Encodes a picture of one colour in memory, so no picture files are needed. The default 8 x 6 is
// not square, so swapped sides would show in a size check.
QByteArray png(QColor color, QSize size = {8, 6}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedAnswer picture(QColor color, QSize size = {8, 6}) { return ScriptedAnswer::text(200, png(color, size), "image/png"); }

// Plain HTTP needs no certificate, and with the fixtures directory cleared the pictures come from
// what a test scripts.
StandinServer::Options plainHttp() {
    StandinServer::Options o;
    o.tls = false;
    o.fixturesDir.clear();
    return o;
}

// Waits for one answer of the loader and hands it back.
QImage loadNow(ImageLoader &loader, const QUrl &url) {
    QImage got;
    bool answered = false;
    // The receiver dies when this function returns. The loader does not call back for a gone
    // receiver, so an answer that comes after the timeout cannot write to the locals captured
    // below.
    QObject receiver;
    loader.load(url, &receiver, [&](const QImage &image) {
        got = image;
        answered = true;
    });
    // load() may answer before it returns, in which case the wait ends at once. A timeout returns
    // a null image just as a failed load does, and only the warning tells them apart.
    if (!QTest::qWaitFor([&] { return answered; }, 10000))
        qWarning("the loader never answered");
    return got;
}

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT

private slots:
    // A fetched picture is kept on disk and comes back from there when the host is gone; loads of
    // one address at once share one request; a second load in this run is answered at once.
    void keptOnDiskAndShared() {
        // Outlives the first loader, because the second one below has to find the kept file here.
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        // The delay holds the first request open while the other two loads arrive, so that there
        // is something for them to share.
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
            // Three answers from one request.
            QCOMPARE(server.count("GET", QStringLiteral("/p.png")), 1);
            QVERIFY(QFileInfo::exists(loader.cacheFileFor(url)));
            bool atOnce = false;
            loader.load(url, &receiver, [&](const QImage &image) { atOnce = !image.isNull(); });
            // No event loop runs between load() and this line, so the flag can be set only if the
            // callback ran inside load().
            QVERIFY(atOnce);
        }
        // A new run, offline: the kept file answers without a request.
        server.clearReceived();
        // A fresh loader has nothing in memory, only the directory. The server still listens, and
        // its count was just cleared, so the 0 below shows that the disk gave the answer.
        ImageLoader again({cache.path()});
        QCOMPARE(loadNow(again, url).size(), QSize(8, 6));
        QCOMPARE(server.count("GET", QStringLiteral("/p.png")), 0);
    }

    // Whatever goes wrong ends in a null image, and nothing that is not a picture is kept.
    void failuresAreNullAndKeepNothing_data() {
        QTest::addColumn<QString>("path");
        // Nothing is scripted for this path; the test below scripts the other four.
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
        // Status 200 is not enough: this body and the empty one arrive successfully, yet neither
        // decodes, so neither may be kept.
        server.script("GET", QStringLiteral("/page"), ScriptedAnswer::html(200, "<html>Ошибка</html>"));
        server.script("GET", QStringLiteral("/empty"), ScriptedAnswer::empty(200));
        server.script("GET", QStringLiteral("/drop"), ScriptedAnswer::dropConnection());
        ScriptedAnswer toFtp = ScriptedAnswer::empty(302);
        // The target has a scheme the loader also refuses when asked for it directly, so a
        // redirect must not be a way round that rule.
        toFtp.headers.emplace_back("Location", "ftp://127.0.0.1/p.png");
        server.script("GET", QStringLiteral("/to-ftp"), toFtp);
        ImageLoader loader({cache.path()});
        const QUrl url = server.baseUrl().resolved(QUrl(path));
        QVERIFY(loadNow(loader, url).isNull());
        // The file is looked up under the address that was asked for, which for the redirect is
        // /to-ftp and not its target.
        QVERIFY(!QFileInfo::exists(loader.cacheFileFor(url)));
    }

    void redirectsAreFollowed() {
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        ScriptedAnswer moved = ScriptedAnswer::empty(301);
        // The target is relative, so it has to be resolved against the old address. The blue pixel
        // shows that the second answer is the one delivered.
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
        // A refused address still gets its callback, with a null image, so a caller is not left
        // waiting.
        for (const char *address : {"javascript:alert(1)", "ftp://127.0.0.1/a.png", "data:image/png;base64,AAAA", ""})
            QVERIFY(loadNow(loader, QUrl(QString::fromLatin1(address))).isNull());

        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/slow.png"), picture(Qt::green).after(std::chrono::milliseconds(100)));
        bool called = false;
        // On the heap, so that it can be deleted while the request is under way; the 100 ms delay
        // leaves time for that.
        auto *receiver = new QObject;
        loader.load(server.baseUrl().resolved(QUrl(QStringLiteral("/slow.png"))), receiver,
                    [&](const QImage &) { called = true; });
        delete receiver;
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/slow.png")));
        // The download goes on without its receiver and the picture is still kept. Waiting for the
        // file and for cached() puts the last check after the point where a callback would have
        // come.
        QTRY_VERIFY(QFileInfo::exists(loader.cacheFileFor(url)));
        QTRY_VERIFY(!loader.cached(url).isNull());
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
        // Written to the path the loader itself names, so the next load finds it as if it had been
        // kept earlier.
        QFile broken(loader.cacheFileFor(url));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        QCOMPARE(loadNow(loader, url).pixelColor(0, 0), QColor(Qt::red));
        // One request: the kept file was tried, found unreadable and replaced from the server.
        QCOMPARE(server.count("GET", QStringLiteral("/p.png")), 1);
    }

    void hugePicturesAreScaledDown() {
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        server.script("GET", QStringLiteral("/wide.png"), picture(Qt::red, {1000, 10}));
        ImageLoader::Options o{cache.path()};
        // Limits the longer side and keeps the proportions: 1000 x 10 is scaled by 0.1 to 100 x 1.
        o.maxSide = 100;
        ImageLoader loader(o);
        QCOMPARE(loadNow(loader, server.baseUrl().resolved(QUrl(QStringLiteral("/wide.png")))).size(), QSize(100, 1));
    }

    // Source-in: every covered pixel takes the colour in proportion to its opacity; the padding
    // at either side stays empty.
    void tintedIconTakesTheColour() {
        QImage icon(4, 4, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        // One opaque black pixel and one half-opaque white one: the result must depend on their
        // opacity and not on their own colours.
        icon.setPixelColor(1, 1, QColor(0, 0, 0, 255));
        icon.setPixelColor(2, 2, QColor(255, 255, 255, 128));
        const QColor tint(10, 200, 30);
        // A height of 4 with 2 of padding at either side gives 2 + 4 + 2 = 8 columns by 4 rows.
        // Icon pixel (x, y) lands at (x + 2, y), so (1, 1) is read at (3, 1) and (2, 2) at (4, 2).
        const QImage out = tintedIcon(icon, tint, 4, 2).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(out.size(), QSize(8, 4));
        QCOMPARE(out.pixelColor(3, 1), tint);
        const QColor half = out.pixelColor(4, 2);
        // Blending at half opacity rounds, so alpha may be off by 1 and the colour channels by 2.
        QVERIFY(qAbs(half.alpha() - 128) <= 1);
        QVERIFY(qAbs(half.green() - 200) <= 2 && qAbs(half.red() - 10) <= 2);
        // This is the icon's own transparent pixel (0, 0): empty parts of the icon take no colour.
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
        // The query holds an escaped slash, so an address that is decoded on its way through the
        // id would no longer compare equal.
        const QUrl address(QStringLiteral("https://assets.example.test/app/assets/star.png?v=1&x=%2F"));
        const auto strip = [](QString s) { return s.mid(QStringLiteral("image://pylonet/").size()); };
        QTest::newRow("icon") << strip(NetworkImageProvider::iconSource(address, QColor(0x11, 0x22, 0x33), 19)) << true
                              << true << address.toString() << 19;
        QTest::newRow("picture") << strip(NetworkImageProvider::pictureSource(address, 640)) << true << false
                                 << address.toString() << 640;
        // Proper base64url, so its row cannot fail on decoding as the %%% row can.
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
        // A rejected id leaves no request to read, so the icon, url and size columns of such rows
        // are not compared.
        if (!valid)
            return;
        QFETCH(bool, icon);
        QFETCH(QString, url);
        QFETCH(int, size);
        QCOMPARE(request->icon, icon);
        QCOMPARE(request->url.toString(), url);
        QCOMPARE(request->size, size);
        // Only icon ids carry a tint; this is the colour passed to iconSource() in the data
        // function, and the two must change together.
        if (icon)
            QCOMPARE(request->tint, QColor(0x11, 0x22, 0x33));
    }

    // The view: a spinner while loading, the picture when it came, the fallback icon when it
    // did not; a circular picture leaves its corners empty, a cover with round top corners only
    // those two. No QML warning on any road.
    void networkImageStates() {
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        // The delay keeps the picture loading while the spinner is checked right after the address
        // is set.
        server.script("GET", QStringLiteral("/photo.png"), picture(Qt::red, {40, 40}).after(std::chrono::milliseconds(200)));
        ViewHarness h;
        // Three 40-pixel squares side by side in a window 120 wide: good covers x 0 to 39, bad 40
        // to 79 and cover 80 to 119. The pixel checks below rely on this layout. The cover takes
        // its address from good, so setting that one property loads both.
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
        // Both NetworkImages hold children with the same names, so the search has to start from
        // one item and not from the window.
        const auto child = [](QQuickItem *item, const char *name) {
            return item->findChild<QQuickItem *>(QString::fromLatin1(name));
        };
        QVERIFY(child(bad, "networkImageFallback")->isVisible()); // no address yet
        view->setProperty("good", server.baseUrl().resolved(QUrl(QStringLiteral("/photo.png"))));
        // Nothing is scripted for this path, so the load ends in Error and the fallback icon
        // stays.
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
        // The grab is in device pixels while the points below are in logical ones, hence the
        // multiplication.
        const qreal dpr = frame.devicePixelRatio();
        QCOMPARE(frame.pixelColor(QPoint(20, 20) * dpr), QColor(Qt::red));
        // (1, 1) lies about 27 from the circle's centre at (20, 20), beyond its radius of 20, so
        // the white background shows.
        QCOMPARE(frame.pixelColor(QPoint(1, 1) * dpr), QColor(Qt::white));
        // The cover has a status of its own and may be ready later than good, so it gets its own
        // wait and a new grab.
        QTRY_COMPARE(h.find(QStringLiteral("cover"))->property("status").toInt(), int(CachedImage::Status::Ready));
        QVERIFY(h.waitForFrame());
        const QImage covers = h.window()->grabWindow();
        // The top left arc has radius 12 about (92, 12), and (81, 1) is about 15.6 away, so it
        // stays white; (118, 1) mirrors it. (100, 1) lies between the two arcs, and the bottom
        // corners are square, so those points are red.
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
