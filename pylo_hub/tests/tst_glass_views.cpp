// The glass panel in a real window drawn by OpenGL (Mesa's software rasterizer under Xvfb):
// the shader really draws the picture behind the panel, a broken program file falls back to
// the blur without a view warning, and the shader page's picture and tiles.
#include <QtTest>

#include <cmath>

#include "glass_test_support.h"
#include "presentation/glass/glass_image_provider.h"
#include "presentation/glass/glass_shader_state.h"
#include "presentation/test/glass_particles.h"
#include "presentation/test/procedural_background.h"
#include "presentation/test/shader_test_view_model.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

// One tile as a table cell.
struct GlassParticleRow {
    GlassParticle value;
};
// QTest::addColumn and QFETCH need a type known to Qt's meta-type system, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(GlassParticleRow)

namespace {

// A window of the picture with one glass panel over it at (60, 200), 240 x 160.
const QByteArray kScene = R"(
import QtQuick
import Pylo.Hub
Item {
    id: root
    required property GlassShaderState shaderState
    property bool showPanel: true
    ProceduralPicture { id: picture }
    Image {
        anchors.fill: parent
        source: picture.source
        fillMode: Image.PreserveAspectCrop
        visible: picture.ready
    }
    Loader {
        active: picture.ready && root.showPanel
        sourceComponent: LiquidGlassContainer {
            objectName: "panel"
            x: 60
            y: 200
            width: 240
            height: 160
            borderRadius: 24
            shaderState: root.shaderState
            backgroundImage: picture.source
        }
    }
}
)";

// Must match the panel's x, y, width and height in kScene, or the comparison samples pixels
// outside the glass. Grabbed images are read at these coordinates unscaled, which fits a device
// pixel ratio of 1.
const QRect kPanel(60, 200, 240, 160);

// Pixels inside the panel (away from its rounded corners) whose colour differs by more than
// `threshold` in some channel.
int differingPixels(const QImage &a, const QImage &b, int threshold = 24) {
    int count = 0;
    // Samples every second pixel, starting 24 in from the edge, which is the panel's corner
    // radius. QRect's bottom() and right() are the last pixels inside, 359 and 299, so y runs from
    // 224 to 334 and x from 84 to 274.
    for (int y = kPanel.top() + 24; y < kPanel.bottom() - 24; y += 2)
        for (int x = kPanel.left() + 24; x < kPanel.right() - 24; x += 2) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > threshold || std::abs(qGreen(p) - qGreen(q)) > threshold ||
                std::abs(qBlue(p) - qBlue(q)) > threshold)
                ++count;
        }
    return count;
}

// Has to count the same grid as the loops above: (160 - 48) / 2 = 56 rows by (240 - 48) / 2 = 96
// columns, 5376 pixels. Change the inset or the step in one place and the other must follow, or
// the limits taken from this total shift.
int sampledPixels() { return ((kPanel.height() - 48) / 2) * ((kPanel.width() - 48) / 2); }

