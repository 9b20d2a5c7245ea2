// The drop shadow drawn from pieces of one picture, against the six layered rounded boxes it
// stands for: both drawn one above the other in a real window over white, at whole and
// fractional positions (where pieces that overlap or miss a pixel would show as lines), for the
// light and dark card shadows, other looks and boxes too small for the picture's corners. And
// its hollow form under an opaque box, which must look the same as the full one.
#include <algorithm>
#include <cmath>

#include <QtTest>

#include <QQuickItem>
#include <QQuickWindow>

#include "presentation/widgets/soft_shadow.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

namespace {

// The six layers above, the pieces below, each around a box of 300 x 200 unless told.
const QByteArray kComposition =
    "import QtQuick\n"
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
    "    required property size box\n"
    "    color: \"white\"\n"
    "    Item {\n"
    "        x: 60 + root.fraction; y: 60 + root.fraction\n"
    "        width: root.box.width; height: root.box.height\n"
    "        Repeater {\n"
    "            model: 6\n"
    "            delegate: Rectangle {\n"
    "                required property int index\n"
    "                readonly property real grow: root.spread + root.blur * (6 - index) / 6 / 2\n"
    "                x: root.dx - grow; y: root.dy - grow\n"
    "                width: parent.width + 2 * grow; height: parent.height + 2 * grow\n"
    "                radius: root.boxRadius + grow\n"
    "                antialiasing: true\n"
    "                color: Qt.rgba(root.shade.r, root.shade.g, root.shade.b, root.shade.a * 1.6 / 6)\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "    SoftShadow {\n"
    "        objectName: \"pieces\"\n"
    "        x: 60 + root.fraction; y: 380 + root.fraction\n"
    "        width: root.box.width; height: root.box.height\n"
    "        color: root.shade; radius: root.boxRadius; blurRadius: root.blur\n"
    "        spreadRadius: root.spread; offsetX: root.dx; offsetY: root.dy\n"
    "    }\n"
    "}\n";
constexpr int kBelow = 320;

int darkness(QRgb pixel) { return 255 - qGray(pixel); }

} // namespace

class TstSoftShadow : public QObject {
    Q_OBJECT

private slots:
    void matchesTheLayeredShadow_data() {
        QTest::addColumn<qreal>("fraction");
        QTest::addColumn<QColor>("shade");
        QTest::addColumn<qreal>("boxRadius");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("spread");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QSizeF>("box");
        const QSizeF card(300, 200);
        const QColor light = QColor::fromRgbF(0, 0, 0, 0.04f);
        const QColor dark = QColor::fromRgbF(0, 0, 0, 0.20f);
        for (const qreal fraction : {0.0, 0.25, 0.5, 0.75}) {
            QTest::addRow("light card, +%.2f", fraction)
                << fraction << light << 32.0 << 10.0 << 0.0 << QPointF(0, 4) << card;
            QTest::addRow("dark card, +%.2f", fraction) << fraction << dark << 32.0 << 10.0 << 0.0 << QPointF(0, 4) << card;
        }
        QTest::newRow("square corners") << 0.0 << dark << 0.0 << 10.0 << 0.0 << QPointF(0, 4) << card;
        QTest::newRow("wide blur, spread, sideways") << 0.5 << dark << 20.0 << 30.0 << 4.0 << QPointF(-6, 3) << card;
        QTest::newRow("coloured") << 0.0 << QColor::fromRgbF(0.2f, 0.4f, 0.9f, 0.5f) << 24.0 << 12.0 << 0.0 << QPointF(2, 2)
                                  << card;
        // A button's pill, lower than its two corners, and a box smaller than them both ways:
        // pictures of the box's own height, and of its own size.
        QTest::newRow("pill") << 0.5 << dark << 24.0 << 12.0 << 0.0 << QPointF(0, 6) << QSizeF(180, 48);
        QTest::newRow("small box") << 0.0 << dark << 30.0 << 10.0 << 0.0 << QPointF(0, 4) << QSizeF(40, 40);
    }
    void matchesTheLayeredShadow() {
        QFETCH(qreal, fraction);
        QFETCH(QColor, shade);
        QFETCH(qreal, boxRadius);
        QFETCH(qreal, blur);
        QFETCH(qreal, spread);
        QFETCH(QPointF, offset);
        QFETCH(QSizeF, box);
        ViewHarness h;
        QVERIFY(h.loadQml(kComposition,
                          {{QStringLiteral("fraction"), fraction},
                           {QStringLiteral("shade"), shade},
                           {QStringLiteral("boxRadius"), boxRadius},
                           {QStringLiteral("blur"), blur},
                           {QStringLiteral("spread"), spread},
                           {QStringLiteral("dx"), offset.x()},
                           {QStringLiteral("dy"), offset.y()},
                           {QStringLiteral("box"), box}},
                          QSize(420, 660)));
        QVERIFY(h.waitForFrame());
        const QImage image = h.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(420, 660));

