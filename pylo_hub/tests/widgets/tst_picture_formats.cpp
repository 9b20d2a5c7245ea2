// WebP and SVG pictures through the picture loader: real files of both formats from the stand-in,
// the loader's limits on what a WebP header declares, and SVG documents from outside drawn at a
// size the loader chooses, without reading anything they name on this computer.

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/vector_picture.h"
#include "standin_server.h"
#include "utils/input_limits.h"

using namespace pylo::hub;
using pylo::standin::ScriptedAnswer;
using pylo::standin::StandinServer;
namespace limits = pylo::core::limits;

namespace {

StandinServer::Options plainHttp(QStringList sets = {}) {
    StandinServer::Options o;
    o.tls = false;
    o.fixtureSets = std::move(sets);
    return o;
}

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

QByteArray fixture(const char *path) {
    QFile f(QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/") + QLatin1String(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A lossless WebP header that declares `size` and holds no picture: what is read before decoding.
QByteArray webpHeader(QSize size) {
    const quint32 bits = quint32(size.width() - 1) | (quint32(size.height() - 1) << 14);
    QByteArray chunk("\x2f", 1);
    for (int i = 0; i < 4; ++i)
        chunk += char((bits >> (8 * i)) & 0xff);
    chunk += QByteArray(27, '\0');
    auto le32 = [](quint32 v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xff);
        return b;
    };
    return "RIFF" + le32(quint32(4 + 8 + chunk.size())) + "WEBPVP8L" + le32(quint32(chunk.size())) + chunk;
}

QByteArray svg(const QByteArray &body, const QByteArray &prolog = {}, QSize size = {40, 40}) {
    return prolog + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           QByteArray::number(size.width()) + "\" height=\"" + QByteArray::number(size.height()) + "\">" + body + "</svg>";
}

// Whether every pixel of `image` is `color`.
bool allOf(const QImage &image, QColor color) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (QColor(rgb.pixel(x, y)) != color)
                return false;
    return !rgb.isNull();
}

} // namespace

class TstPictureFormats : public QObject {
    Q_OBJECT