// Waits for a frame first, so that the latest scene change is drawn before the pixels are read.
// The fixed format drops alpha and lets grabs be compared channel by channel.
QImage grab(ViewHarness &h) {
    h.waitForFrame();
    return h.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Only the first case opens a window and needs OpenGL; the others work on rendered images, tile
// vectors and a model without a view.
class TstGlassViews : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Takes three grabs of one scene: with the shader, with no panel, and with a panel whose
    // program failed to load. The shader counts as drawn when its grab differs clearly from both
    // others inside the panel.
    void theShaderDrawsWhatNeitherThePictureNorTheBlurShows() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        // Declared ahead of the block, so it outlives the harness whose scene holds a pointer to
        // it.
        GlassShaderState working;
        QImage shaded;
        QImage plain;
        {
            ViewHarness h;
            QQuickItem *root = h.loadQml(kScene, {{"shaderState", QVariant::fromValue<QObject *>(&working)}},
                                         QSize(480, 800));
            QVERIFY(root);
            // The Loader creates the panel only once the picture is ready, which may be after
            // loadQml() has returned.
            QTRY_VERIFY(h.findInWindow(QStringLiteral("panel")));
            QQuickItem *panel = h.findInWindow(QStringLiteral("panel"));
            QTRY_VERIFY(panel->property("usesShader").toBool());
            QVERIFY(working.isLoaded());
            QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("glassShader"))));
            shaded = grab(h);
            h.saveScreenshot(QStringLiteral("shader"));
            // Unloading the panel in the same window leaves the bare picture at the same size and
            // scale. The wait below keeps a panel that is still going away out of the grab.
            root->setProperty("showPanel", false);
            QTRY_VERIFY(!h.findInWindow(QStringLiteral("panel")));
            plain = grab(h);
        }
        // The same scene whose program file is broken: the blur.
        QFile broken(dir.filePath(QStringLiteral("broken.qsb")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a shader pack at all");
        broken.close();
        // The file exists and can be read, so the failure comes from its contents and not from a
        // missing path.
        GlassShaderState failing(std::make_shared<QsbProgramSource>(), QUrl::fromLocalFile(broken.fileName()));
        QImage blurred;
        {
            ViewHarness h;
            // Announced before the scene is loaded, because loading it is what sets off the
            // warning.
            h.expectWarning(QRegularExpression(QStringLiteral("^⚠️ Failed to load shader in LiquidGlassContainer: .*broken\\.qsb is not a compiled shader pack$")));
            QVERIFY(h.loadQml(kScene, {{"shaderState", QVariant::fromValue<QObject *>(&failing)}}, QSize(480, 800)));
            QTRY_VERIFY(h.findInWindow(QStringLiteral("panel")));
            QQuickItem *panel = h.findInWindow(QStringLiteral("panel"));
            // Waits for the failure itself: usesShader can also be false while a program is still
            // loading, so that check alone would not show that the fallback was chosen.
            QTRY_VERIFY(panel->findChild<GlassShaderLink *>()->failed());
            QVERIFY(!panel->property("usesShader").toBool());
            QVERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("glassShader"))));
            QVERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("glassFallback"))));
            blurred = grab(h);
            h.saveScreenshot(QStringLiteral("fallback"));
        }
        const int total = sampledPixels();
        const int fromPlain = differingPixels(shaded, plain);
        const int fromBlur = differingPixels(shaded, blurred);
        const int blurFromPlain = differingPixels(blurred, plain);
        // Of 5376 sampled pixels more than 1344 must differ by over 24 in some channel, so slight
        // rendering noise cannot pass for an effect.
        QVERIFY2(fromPlain > total / 4, qPrintable(QStringLiteral("%1 of %2 differ from the picture").arg(fromPlain).arg(total)));
        QVERIFY2(fromBlur > total / 4, qPrintable(QStringLiteral("%1 of %2 differ from the blur").arg(fromBlur).arg(total)));
        // The fallback itself is no copy of the picture either.
        QVERIFY(blurFromPlain > total / 4);
        // Outside the panel all three agree.
        QCOMPARE(shaded.pixel(20, 20), plain.pixel(20, 20));
        QCOMPARE(blurred.pixel(20, 700), plain.pixel(20, 700));
    }

    // Probes of the generated picture at places only one element covers.
    void proceduralPictureProbes_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("tolerance");
        // Inside the first block (0.05 W, 0.08 H, 0.35 W x 0.12 H), clear of lines and discs.
        QTest::newRow("red block") << QPoint(100, 190) << QRgb(0xFFFF3B5C) << 24;
        QTest::newRow("teal block") << QPoint(700, 340) << QRgb(0xFF00D4AA) << 24;
        // The three rainbow probes share y = 922 and differ only in x. The colour changes along
        // the band, so they allow 40 or 60 per channel where the flat blocks allow 24.
        QTest::newRow("rainbow start is red") << QPoint(120, 922) << QRgb(0xFFFF0000) << 40;
        QTest::newRow("rainbow middle is yellow-green") << QPoint(540, 922) << QRgb(0xFF80FF00) << 60;
        QTest::newRow("rainbow end is violet") << QPoint(960, 922) << QRgb(0xFF8800FF) << 40;
    }
    void proceduralPictureProbes() {
        QFETCH(QPoint, at);
        QFETCH(QRgb, colour);
        QFETCH(int, tolerance);
        // Static, because the slot runs once per row and the full-size picture needs drawing only
        // once.
        static const QImage picture = renderProceduralBackground();
        QCOMPARE(picture.size(), QSize(1080, 1920));
        const QRgb p = picture.pixel(at);
        // The tolerance holds for each channel on its own: for the red block, green 0x3B = 59 with
        // a tolerance of 24 accepts 35 to 83.
        QVERIFY2(std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                     std::abs(qBlue(p) - qBlue(colour)) <= tolerance,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(p, 8, 16).arg(at.x()).arg(at.y())));
        QCOMPARE(qAlpha(p), 255);
    }

    void proceduralPictureIsTheSameEveryTime() {
        // QImage equality compares the pixels, so any random or time-dependent element in the
        // picture would fail here.
        QCOMPARE(renderProceduralBackground(QSize(108, 192)), renderProceduralBackground(QSize(108, 192)));
        // Checkerboard: an even square is lighter than its odd neighbour where nothing else lies.
        const QImage picture = renderProceduralBackground();
        // Both points share a column and lie 60 rows apart. Only a difference in grey is required,
        // so the check holds whichever square is the lighter.
        QVERIFY(qGray(picture.pixel(1050, 1890)) != qGray(picture.pixel(1050, 1830)));
    }

    // A position is the tile's top left corner, so the furthest it may go is the window's side
    // less the tile's size: 480 - 80 = 400 across and 800 - 80 = 720 down.
    void particleStep_data() {
        QTest::addColumn<GlassParticleRow>("start");
        QTest::addColumn<double>("dt");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<GlassParticleRow>("after");
        // Spin is fixed at 1, so the angle expected after a step equals dt.
        const auto p = [](double x, double y, double vx, double vy, double size) {
            GlassParticle g;
            g.position = QPointF(x, y);
            g.velocity = QPointF(vx, vy);
            g.size = size;
            g.spin = 1;
            return GlassParticleRow{g};
        };
        const auto turned = [](GlassParticleRow r, double angle) {
            r.value.angle = angle;
            return r;
        };
        // x: 100 + 200 x 0.5 = 200; y: 100 - 100 x 0.5 = 50.
        QTest::newRow("inside: moves and turns") << p(100, 100, 200, -100, 80) << 0.5 << QSizeF(480, 800)
                                                 << turned(p(200, 50, 200, -100, 80), 0.5);
        // 390 + 100 x 0.2 = 410 passes the limit of 400. The tile is set to 400, not mirrored back
        // to 390, and only the velocity across changes sign.
        QTest::newRow("right edge: placed at the limit, turned back") << p(390, 100, 100, 0, 80) << 0.2 << QSizeF(480, 800)
                                                                      << turned(p(400, 100, -100, 0, 80), 0.2);
        QTest::newRow("left edge: placed at 0") << p(10, 100, -100, 0, 80) << 0.2 << QSizeF(480, 800)
                                                << turned(p(0, 100, 100, 0, 80), 0.2);
        // 700 + 300 x 0.1 = 730 passes 720, so y stops there and the downward speed turns upward.
        QTest::newRow("bottom edge") << p(10, 700, 0, 300, 80) << 0.1 << QSizeF(480, 800)
                                     << turned(p(10, 720, 0, -300, 80), 0.1);
        // The limit would be 100 - 180 = -80, which would push the tile off the left side; it
        // counts as 0 instead. The move to 5 is therefore undone and the velocity reversed.
        QTest::newRow("window narrower than the tile: kept at 0") << p(0, 100, 50, 0, 180) << 0.1 << QSizeF(100, 800)
                                                                  << turned(p(0, 100, -50, 0, 180), 0.1);
        // With dt = 0 nothing moves, yet 900 is beyond 400: the limits apply to where the tile
        // stands, not only to where a step takes it.
        QTest::newRow("shrunk window brings the tile back") << p(900, 100, 10, 0, 80) << 0.0 << QSizeF(480, 800)
                                                            << turned(p(400, 100, -10, 0, 80), 0.0);
    }
    void particleStep() {
        QFETCH(GlassParticleRow, start);
        QFETCH(double, dt);
        QFETCH(QSizeF, window);
        QFETCH(GlassParticleRow, after);
        std::vector<GlassParticle> particles{start.value};
        stepGlassParticles(particles, dt, window);
        QCOMPARE(particles.front().position, after.value.position);
        QCOMPARE(particles.front().velocity, after.value.velocity);
        QCOMPARE(particles.front().angle, after.value.angle);
    }

    // Draws are used in a fixed order: x, y, the two velocity parts, size, spin. Changing that
    // order changes every value checked below.
    void particlesAreMadeFromSixDrawsEach() {
        std::vector<double> draws{0.5, 0.25, 1.0 - 1e-9, 0.0, 0.5, 0.75};
        size_t next = 0;
        // The modulo restarts the list for the second tile, so two tiles take 12 draws in all.
        const auto particles = makeGlassParticles(2, QSizeF(400, 800), [&] { return draws[next++ % draws.size()]; });
        QCOMPARE(particles.size(), size_t(2));
        QCOMPARE(next, size_t(12));
        const GlassParticle &first = particles.front();
        // 0.5 x 400 = 200 across and 0.25 x 800 = 200 down.
        QCOMPARE(first.position, QPointF(200, 200));
        // The third draw falls just short of 1, so the speed falls just short of 400 and needs a
        // tolerance; the fourth is exactly 0 and gives exactly -400.
        QVERIFY(std::abs(first.velocity.x() - 400) < 1e-5);
        QCOMPARE(first.velocity.y(), -400.0);
        QCOMPARE(first.size, 130.0);
        QCOMPARE(first.spin, 1.0);
        QCOMPARE(first.angle, 0.0);
    }

    // The first step after a pause turns the tiles only by the time since the restart.
    void aPauseIsNotCounted() {
        // The model reads this variable as its clock, in microseconds, so minutes can pass without
        // any waiting.
        qint64 micros = 0;
        // Draws that give every tile no speed and a spin of 1 rad/s: its angle counts the time.
        const double draws[] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.75};
        size_t next = 0;
        ShaderTestViewModel model([&] { return draws[next++ % 6]; }, [&micros] { return micros; });
        model.makeParticles(1000, 1000);
        model.makeParticles(500, 500); // once only
        QCOMPARE(model.particles()->rowCount(), 20);
        // 20 tiles at 6 draws each; had the second makeParticles() built them anew, the count
        // would be 240.
        QCOMPARE(next, size_t(120));
        const auto angle = [&] { return model.particles()->particles().back().angle; };

        micros += 5'000'000;
        model.step(1000, 1000); // not running: nothing moves
        QCOMPARE(angle(), 0.0);
        model.toggleStress();
        micros += 250'000;
        model.step(1000, 1000);
        // Only the 250 ms since the start count. The five seconds before it, and the step ignored
        // in between, add nothing.
        QCOMPARE(angle(), 0.25);
        model.toggleStress();
        micros += 60'000'000; // a minute paused
        model.toggleStress();
        micros += 100'000;
        model.step(1000, 1000);
        // 0.25 from before the pause plus 0.1 since the restart: the angle is carried over, while
        // the clock's reference is set anew.
        QCOMPARE(angle(), 0.35);
    }
};

PYLO_GLASS_VIEW_TEST_MAIN(TstGlassViews)
#include "tst_glass_views.moc"
