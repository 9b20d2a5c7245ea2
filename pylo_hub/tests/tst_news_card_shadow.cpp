// The news card's shadow drawn from pieces of one picture, against the shadow widget's six
// layered boxes it stands for: both drawn side by side in a real window over white, at whole
// and fractional positions (where pieces that overlap or miss a pixel would show as lines), for
// the light and dark card shadows and a few other looks.
#include <algorithm>
#include <cmath>

#include <QtTest>

#include <QQuickItem>
#include <QQuickWindow>

#include "presentation/news/view/news_card_shadow.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

namespace {

// The layered widget above, the pieces below, each around a 300 x 200 box.
const QByteArray kComposition = "import QtQuick\n"
                                "import Pylo.Hub\n"
                                "Rectangle {\n"
                                "    id: root\n"
                                "    required property real fraction\n"
                                "    required property color shade\n"
                                "    required property real boxRadius\n"
                                "    required property real blur\n"
                                "    required property real spread\n"
                                "    required property real dx\n"
                                "    required property real dy\n"
                                "    color: \"white\"\n"
                                "    SoftShadow {\n"
                                "        x: 60 + root.fraction; y: 60 + root.fraction; width: 300; height: 200\n"
                                "        color: root.shade; radius: root.boxRadius; blurRadius: root.blur\n"
                                "        spreadRadius: root.spread; offsetX: root.dx; offsetY: root.dy\n"
                                "    }\n"
                                "    NewsCardShadow {\n"
                                "        objectName: \"pieces\"\n"
                                "        x: 60 + root.fraction; y: 380 + root.fraction; width: 300; height: 200\n"
                                "        color: root.shade; radius: root.boxRadius; blurRadius: root.blur\n"
                                "        spreadRadius: root.spread; offsetX: root.dx; offsetY: root.dy\n"
                                "    }\n"
                                "}\n";
constexpr int kBelow = 320;

int darkness(QRgb pixel) { return 255 - qGray(pixel); }

} // namespace

class TstNewsCardShadow : public QObject {
    Q_OBJECT

private slots:
    void matchesTheLayeredShadow_data() {
        QTest::addColumn<qreal>("fraction");
        QTest::addColumn<QColor>("shade");
        QTest::addColumn<qreal>("boxRadius");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("spread");
        QTest::addColumn<QPointF>("offset");
        const QColor light = QColor::fromRgbF(0, 0, 0, 0.04f);
        const QColor dark = QColor::fromRgbF(0, 0, 0, 0.20f);
        for (const qreal fraction : {0.0, 0.25, 0.5, 0.75}) {
            QTest::addRow("light card, +%.2f", fraction) << fraction << light << 32.0 << 10.0 << 0.0 << QPointF(0, 4);
            QTest::addRow("dark card, +%.2f", fraction) << fraction << dark << 32.0 << 10.0 << 0.0 << QPointF(0, 4);
        }
        QTest::newRow("square corners") << 0.0 << dark << 0.0 << 10.0 << 0.0 << QPointF(0, 4);
        QTest::newRow("wide blur, spread, sideways") << 0.5 << dark << 20.0 << 30.0 << 4.0 << QPointF(-6, 3);
        QTest::newRow("coloured") << 0.0 << QColor::fromRgbF(0.2f, 0.4f, 0.9f, 0.5f) << 24.0 << 12.0 << 0.0
                                  << QPointF(2, 2);
    }
    void matchesTheLayeredShadow() {
        QFETCH(qreal, fraction);
        QFETCH(QColor, shade);
        QFETCH(qreal, boxRadius);
        QFETCH(qreal, blur);
        QFETCH(qreal, spread);
        QFETCH(QPointF, offset);
        ViewHarness h;
        QVERIFY(h.loadQml(kComposition,
                          {{QStringLiteral("fraction"), fraction},
                           {QStringLiteral("shade"), shade},
                           {QStringLiteral("boxRadius"), boxRadius},
                           {QStringLiteral("blur"), blur},
                           {QStringLiteral("spread"), spread},
                           {QStringLiteral("dx"), offset.x()},
                           {QStringLiteral("dy"), offset.y()}},
                          QSize(420, 660)));
        QVERIFY(h.waitForFrame());
        const QImage image = h.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(420, 660));

        // Pixel for pixel over the whole shadow and the box under it, with room for the
        // smoothing of the corners (each layer's box rounds its corners to whole pixels, the
        // picture draws them exact): at most two layers' worth apart.
        const double layerShade = shade.alphaF() * 1.6 / NewsCardShadow::kLayers * 255;
        int worst = 0;
        QPoint worstAt;
        qint64 layered = 0;
        qint64 pieces = 0;
        for (int y = 20; y < 300; ++y) {
            for (int x = 20; x < 400; ++x) {
                const QRgb above = image.pixel(x, y);
                const QRgb below = image.pixel(x, y + kBelow);
                const int difference = std::max({std::abs(qRed(above) - qRed(below)), std::abs(qGreen(above) - qGreen(below)),
                                                 std::abs(qBlue(above) - qBlue(below))});
                if (difference > worst) {
                    worst = difference;
                    worstAt = QPoint(x, y);
                }
                layered += darkness(above);
                pieces += darkness(below);
            }
        }
        QVERIFY2(worst <= 2 * layerShade + 4,
                 qPrintable(QStringLiteral("%1 apart at (%2, %3)").arg(worst).arg(worstAt.x()).arg(worstAt.y())));
        QVERIFY(layered > 0);
        QVERIFY2(std::abs(pieces - layered) <= layered / 50,
                 qPrintable(QStringLiteral("shade %1 against %2").arg(pieces).arg(layered)));