    QTemporaryDir m_files; // pictures and a style sheet of "this computer" that SVG documents name

private slots:
    // The sample feed's WebP and SVG covers, as the stand-in serves them, come out as the pictures
    // their files hold, at their own size.
    void sampleCoversLoad_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        QTest::newRow("WebP") << "/api/files/pbc_news/n3/library.webp"
                              << "news/library.webp";
        QTest::newRow("SVG") << "/api/files/pbc_news/n4/contest.svg"
                             << "news/contest.svg";
    }
    void sampleCoversLoad() {
        QFETCH(QString, path);
        QFETCH(QString, file);
        const QImage expected = QImage::fromData(fixture(qPrintable(file)));
        QCOMPARE(expected.size(), QSize(640, 360));
        QTemporaryDir cache;
        StandinServer server(plainHttp());
        QVERIFY(server.listen());
        ImageLoader loader({cache.path()});
        const QImage image = loadNow(loader, QUrl(server.baseUrl().toString() + path));
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }

    // The byte and pixel limits hold for WebP as for every raster format: what its header declares
    // decides before a pixel is decoded.
    void webpLimits_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<int>("failure");
        const QByteArray real = encoded(filled({64, 36}, Qt::darkGreen), "webp");
        QTest::newRow("a picture") << real << limits::kPicturePixels << int(PictureFailure::None);
        QTest::newRow("more pixels than allowed") << real << qint64(64 * 36 - 1) << int(PictureFailure::TooManyPixels);
        QTest::newRow("a header declaring 16383 x 16383")
            << webpHeader({16383, 16383}) << limits::kPicturePixels << int(PictureFailure::TooManyPixels);
        QTest::newRow("truncated") << real.left(real.size() / 2) << limits::kPicturePixels
                                   << int(PictureFailure::NotAPicture);
        QTest::newRow("past the byte limit")
            << real + QByteArray(4096, '\0') << limits::kPicturePixels << int(PictureFailure::TooManyBytes);
    }
    void webpLimits() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxPixels);
        QFETCH(int, failure);
        const DecodedPicture picture = decodePicture(bytes, 4096, maxPixels, 4096);
        QCOMPARE(int(picture.failure), failure);
        QCOMPARE(picture.image.isNull(), failure != int(PictureFailure::None));
    }

    // The size an SVG is drawn at comes from the loader, not from the document.
    void vectorDrawingSize_data() {
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QSize>("drawn");
        const qint64 pixels = limits::kPicturePixels;
        QTest::newRow("its own size") << QSize(640, 360) << 4096 << pixels << QSize(640, 360);
        QTest::newRow("an icon, drawn larger") << QSize(24, 24) << 4096 << pixels << QSize(512, 512);
        QTest::newRow("a million pixels a side") << QSize(1000000, 1000000) << 4096 << pixels << QSize(2048, 2048);
        QTest::newRow("no size of its own") << QSize() << 4096 << pixels << QSize(512, 512);
        QTest::newRow("a sliver") << QSize(1, 100000) << 4096 << pixels << QSize(1, 2048);
        QTest::newRow("the loader's smaller side") << QSize(4000, 2000) << 1000 << pixels << QSize(1000, 500);
        QTest::newRow("the pixel limit") << QSize(2000, 2000) << 4096 << qint64(10000) << QSize(100, 100);
    }
    void vectorDrawingSize() {
        QFETCH(QSize, declared);
        QFETCH(int, maxSide);
        QFETCH(qint64, maxPixels);
        QFETCH(QSize, drawn);
        QCOMPARE(vectorPictureSize(declared, maxSide, maxPixels), drawn);
    }

    void initTestCase() {
        QVERIFY(m_files.isValid());
        QVERIFY(filled({8, 8}, Qt::red).save(m_files.filePath(QStringLiteral("secret.png"))));
        QFile css(m_files.filePath(QStringLiteral("style.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("rect { fill: #ff0000; }");
    }

    // What an SVG names outside itself is never read: Qt's reader would draw a picture file of this
    // computer named by an `<image>`, and apply a style sheet named by an instruction. Each document
    // is green, and a red pixel is something read from disk.
    void svgReadsNothingOfThisComputer_data() {
        QTest::addColumn<QByteArray>("document");
        const QByteArray png = m_files.filePath(QStringLiteral("secret.png")).toUtf8();
        const QByteArray css = m_files.filePath(QStringLiteral("style.css")).toUtf8();
        const QByteArray green = "<rect width=\"40\" height=\"40\" fill=\"#00ff00\"/>";
        auto image = [](const QByteArray &attribute, const QByteArray &address) {
            return "<image width=\"40\" height=\"40\" " + attribute + "=\"" + address + "\"/>";
        };
        QTest::newRow("xlink:href, a path") << svg(green + image("xlink:href", png));
        QTest::newRow("href, a path") << svg(green + image("href", png));
        QTest::newRow("href, a file address") << svg(green + image("xlink:href", "file://" + png));
        QTest::newRow("another prefix for xlink") << svg(
            green + "<image xmlns:l=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"40\" l:href=\"" + png + "\"/>");
        QTest::newRow("a path with blanks around it") << svg(green + image("xlink:href", "  " + png + " "));
        QTest::newRow("a style sheet instruction")
            << svg(green, "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/css\" href=\"" + css + "\"?>");
        QTest::newRow("an entity of the document type")
            << svg(green + "<style>&sheet;</style>", "<!DOCTYPE svg [<!ENTITY sheet SYSTEM \"" + css + "\">]>");
        QTest::newRow("an inline SVG naming a file")
            << svg(green + image("xlink:href", "data:image/svg+xml;base64," + svg(image("xlink:href", png)).toBase64()));
    }
    void svgReadsNothingOfThisComputer() {
        QFETCH(QByteArray, document);
        const DecodedPicture picture = decodePicture(document, limits::kPictureBytes, limits::kPicturePixels, 4096);
        QCOMPARE(int(picture.failure), int(PictureFailure::None));
        QVERIFY(allOf(picture.image, Qt::green));
    }

    // What the rewriting keeps: references inside the document, inline raster pictures within the
    // pixel limit (added up over the document), and the content of a link whose address goes.
    void svgKeepsWhatIsItsOwn_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QColor>("left"); // of the picture's left and right halves
        QTest::addColumn<QColor>("right");
        const QByteArray blue = encoded(filled({10, 10}, Qt::blue), "png").toBase64();
        const QByteArray green = "<rect width=\"40\" height=\"40\" fill=\"#00ff00\"/>";
        auto inlineBlue = [&](int x) {
            return "<image x=\"" + QByteArray::number(x) +
                   "\" width=\"20\" height=\"40\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," + blue +
                   "\"/>";
        };
        const qint64 all = limits::kPicturePixels;
        QTest::newRow("a gradient by its id")
            << svg("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#0000ff\"/>"
                   "<stop offset=\"1\" stop-color=\"#0000ff\"/></linearGradient></defs>"
                   "<rect width=\"40\" height=\"40\" fill=\"url(#g)\"/>")
            << all << QColor(Qt::blue) << QColor(Qt::blue);
        QTest::newRow("a shape used by its id")
            << svg("<defs><rect id=\"r\" width=\"40\" height=\"40\" fill=\"#0000ff\"/></defs><use xlink:href=\"#r\"/>")
            << all << QColor(Qt::blue) << QColor(Qt::blue);
        QTest::newRow("inline pictures") << svg(green + inlineBlue(0) + inlineBlue(20)) << all << QColor(Qt::blue)
                                         << QColor(Qt::blue);
        // Each is 10 x 10: the first fits in 150 pixels, the second no longer does.
        QTest::newRow("inline pictures past the pixel limit, added up")
            << svg(green + inlineBlue(0) + inlineBlue(20)) << qint64(150) << QColor(Qt::blue) << QColor(Qt::green);
        QTest::newRow("a link's content")
            << svg("<a xlink:href=\"https://127.0.0.1:1/\"><rect width=\"40\" height=\"40\" fill=\"#0000ff\"/></a>") << all
            << QColor(Qt::blue) << QColor(Qt::blue);
    }
    void svgKeepsWhatIsItsOwn() {
        QFETCH(QByteArray, document);
        QFETCH(qint64, maxPixels);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        const DecodedPicture picture = decodeVectorPicture(document, maxPixels, 4096);
        QCOMPARE(int(picture.failure), int(PictureFailure::None));
        const QImage &image = picture.image;
        QCOMPARE(image.pixelColor(image.width() / 4, image.height() / 2).rgb(), left.rgb());
        QCOMPARE(image.pixelColor(image.width() * 3 / 4, image.height() / 2).rgb(), right.rgb());
    }

    // SVG that is refused before Qt's reader sees it.
    void svgRefused_data() {
        QTest::addColumn<QByteArray>("document");
        QByteArray deep;
        for (int i = 0; i <= limits::kVectorPictureDepth; ++i)
            deep += "<g>";
        for (int i = 0; i <= limits::kVectorPictureDepth; ++i)
            deep += "</g>";
        QTest::newRow("nested past the limit") << svg(deep);
        QTest::newRow("compressed") << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + svg("");
        QTest::newRow("not well formed") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>");
    }
    void svgRefused() {
        QFETCH(QByteArray, document);
        QVERIFY(!safeSvgDocument(document, limits::kPicturePixels));
        QVERIFY(decodeVectorPicture(document, limits::kPicturePixels, 4096).image.isNull());
    }

    // The hostile set's SVGs through the loader: one naming /dev/zero as its style sheet and files
    // of this computer as its pictures, and one declaring a million pixels a side. Both are drawn
    // (the first with none of what it names), at the loader's sizes.
    void hostileSvgFromTheStandin_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("color");
        QTest::newRow("names files and a device")
            << "/hostile/pictures/references.svg" << QSize(512, 512) << QColor(Qt::green);
        QTest::newRow("a million pixels a side") << "/hostile/pictures/vast.svg" << QSize(2048, 2048) << QColor(Qt::magenta);
    }
    void hostileSvgFromTheStandin() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QColor, color);
        QTemporaryDir cache;
        StandinServer server(plainHttp({QStringLiteral("hostile")}));
        QVERIFY(server.listen());
        ImageLoader loader({cache.path()});
        const QImage image = loadNow(loader, QUrl(server.baseUrl().toString() + path));
        QCOMPARE(image.size(), size);
        QVERIFY(allOf(image, color));
    }
};

QTEST_MAIN(TstPictureFormats)
#include "tst_picture_formats.moc"