        // Pixel for pixel over the whole shadow and the box under it, with room for the
        // smoothing of the corners (each layer's box rounds its corners to whole pixels, the
        // picture draws them exact): at most two layers' worth apart.
        const double layerShade = shade.alphaF() * 1.6 / SoftShadow::kLayers * 255;
        int worst = 0;
        QPoint worstAt;
        qint64 layered = 0;
        qint64 pieces = 0;
        for (int y = 20; y < 300; ++y) {
            for (int x = 20; x < 400; ++x) {
                const QRgb above = image.pixel(x, y);
                const QRgb below = image.pixel(x, y + kBelow);
                const int difference =
                    std::max({std::abs(qRed(above) - qRed(below)), std::abs(qGreen(above) - qGreen(below)),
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
        const QRectF placed = QRectF(QPointF(60 + fraction, 60 + fraction), box).translated(offset);
        const int left = int(std::ceil(placed.left() + boxRadius)) + 1;
        const int right = int(std::floor(placed.right() - boxRadius)) - 2;
        const int top = int(std::ceil(placed.top() + boxRadius)) + 1;
        const int bottom = int(std::floor(placed.bottom() - boxRadius)) - 2;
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

    // Under an opaque box the hollow shadow looks as the full one does, pixel for pixel, at
    // whole and fractional positions, moved sideways and down, with square corners and for a
    // pill; alone, it shows that its middle was left out where the box would be.
    void aHollowShadowUnderItsBoxLooksTheSame_data() {
        QTest::addColumn<qreal>("fraction");
        QTest::addColumn<qreal>("boxRadius");
        QTest::addColumn<qreal>("spread");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<bool>("middleLeftOut");
        QTest::newRow("card") << 0.0 << 30.0 << 0.0 << QPointF(0, 4) << QSizeF(300, 160) << true;
        QTest::newRow("card, +0.5") << 0.5 << 30.0 << 0.0 << QPointF(0, 4) << QSizeF(300, 160) << true;
        QTest::newRow("sideways, spread") << 0.25 << 20.0 << 3.0 << QPointF(-5, 6) << QSizeF(300, 160) << true;
        QTest::newRow("square corners") << 0.0 << 0.0 << 0.0 << QPointF(0, 4) << QSizeF(300, 160) << true;
        // Too low for the stretchable picture: its own height, nothing to leave out.
        QTest::newRow("pill") << 0.0 << 24.0 << 0.0 << QPointF(0, 6) << QSizeF(200, 48) << false;
        // Moved further than the corners reach into the box: the corner pieces reach further.
        QTest::newRow("moved far") << 0.0 << 8.0 << 0.0 << QPointF(-20, 40) << QSizeF(300, 160) << true;
    }
    void aHollowShadowUnderItsBoxLooksTheSame() {
        QFETCH(qreal, fraction);
        QFETCH(qreal, boxRadius);
        QFETCH(qreal, spread);
        QFETCH(QPointF, offset);
        QFETCH(QSizeF, box);
        QFETCH(bool, middleLeftOut);
        ViewHarness h;
        QVERIFY(h.loadQml("import QtQuick\n"
                          "import Pylo.Hub\n"
                          "Rectangle {\n"
                          "    id: root\n"
                          "    required property real fraction\n"
                          "    required property real boxRadius\n"
                          "    required property real spread\n"
                          "    required property point offset\n"
                          "    required property size box\n"
                          "    color: \"white\"\n"
                          "    component Card: Item {\n"
                          "        property alias hollow: shadow.hollow\n"
                          "        property alias covered: cover.visible\n"
                          "        width: root.box.width; height: root.box.height\n"
                          "        SoftShadow {\n"
                          "            id: shadow\n"
                          "            anchors.fill: parent\n"
                          "            color: \"#55000000\"; radius: root.boxRadius; blurRadius: 12\n"
                          "            spreadRadius: root.spread; offsetX: root.offset.x; offsetY: root.offset.y\n"
                          "        }\n"
                          "        Rectangle {\n"
                          "            id: cover\n"
                          "            anchors.fill: parent; radius: root.boxRadius; color: \"#ff4060a0\"\n"
                          "            border.width: 1; border.color: \"#ff203050\"\n"
                          "        }\n"
                          "    }\n"
                          "    Card { x: 40 + root.fraction; y: 40 + root.fraction; hollow: true }\n"
                          "    Card { x: 440 + root.fraction; y: 40 + root.fraction; hollow: false }\n"
                          "    Card { x: 40 + root.fraction; y: 300 + root.fraction; hollow: true; covered: false }\n"
                          "    Card { x: 440 + root.fraction; y: 300 + root.fraction; hollow: false; covered: false }\n"
                          "}\n",
                          {{QStringLiteral("fraction"), fraction},
                           {QStringLiteral("boxRadius"), boxRadius},
                           {QStringLiteral("spread"), spread},
                           {QStringLiteral("offset"), offset},
                           {QStringLiteral("box"), box}},
                          QSize(800, 560)));
        QVERIFY(h.waitForFrame());
        const QImage image = h.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(800, 560));
        int shaded = 0;
        for (int y = 0; y < 260; ++y) {
            for (int x = 0; x < 400; ++x) {
                QVERIFY2(image.pixel(x, y) == image.pixel(x + 400, y),
                         qPrintable(QStringLiteral("(%1, %2) differs").arg(x).arg(y)));
                shaded += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
            }
        }
        QVERIFY(shaded > int(box.width() * box.height()));
        // The middle of the shadow, uncovered: white where its piece was left out, shaded where
        // it was drawn.
        const QPoint middle =
            (QPointF(40 + fraction + box.width() / 2, 300 + fraction + box.height() / 2) + offset).toPoint();
        QVERIFY(image.pixel(middle + QPoint(400, 0)) != qRgb(255, 255, 255));
        QCOMPARE(image.pixel(middle) == qRgb(255, 255, 255), middleLeftOut);
        h.saveScreenshot(QStringLiteral("hollow_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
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
                                     "    SoftShadow { objectName: \"pieces\"; x: 100; y: 100; radius: 32;"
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
        const QRect reach =
            QRectF(100 - 5, 100 - 5 + 4, box.width() + 10, box.height() + 10).toAlignedRect().adjusted(-1, -1, 1, 1);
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
        SoftShadow::Look look{QColor::fromRgbF(0, 0, 0, 0.2f), 32, 10, 0, 1, QSize(), 0};
        const SoftShadow::Patch first = SoftShadow::patchFor(look);
        QVERIFY(!first.image.isNull());
        QCOMPARE(SoftShadow::patchFor(look).image.cacheKey(), first.image.cacheKey());
        QCOMPARE(first.padding, 5);
        QCOMPARE(first.image.size(), QSize(2 * first.border + 1, 2 * first.border + 1));
        QVERIFY(first.border >= first.padding + 32);
        look.devicePixelRatio = 2;
        const SoftShadow::Patch sharp = SoftShadow::patchFor(look);
        QVERIFY(sharp.image.cacheKey() != first.image.cacheKey());
        QCOMPARE(sharp.padding, 10);
        // A box too low for the corners has a picture of its own height, padded as the others.
        look.devicePixelRatio = 1;
        look.box = QSize(0, 40);
        const SoftShadow::Patch low = SoftShadow::patchFor(look);
        QVERIFY(first.minimumBox > 40);
        QCOMPARE(low.image.size(), QSize(first.image.width(), 40 + 2 * first.padding));
        look.color = Qt::transparent;
        QVERIFY(SoftShadow::patchFor(look).image.isNull());
    }
};

PYLO_VIEW_TEST_MAIN(TstSoftShadow)
#include "tst_soft_shadow.moc"