        // Between the corners every row runs straight across and every column straight down,
        // for the layers and for the pieces alike: pieces that overlap or leave a gap where they
        // meet would break the run with a line.
        const QRectF box = QRectF(60 + fraction, 60 + fraction, 300, 200).translated(offset);
        const int left = int(std::ceil(box.left() + boxRadius)) + 1;
        const int right = int(std::floor(box.right() - boxRadius)) - 2;
        const int top = int(std::ceil(box.top() + boxRadius)) + 1;
        const int bottom = int(std::floor(box.bottom() - boxRadius)) - 2;
        for (const int shift : {0, kBelow}) {
            for (int y = 30; y < 300; ++y)
                for (int x = left + 1; x <= right; ++x)
                    QVERIFY2(image.pixel(x, y + shift) == image.pixel(left, y + shift),
                             qPrintable(QStringLiteral("row %1 breaks at %2 (%3)").arg(y).arg(x).arg(shift)));
            for (int x = 30; x < 400; ++x)
                for (int y = top + 1; y <= bottom; ++y)
                    QVERIFY2(image.pixel(x, y + shift) == image.pixel(x, top + shift),
                             qPrintable(QStringLiteral("column %1 breaks at %2 (%3)").arg(x).arg(y).arg(shift)));
        }
        h.saveScreenshot(QStringLiteral("shadow_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    // Nothing is drawn for a transparent shade or a box of no size; a box smaller than its
    // corners still keeps the shadow around it and inside the reach of the layers.
    void degenerateBoxes_data() {
        QTest::addColumn<QColor>("shade");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("transparent") << QColor(Qt::transparent) << QSizeF(300, 200) << false;
        QTest::newRow("no width") << QColor(Qt::black) << QSizeF(0, 200) << false;
        QTest::newRow("smaller than the corners") << QColor(Qt::black) << QSizeF(20, 12) << true;
    }
    void degenerateBoxes() {
        QFETCH(QColor, shade);
        QFETCH(QSizeF, box);
        QFETCH(bool, drawn);
        ViewHarness h;
        QQuickItem *view = h.loadQml("import QtQuick\nimport Pylo.Hub\n"
                                     "Rectangle {\n"
                                     "    color: \"white\"\n"
                                     "    NewsCardShadow { objectName: \"pieces\"; x: 100; y: 100; radius: 32;"
                                     " blurRadius: 10; offsetY: 4 }\n"
                                     "}\n",
                                     {}, QSize(300, 300));
        QVERIFY(view);
        QQuickItem *pieces = h.find(QStringLiteral("pieces"));
        pieces->setProperty("color", shade);
        pieces->setSize(box);
        QVERIFY(h.waitForFrame());
        const QImage image = h.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        // The layers reach half the blur out of the box, moved 4 down.
        const QRect reach = QRectF(100 - 5, 100 - 5 + 4, box.width() + 10, box.height() + 10).toAlignedRect().adjusted(-1, -1, 1, 1);
        bool any = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(255, 255, 255))
                    continue;
                any = true;
                QVERIFY2(reach.contains(x, y), qPrintable(QStringLiteral("shade at (%1, %2)").arg(x).arg(y)));
            }
        }
        QCOMPARE(any, drawn);
    }

    // One picture per look, painted once: a repeated look is the same picture; a border row and
    // column hold each corner, one straight row and column lie between.
    void onePicturePerLook() {
        NewsCardShadow::Look look{QColor::fromRgbF(0, 0, 0, 0.2f), 32, 10, 0, 1};
        const NewsCardShadow::Patch first = NewsCardShadow::patchFor(look);
        QVERIFY(!first.image.isNull());
        QCOMPARE(NewsCardShadow::patchFor(look).image.cacheKey(), first.image.cacheKey());
        QCOMPARE(first.padding, 5);
        QCOMPARE(first.image.size(), QSize(2 * first.border + 1, 2 * first.border + 1));
        QVERIFY(first.border >= first.padding + 32);
        look.devicePixelRatio = 2;
        const NewsCardShadow::Patch sharp = NewsCardShadow::patchFor(look);
        QVERIFY(sharp.image.cacheKey() != first.image.cacheKey());
        QCOMPARE(sharp.padding, 10);
        look.color = Qt::transparent;
        QVERIFY(NewsCardShadow::patchFor(look).image.isNull());
    }
};

PYLO_VIEW_TEST_MAIN(TstNewsCardShadow)
#include "tst_news_card_shadow.moc"
