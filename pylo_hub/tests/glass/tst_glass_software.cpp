// The glass panel in a real window drawn by the software renderer, which runs no shader and clips
// to rectangles only: the panel's content is still cut to its rounded shape, and follows every
// change of the content and of the panel's size.
#include <QtTest>

#include "presentation/glass/glass_shader_state.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

namespace {

// A red filling with a white foot in a panel of radius 40 at (60, 200), 240 x 160, over a blue page.
const QByteArray kScene = R"(
import QtQuick
import Pylo.Hub
Item {
    id: root
    required property GlassShaderState shaderState
    property color filling: "#FF0000"
    property real panelWidth: 240
    property real panelRadius: 40
    Rectangle { anchors.fill: parent; color: "#0000FF" }
    LiquidGlassContainer {
        objectName: "panel"
        x: 60
        y: 200
        width: root.panelWidth
        height: 160
        borderRadius: root.panelRadius
        shaderState: root.shaderState
        Rectangle {
            objectName: "filling"
            anchors.fill: parent
            color: root.filling
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 60; color: "#FFFFFF" }
        }
    }
}
)";

QImage grab(ViewHarness &h) {
    h.waitForFrame();
    return h.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
}

bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool isGreen(QRgb p) { return qGreen(p) > 100 && qRed(p) < 60 && qBlue(p) < 60; }
bool isWhite(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; }

// Just inside the panel's box at each corner, outside the curve.
QList<QPoint> cornersOf(const QRect &panel) {
    return {panel.topLeft() + QPoint(4, 4), panel.topRight() + QPoint(-4, 4), panel.bottomLeft() + QPoint(4, -4),
            panel.bottomRight() + QPoint(-4, -4)};
}

} // namespace

class TstGlassSoftware : public QObject {
    Q_OBJECT

private slots:
    void theContentIsCutToTheRoundedShape() {
        GlassShaderState state;
        ViewHarness h;
        QQuickItem *root = h.loadQml(kScene, {{"shaderState", QVariant::fromValue<QObject *>(&state)}}, QSize(480, 800));
        QVERIFY(root);
        QCOMPARE(h.window()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

        const auto check = [&](const QRect &panel, const std::function<bool(QRgb)> &filled, const char *what) {
            const QImage shot = grab(h);
            QVERIFY2(filled(shot.pixel(panel.center())), what);
            QVERIFY2(filled(shot.pixel(panel.left() + 40, panel.top() + 2)), what);
            QVERIFY2(filled(shot.pixel(panel.left() + 2, panel.top() + 40)), what);
            // Upright, in the corners' bands and in the middle one: the foot is at the bottom.
            for (const int up : {10, 50}) {
                QVERIFY2(isWhite(shot.pixel(panel.center().x(), panel.bottom() - up)), what);
                QVERIFY2(filled(shot.pixel(panel.center().x(), panel.top() + up)), what);
            }
            for (const QPoint corner : cornersOf(panel))
                QVERIFY2(qBlue(shot.pixel(corner)) > 200, qPrintable(QStringLiteral("%1 at %2,%3: %4")
                                                                         .arg(QLatin1String(what))
                                                                         .arg(corner.x())
                                                                         .arg(corner.y())
                                                                         .arg(QColor(shot.pixel(corner)).name())));
        };
        QTRY_VERIFY(isRed(grab(h).pixel(QRect(60, 200, 240, 160).center())));
        check(QRect(60, 200, 240, 160), isRed, "first frame");
        h.saveScreenshot(QStringLiteral("rounded_content_software"));

        // A change of the content shows inside the shape, and only there.
        root->setProperty("filling", QColor(0, 160, 0));
        QTRY_VERIFY(isGreen(grab(h).pixel(QRect(60, 200, 240, 160).center())));
        check(QRect(60, 200, 240, 160), isGreen, "after the content changed");

        // So does a change of the panel's size: the corners move with it.
        root->setProperty("panelWidth", 300);
        QTRY_VERIFY(isGreen(grab(h).pixel(QPoint(60 + 290, 280))));
        check(QRect(60, 200, 300, 160), isGreen, "after the panel grew");
        QVERIFY(qBlue(grab(h).pixel(QPoint(30, 210))) > 200);

        // And of its radius: a smaller curve leaves less of the corner out.
        root->setProperty("panelRadius", 12);
        QTRY_VERIFY(isGreen(grab(h).pixel(QPoint(60 + 8, 200 + 8))));
        const QImage shot = grab(h);
        QVERIFY(qBlue(shot.pixel(QPoint(60, 200))) > 200);
        QVERIFY(qBlue(shot.pixel(QPoint(30, 210))) > 200);
        QVERIFY(isGreen(shot.pixel(QPoint(60 + 150, 280))));
        h.saveScreenshot(QStringLiteral("rounded_content_software_changed"));
    }
};

PYLO_VIEW_TEST_MAIN(TstGlassSoftware)
#include "tst_glass_software.moc"
