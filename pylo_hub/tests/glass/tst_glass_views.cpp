// The glass panel in a real window drawn by OpenGL (Mesa's software rasterizer under Xvfb):
// the shader really draws the picture behind the panel, a broken program file falls back to
// the blur without a view warning, and the shader page's picture and tiles.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

#include "glass_test_support.h"
#include "presentation/glass/glass_image_provider.h"
#include "presentation/glass/glass_shader_state.h"
#include "presentation/shader/view/glass_particles.h"
#include "presentation/shader/view/procedural_background.h"
#include "presentation/shader/view/shader_test_view_model.h"

using namespace pylo::hub;
using pylo::test::ViewHarness;

// One tile as a table cell.
struct GlassParticleRow {
    // Wrapping the particle gives the tables a type of their own to register with Qt's meta-type
    // system.
    GlassParticle value;
};
// QTest::addColumn() and QFETCH carry their values in the meta-type system, so the row type has to
// be declared to it, outside any function and namespace.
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

// Must match the panel's place and size in kScene and in the rounded-content scene below. QRect
// counts whole pixels, so right() is 299 and bottom() is 359, one less than the sum of position
// and size.
const QRect kPanel(60, 200, 240, 160);

// Pixels inside the panel (away from its rounded corners) whose colour differs by more than
// `threshold` in some channel.
int differingPixels(const QImage &a, const QImage &b, int threshold = 24) {
    // Only each second pixel of each second row is looked at, which is enough for a share and
    // keeps the comparison quick.
    int count = 0;
    // The margin of 24 equals the panel's corner radius, so no sampled pixel lies in a corner. The
    // rows run from 224 to 334, which makes 56 of them.
    for (int y = kPanel.top() + 24; y < kPanel.bottom() - 24; y += 2)
        for (int x = kPanel.left() + 24; x < kPanel.right() - 24; x += 2) {
            // Both pictures come from grab() as RGB32, so their pixels can be compared channel by
            // channel.
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > threshold || std::abs(qGreen(p) - qGreen(q)) > threshold ||
                std::abs(qBlue(p) - qBlue(q)) > threshold)
                ++count;
        }
    return count;
}

// Must follow the loops in differingPixels(): (160 - 48) / 2 = 56 rows of (240 - 48) / 2 = 96
// samples, 5376 in all. A change of the margin or the step there has to be made here too.
int sampledPixels() { return ((kPanel.height() - 48) / 2) * ((kPanel.width() - 48) / 2); }

// A missing item gives a text that no label shows, so the comparison fails with a readable value
// instead of reading through a null pointer.
QString textOf(ViewHarness &h, const char *name) {
    QQuickItem *item = h.findInWindow(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

QImage grab(ViewHarness &h) {
    // Waits for a frame first, so that property changes made just before the call are in the
    // picture.
    h.waitForFrame();
    return h.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
}

// The glass widgets over the picture, each owned the way the shader page owns them, with what
// the test reads from them on every change.
const QByteArray kWidgets = R"(
import QtQuick
import Pylo.Hub
Item {
    id: root
    required property GlassShaderState shaderState
    property bool on: false
    property int taps: 0
    property real positionAtTap: -1
    property int stubbornAsks: 0
    property int selected: 0
    property real minLeft: 1e9
    property real maxRight: -1e9
    ProceduralPicture { id: picture }
    Loader {
        anchors.fill: parent
        active: picture.ready
        sourceComponent: Item {
            LiquidGlassSwitch {
                id: toggle
                objectName: "toggle"
                x: 40
                y: 40
                shaderState: root.shaderState
                backgroundImage: picture.source
                value: root.on
                onToggled: wanted => {
                    root.taps++
                    root.positionAtTap = GlassGeometry.switchPosition(toggle.moveFrom, toggle.moveTo, toggle.progress)
                    root.on = wanted
                }
            }
            // Its owner never passes the value back.
            LiquidGlassSwitch {
                objectName: "stubborn"
                x: 200
                y: 40
                shaderState: root.shaderState
                backgroundImage: picture.source
                onToggled: root.stubbornAsks++
            }
            LiquidGlassNavbar {
                id: bar
                objectName: "bar"
                x: 24
                y: 640
                width: 432
                shaderState: root.shaderState
                backgroundImage: picture.source
                selectedIndex: root.selected
                icons: ["home", "explore", "bell", "person"]
                labels: ["Home", "Explore", "Alerts", "Profile"]
                onTapped: index => root.selected = index
                onIndicatorBoxChanged: {
                    root.minLeft = Math.min(root.minLeft, indicatorBox.x)
                    root.maxRight = Math.max(root.maxRight, indicatorBox.x + indicatorBox.width)
                }
            }
            LiquidGlassCube {
                objectName: "cube"
                shaderState: root.shaderState
                backgroundImage: picture.source
                size: 200
                initialPosition: Qt.point(60, 160)
            }
        }
    }
}
)";

// The widgets in a 480 x 800 window, once the picture under them is there.
QQuickItem *loadWidgets(ViewHarness &h, GlassShaderState &program) {
    // The program state is passed as a plain pointer, so the caller must declare it before the
    // harness; locals are destroyed in reverse order, and the window then goes before the state it
    // uses.
    QQuickItem *root = h.loadQml(kWidgets, {{"shaderState", QVariant::fromValue<QObject *>(&program)}}, QSize(480, 800));
    // The widgets sit in a Loader that is active only once the picture is ready, and the cube is
    // the last of them, so finding it means the others exist as well. If it does not appear in
    // time the result is null, which callers must check.
    if (root && !QTest::qWaitFor([&] { return h.findInWindow(QStringLiteral("cube")) != nullptr; }))
        return nullptr;
    return root;
}

// The middle of the item in scene coordinates, less the content item's own position, for use with
// the QTest mouse functions, which take a point in the window.
QPointF centreIn(QQuickWindow *window, QQuickItem *item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) - window->contentItem()->position();
}

} // namespace

// The tests that open a window skip themselves without an X display. Those from the picture probes
// onwards work on plain images, particles and the view model and need no display.
class TstGlassViews : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void theShaderDrawsWhatNeitherThePictureNorTheBlurShows() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        // Declared outside the block so that it outlives the harness whose scene uses it; the
        // images stay outside too, because they are compared after both windows are gone.
        GlassShaderState working;
        QImage shaded;
        QImage plain;
        {
            ViewHarness h;
            QQuickItem *root =
                h.loadQml(kScene, {{"shaderState", QVariant::fromValue<QObject *>(&working)}}, QSize(480, 800));
            QVERIFY(root);
            QTRY_VERIFY(h.findInWindow(QStringLiteral("panel")));
            QQuickItem *panel = h.findInWindow(QStringLiteral("panel"));
            // The panel turns to the shader only when the program has been loaded, so this has to
            // be waited for.
            QTRY_VERIFY(panel->property("usesShader").toBool());
            QVERIFY(working.isLoaded());
            // Without this wait the grab could still catch the fallback, and the comparison with
            // the blur below would mean nothing.
            QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("glassShader"))));
            shaded = grab(h);
            h.saveScreenshot(QStringLiteral("shader"));
            // Takes the reference from the same window: with the Loader switched off only the
            // picture is left, so a difference between the two grabs comes from the panel.
            root->setProperty("showPanel", false);
            QTRY_VERIFY(!h.findInWindow(QStringLiteral("panel")));
            plain = grab(h);
        }
        // The same scene whose program file is broken: the blur.
        QFile broken(m_dir.filePath(QStringLiteral("broken.qsb")));
        // The file exists and can be read but holds no shader pack, so loading fails on the
        // content and not on a missing file.
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a shader pack at all");
        broken.close();
        // Has its own source and file, so the failure cannot touch the state used in the first
        // half.
        GlassShaderState failing(std::make_shared<QsbProgramSource>(), QUrl::fromLocalFile(broken.fileName()));
        QImage blurred;
        {
            ViewHarness h;
            // The expectation has to stand before the scene is loaded, since loading is what
            // brings the warning about.
            h.expectWarning(QRegularExpression(QStringLiteral(
                "^⚠️ Failed to load shader in LiquidGlassContainer: .*broken\\.qsb is not a compiled shader pack$")));
            QVERIFY(h.loadQml(kScene, {{"shaderState", QVariant::fromValue<QObject *>(&failing)}}, QSize(480, 800)));
            QTRY_VERIFY(h.findInWindow(QStringLiteral("panel")));
            QQuickItem *panel = h.findInWindow(QStringLiteral("panel"));
            // Once the link reports the failure the choice is made, so the checks that follow need
            // no waiting.
            QTRY_VERIFY(panel->findChild<GlassShaderLink *>()->failed());
            QVERIFY(!panel->property("usesShader").toBool());
            QVERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("glassShader"))));
            QVERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("glassFallback"))));
            blurred = grab(h);
            h.saveScreenshot(QStringLiteral("fallback"));
        }
        // With 5376 samples the limit is 1344: more than that many must differ by over 24 in at
        // least one channel. Slight noise or a faint tint is not enough to pass.
        const int total = sampledPixels();
        const int fromPlain = differingPixels(shaded, plain);
        const int fromBlur = differingPixels(shaded, blurred);
        const int blurFromPlain = differingPixels(blurred, plain);
        QVERIFY2(fromPlain > total / 4,
                 qPrintable(QStringLiteral("%1 of %2 differ from the picture").arg(fromPlain).arg(total)));
        QVERIFY2(fromBlur > total / 4, qPrintable(QStringLiteral("%1 of %2 differ from the blur").arg(fromBlur).arg(total)));
        // The fallback itself is no copy of the picture either.
        QVERIFY(blurFromPlain > total / 4);
        // Outside the panel all three agree.
        QCOMPARE(shaded.pixel(20, 20), plain.pixel(20, 20));
        // Both probes have x = 20, left of the panel's edge at 60, one above the panel and one
        // below it.
        QCOMPARE(blurred.pixel(20, 700), plain.pixel(20, 700));
    }

    // The content lies in the panel's rounded shape: a child that fills the panel shows inside
    // it, not in the corners outside the curve.
    void theContentIsCutToTheRoundedShape() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        // No background image is given here. The page is plain blue and the child plain red, so
        // one look at a pixel tells which of them is showing.
        static const QByteArray scene = R"(
import QtQuick
import Pylo.Hub
Item {
    id: root
    required property GlassShaderState shaderState
    Rectangle { anchors.fill: parent; color: "#0000FF" }
    LiquidGlassContainer {
        objectName: "panel"
        x: 60
        y: 200
        width: 240
        height: 160
        borderRadius: 40
        shaderState: root.shaderState
        Rectangle { objectName: "filling"; anchors.fill: parent; color: "#FF0000" }
    }
}
)";
        GlassShaderState state;
        ViewHarness h;
        QVERIFY(h.loadQml(scene, {{"shaderState", QVariant::fromValue<QObject *>(&state)}}, QSize(480, 800)));
        QTRY_VERIFY(h.findInWindow(QStringLiteral("filling")));
        // The content can be in the window before its rounded clip is on; a grab taken in between
        // would show square corners.
        QTRY_VERIFY(h.findInWindow(QStringLiteral("glassContent"))->property("roundClip").toBool());
        const QImage shot = grab(h);
        h.saveScreenshot(QStringLiteral("rounded_content"));
        const auto red = [](QRgb p) { return qRed(p) > 200 && qBlue(p) < 60; };
        QVERIFY(red(shot.pixel(kPanel.center())));
        // At 40 from the left the curve of radius 40 has just ended, so a point 3 below the top
        // edge must already be filled. A clip that cuts away too much fails here, one that cuts
        // too little fails at the corners.
        QVERIFY(red(shot.pixel(kPanel.left() + 40, kPanel.top() + 3)));
        // Just inside the box, outside the curve: the page behind shows.
        for (const QPoint corner : {kPanel.topLeft() + QPoint(3, 3), kPanel.topRight() + QPoint(-3, 3),
                                    kPanel.bottomLeft() + QPoint(3, -3), kPanel.bottomRight() + QPoint(-3, -3)})
            QVERIFY2(!red(shot.pixel(corner)), qPrintable(QColor(shot.pixel(corner)).name()));
    }

    // A tap asks the owner; the thumb moves only when the owner passes the value, and a second
    // tap turns it back from wherever it stands.
    void switchTapAndDoubleTap() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        GlassShaderState program;
        ViewHarness h;
        QQuickItem *root = loadWidgets(h, program);
        QVERIFY(root);
        QQuickItem *toggle = h.findInWindow(QStringLiteral("toggle"));
        QQuickItem *thumb = toggle->findChild<QQuickItem *>(QStringLiteral("switchThumb"));
        QVERIFY(thumb);
        // The thumb rests 4 from the left edge when off and at 44 when on, so a full move is 40
        // long.
        QCOMPARE(thumb->x(), 4.0);
        QCOMPARE(thumb->width(), 32.0);

        h.click(toggle);
        QCOMPARE(root->property("taps").toInt(), 1);
        // The owner's handler works out the position before it passes the new value, so it records
        // where the thumb stood when the tap came: at 0, as nothing was moving yet.
        QCOMPARE(root->property("positionAtTap").toDouble(), 0.0);
        QVERIFY(toggle->property("value").toBool());
        // The value changes at once but the thumb slides, so its place is waited for.
        QTRY_COMPARE(thumb->x(), 44.0);
        QCOMPARE(thumb->width(), 32.0);

        // Two taps in a row: the second starts its move exactly where the first one's thumb was.
        h.click(toggle);
        // The first of these taps turns the switch off and this one turns it on again while the
        // thumb may still be on its way, so three taps in all leave it on.
        h.click(toggle);
        QCOMPARE(root->property("taps").toInt(), 3);
        QVERIFY(toggle->property("value").toBool());
        // The handler stored the position at the last tap, and the new move must start from that
        // very value; starting from 0 or 1 instead would make the thumb jump.
        QCOMPARE(toggle->property("moveFrom").toDouble(), root->property("positionAtTap").toDouble());
        QCOMPARE(toggle->property("moveTo").toDouble(), 1.0);
        QTRY_COMPARE(thumb->x(), 44.0);

        QQuickItem *stubborn = h.findInWindow(QStringLiteral("stubborn"));
        QQuickItem *stubbornThumb = stubborn->findChild<QQuickItem *>(QStringLiteral("switchThumb"));
        // This owner counts the request and changes nothing, so the value stays false and, a frame
        // later, the thumb still has not left its place at 4.
        h.click(stubborn);
        QCOMPARE(root->property("stubbornAsks").toInt(), 1);
        QVERIFY(!stubborn->property("value").toBool());
        h.waitForFrame();
        QCOMPARE(stubbornThumb->x(), 4.0);
    }

    // Tapping an item selects it through the owner; the indicator slides there and never comes
    // closer than 8 to either end, also while stretching at the first or the last item.
    void navbarSelection() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        GlassShaderState program;
        ViewHarness h;
        QQuickItem *root = loadWidgets(h, program);
        QVERIFY(root);
        QQuickItem *bar = h.findInWindow(QStringLiteral("bar"));
        QQuickItem *indicator = bar->findChild<QQuickItem *>(QStringLiteral("navIndicator"));
        QCOMPARE(indicator->x(), 8.0);
        // The bar is 432 wide with 8 kept free at both ends, which leaves 416. Four items of 92
        // and three gaps of 16 fill it exactly, so the items start 108 apart: at 8, 116, 224 and
        // 332.
        QCOMPARE(indicator->width(), 92.0);
        QCOMPARE(indicator->y(), 8.0);
        QCOMPARE(indicator->height(), 64.0);

        struct Step {
            int item;
            double left;
        };
        // Goes across the whole bar to the last item, back to the first, then to one in the middle
        // and on to its neighbour, so both ends are reached, and the last one from two distances.
        for (const Step step : {Step{3, 332}, Step{0, 8}, Step{2, 224}, Step{3, 332}}) {
            // The scene only ever widens these two extremes, so they are set back before each tap
            // and then describe that one move. The start values are far outside the bar, and the
            // first change of the indicator replaces them.
            root->setProperty("minLeft", 1e9);
            root->setProperty("maxRight", -1e9);
            // value(0) gives null for an empty list, where an index would go out of range.
            h.click(ViewHarness::itemsNamed(bar, QStringLiteral("navItem%1").arg(step.item)).value(0));
            QCOMPARE(root->property("selected").toInt(), step.item);
            QTRY_COMPARE(indicator->x(), step.left);
            // The indicator stretches on its way, so its left edge can be in place before the
            // width is back at 92; both have to be waited for.
            QTRY_COMPARE(indicator->width(), 92.0);
            QVERIFY2(root->property("minLeft").toDouble() >= 8, qPrintable(root->property("minLeft").toString()));
            // The right edge may reach 424 at most. The extremes are gathered at each change of
            // the indicator, so an overshoot in the middle of the move is caught even though the
            // final place is right.
            QVERIFY2(root->property("maxRight").toDouble() <= 432 - 8, qPrintable(root->property("maxRight").toString()));
            // Exactly the tapped item may be marked as selected, so the one chosen before must
            // have lost its mark.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(
                    ViewHarness::itemsNamed(bar, QStringLiteral("navItem%1").arg(i)).value(0)->property("selected").toBool(),
                    i == step.item);
        }
    }

    // The keyboard reaches the switch and the bar's items in their order; Space or Return on the
    // switch asks the owner as a tap does, Return on an item chooses it, a held press is a tap,
    // and a switch that is not drawn takes no key and no assistive press.
    void theSwitchAndTheBarTakeTheKeyboard() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        GlassShaderState program;
        ViewHarness h;
        QQuickItem *root = loadWidgets(h, program);
        QVERIFY(root);
        QQuickItem *toggle = h.findInWindow(QStringLiteral("toggle"));
        QQuickItem *stubborn = h.findInWindow(QStringLiteral("stubborn"));
        QQuickItem *bar = h.findInWindow(QStringLiteral("bar"));
        QVERIFY(toggle && stubborn && bar);
        QQuickItem *mark = toggle->findChild<QQuickItem *>(QStringLiteral("focusMark"));
        QVERIFY(mark);

        // Focus is given with the reason of a Tab press, as if the keyboard had brought it there,
        // and the focus mark is expected to show.
        toggle->forceActiveFocus(Qt::TabFocusReason);
        h.waitForFrame();
        QVERIFY(ViewHarness::isShown(mark));
        // Each key press counts as one tap: Space turns the switch on, and Return then turns it
        // off again.
        h.pressKey(Qt::Key_Space);
        QCOMPARE(root->property("taps").toInt(), 1);
        QVERIFY(toggle->property("value").toBool());
        h.pressKey(Qt::Key_Return);
        QCOMPARE(root->property("taps").toInt(), 2);
        QVERIFY(!toggle->property("value").toBool());

        h.pressKey(Qt::Key_Tab);
        QVERIFY(stubborn->hasActiveFocus());
        // One Tab moves on by one item, from navItem0 to navItem3, so the focus is on the last
        // item when the loop ends, and the Return below chooses index 3.
        for (int i = 0; i < 4; ++i) {
            h.pressKey(Qt::Key_Tab);
            QQuickItem *item = ViewHarness::itemsNamed(bar, QStringLiteral("navItem%1").arg(i)).value(0);
            QVERIFY2(item && item->hasActiveFocus(), qPrintable(QString::number(i)));
        }
        h.pressKey(Qt::Key_Return);
        QCOMPARE(root->property("selected").toInt(), 3);
        // Back-Tab goes from item 3 to item 2, and Space chooses it as Return did before.
        h.pressKey(Qt::Key_Backtab);
        h.pressKey(Qt::Key_Space);
        QCOMPARE(root->property("selected").toInt(), 2);

        // Held 1.2 s on the switch: a tap all the same.
        const QPoint centre = centreIn(h.window(), toggle).toPoint();
        QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, centre);
        // The last argument is a delay in milliseconds before the release, so the button really
        // stays down that long. The count goes from 2 to 3, which means one tap and not none or
        // two.
        QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, centre, 1200);
        h.waitForFrame();
        QCOMPARE(root->property("taps").toInt(), 3);

        // The switch has the focus when it is hidden, so the keys are sent in the case where they
        // could most easily still reach it.
        toggle->forceActiveFocus();
        toggle->setVisible(false);
        h.pressKey(Qt::Key_Space);
        h.pressKey(Qt::Key_Return);
        // Calls the switch's function by name, past the mouse and the keys, so its own guard is
        // tested as well. The count has to stay at 3.
        QMetaObject::invokeMethod(toggle, "activate");
        QCOMPARE(root->property("taps").toInt(), 3);
    }

    // Dragging moves the card by exactly the pointer's movement, beyond the window's edges too.
    void cubeDragMovesByTheExactDelta_data() {
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<QPoint>("delta");
        // Where the pointer takes the card, from its top-left corner; the pointer stays inside
        // the 480 x 800 window, the card need not.
        QTest::newRow("inside") << QPoint(100, 100) << QPoint(100, 50);
        // The press is at (255, 355) and the release at (5, 5), still inside the window, while the
        // card ends at (-190, -190).
        QTest::newRow("out at the top left") << QPoint(195, 195) << QPoint(-250, -350);
        // The press is at (65, 165) and the release at (470, 790), just inside the window; the
        // card ends at (465, 785), mostly outside it.
        QTest::newRow("out at the bottom right") << QPoint(5, 5) << QPoint(405, 625);
        // A movement of zero in x must leave x at exactly 60, so the two axes do not influence
        // each other.
        QTest::newRow("one axis") << QPoint(100, 100) << QPoint(0, 37);
    }
    void cubeDragMovesByTheExactDelta() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        QFETCH(QPoint, grab);
        QFETCH(QPoint, delta);
        GlassShaderState program;
        ViewHarness h;
        QVERIFY(loadWidgets(h, program));
        QQuickItem *cube = h.findInWindow(QStringLiteral("cube"));
        QCOMPARE(cube->position(), QPointF(60, 160));
        // The grab point is counted from the card's corner, so adding the card's starting place
        // gives the point in the window.
        const QPoint start = QPoint(60, 160) + grab;
        QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, start);
        // Each point is worked out from the start and not from the one before, so rounding does
        // not add up, and the tenth lands exactly on start + delta.
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(h.window(), start + delta * i / 10);
        QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, start + delta);
        h.waitForFrame();
        // Compared without a tolerance of its own: a drag threshold that swallowed the first
        // pixels, or a limit at the window's edge, would show here.
        QCOMPARE(cube->position(), QPointF(60 + delta.x(), 160 + delta.y()));
    }

    // Until the picture is there the page is black with a white spinner and no app bar.
    void shaderPageLoadingScreen() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        GlassShaderState program;
        // Declared before the harness, like the program, because the page holds plain pointers to
        // both and must be destroyed first.
        ShaderTestViewModel model;
        ViewHarness h;
        QQuickItem *root = h.loadQml(R"(
import QtQuick
import Pylo.Hub
Item {
    id: root
    required property ShaderTestViewModel viewModel
    required property GlassShaderState shaderState
    property var atStart: ({})
    function named(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = named(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    ShaderTestPage {
        id: page
        anchors.fill: parent
        viewModel: root.viewModel
        shaderState: root.shaderState
        Component.onCompleted: root.atStart = {
            ready: page.ready,
            spinner: root.named(page, "shaderPageLoading").visible,
            content: root.named(page, "shaderPageContent").visible,
            appBar: root.named(page, "shaderPageAppBar").visible,
            colour: page.color.toString()
        }
    }
}
)",
                                     {{"viewModel", QVariant::fromValue<QObject *>(&model)},
                                      {"shaderState", QVariant::fromValue<QObject *>(&program)}},
                                     QSize(480, 800));
        QVERIFY(root);
        // The values were copied when the page completed. Reading the page itself at this point
        // could be too late, as the picture may already be there and the loading screen gone.
        const QVariantMap atStart = root->property("atStart").toMap();
        QCOMPARE(atStart.value("ready").toBool(), false);
        QCOMPARE(atStart.value("spinner").toBool(), true);
        QCOMPARE(atStart.value("content").toBool(), false);
        QCOMPARE(atStart.value("appBar").toBool(), false);
        QCOMPARE(atStart.value("colour").toString(), QStringLiteral("#000000"));
        QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("shaderPageAppBar"))));
        QVERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("shaderPageLoading"))));
        // The particles are made while the page gets ready, so they exist before a stress test is
        // started.
        QVERIFY(model.hasParticles());
    }

    // The stress test replaces the switch, the bar and the card with twenty tiles while the
    // picture breathes; stopping brings them back, the card at its start, the switch's value kept.
    // The window is wide enough for the switch to lie clear of the card.
    void shaderPageStressOnAndOff() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the session's X display, where OpenGL draws");
        GlassShaderState program;
        ShaderTestViewModel model;
        ViewHarness h;
        QQuickItem *page = h.load(QStringLiteral("ShaderTestPage"),
                                  {{"viewModel", QVariant::fromValue<QObject *>(&model)},
                                   {"shaderState", QVariant::fromValue<QObject *>(&program)}},
                                  QSize(900, 800));
        QVERIFY(page);
        QTRY_VERIFY(h.findInWindow(QStringLiteral("glassCube")));
        // The background stays in place through the whole test, so this pointer can be kept; the
        // card is removed by the stress test and has to be looked up again.
        QQuickItem *background = h.findInWindow(QStringLiteral("shaderPageBackground"));
        QCOMPARE(textOf(h, "switchStatus"), QStringLiteral("STATUS: DISABLED"));
        h.click(h.findInWindow(QStringLiteral("liquidSwitch")));
        QCOMPARE(textOf(h, "switchStatus"), QStringLiteral("STATUS: ENABLED"));
        h.click(h.findInWindow(QStringLiteral("navItem2")));
        QCOMPARE(model.selectedIndex(), 2);
        QQuickItem *cube = h.findInWindow(QStringLiteral("glassCube"));
        // Presses the middle of the card, which has to be read from the window because the card
        // may be placed anywhere on the page.
        const QPoint start = centreIn(h.window(), cube).toPoint();
        QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(h.window(), start + QPoint(10 * i, 8 * i));
        QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(50, 40));
        h.waitForFrame();
        // The card starts at (60, 160) and is dragged by (50, 40). It has to be away from its
        // start here, or the later check that it returns there would prove nothing.
        QCOMPARE(cube->position(), QPointF(110, 200));

        h.click(h.findInWindow(QStringLiteral("stressButton")));
        QVERIFY(model.stress());
        QCOMPARE(textOf(h, "stressButtonText"), QStringLiteral("STOP"));
        // The tiles are created in the scene after the click, so their number is waited for.
        QTRY_COMPARE(ViewHarness::itemsNamed(h.window()->contentItem(), QStringLiteral("stressTile")).size(), 20);
        QVERIFY(!h.findInWindow(QStringLiteral("liquidSwitch")));
        QVERIFY(!h.findInWindow(QStringLiteral("glassNavbar")));
        QVERIFY(!h.findInWindow(QStringLiteral("glassCube")));
        // The tiles draw with the program the demonstration loaded.
        QTRY_VERIFY(std::ranges::all_of(ViewHarness::itemsNamed(h.window()->contentItem(), QStringLiteral("stressTile")),
                                        [](QQuickItem *tile) { return tile->property("usesShader").toBool(); }));
        // The scale has to leave 1.0 before the range is checked, otherwise a picture that never
        // breathes would pass.
        QTRY_VERIFY(background->scale() != 1.0);
        QVERIFY(background->scale() >= 0.85 && background->scale() <= 1.15);
        // The tiles move.
        const QPointF first =
            ViewHarness::itemsNamed(h.window()->contentItem(), QStringLiteral("stressTile")).front()->position();
        // The items are looked up afresh on each try, and the position of the first one is
        // compared with the one stored above.
        QTRY_VERIFY(ViewHarness::itemsNamed(h.window()->contentItem(), QStringLiteral("stressTile")).front()->position() !=
                    first);
        h.saveScreenshot(QStringLiteral("stress"));

        h.click(h.findInWindow(QStringLiteral("stressButton")));
        QVERIFY(!model.stress());
        // Checked without waiting: stopping must put the scale back at once, wherever the
        // breathing stood.
        QCOMPARE(background->scale(), 1.0);
        QCOMPARE(textOf(h, "stressButtonText"), QStringLiteral("STRESS TEST"));
        QVERIFY(ViewHarness::itemsNamed(h.window()->contentItem(), QStringLiteral("stressTile")).isEmpty());
        QTRY_VERIFY(h.findInWindow(QStringLiteral("glassCube")));
        // A new lookup, since the card from before the stress test is gone. It stands at (60, 160)
        // again and not at (110, 200), where the drag had left it.
        QCOMPARE(h.findInWindow(QStringLiteral("glassCube"))->position(), QPointF(60, 160));
        QCOMPARE(textOf(h, "switchStatus"), QStringLiteral("STATUS: ENABLED"));
        QVERIFY(h.findInWindow(QStringLiteral("liquidSwitch"))->property("value").toBool());
        // The chosen item survives although the bar was removed, because the index is kept in the
        // view model and not in the bar.
        QCOMPARE(h.findInWindow(QStringLiteral("glassNavbar"))->property("selectedIndex").toInt(), 2);
    }

    // Probes of the generated picture at places only one element covers.
    void proceduralPictureProbes_data() {
        // The points are in pixels of the full picture, 1080 x 1920, which the test below checks
        // before it probes.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("tolerance");
        // Inside the first block (0.05 W, 0.08 H, 0.35 W x 0.12 H), clear of lines and discs.
        QTest::newRow("red block") << QPoint(100, 190) << QRgb(0xFFFF3B5C) << 24;
        QTest::newRow("teal block") << QPoint(700, 340) << QRgb(0xFF00D4AA) << 24;
        QTest::newRow("rainbow start is red") << QPoint(120, 922) << QRgb(0xFFFF0000) << 40;
        // The tolerance counts for each channel by itself: with 60 this probe accepts red from 68
        // to 188, green from 195 and blue up to 60.
        QTest::newRow("rainbow middle is yellow-green") << QPoint(540, 922) << QRgb(0xFF80FF00) << 60;
        QTest::newRow("rainbow end is violet") << QPoint(960, 922) << QRgb(0xFF8800FF) << 40;
    }
    void proceduralPictureProbes() {
        QFETCH(QPoint, at);
        QFETCH(QRgb, colour);
        QFETCH(int, tolerance);
        // Static, so the full-size picture is drawn once and shared by all the rows.
        static const QImage picture = renderProceduralBackground();
        QCOMPARE(picture.size(), QSize(1080, 1920));
        const QRgb p = picture.pixel(at);
        QVERIFY2(std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                     std::abs(qBlue(p) - qBlue(colour)) <= tolerance,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(p, 8, 16).arg(at.x()).arg(at.y())));
        // The picture must be opaque, or whatever lies behind it would show through.
        QCOMPARE(qAlpha(p), 255);
    }

    void proceduralPictureIsTheSameEveryTime() {
        // Two separate renderings are compared pixel by pixel, so any random element would fail. A
        // tenth of the size in each direction is enough for that.
        QCOMPARE(renderProceduralBackground(QSize(108, 192)), renderProceduralBackground(QSize(108, 192)));
        // Checkerboard: an even square is lighter than its odd neighbour where nothing else lies.
        const QImage picture = renderProceduralBackground();
        // The two points are in the same column, 60 pixels apart, near the lower right corner.
        QVERIFY(qGray(picture.pixel(1050, 1890)) != qGray(picture.pixel(1050, 1830)));
    }

    void particleStep_data() {
        QTest::addColumn<GlassParticleRow>("start");
        QTest::addColumn<double>("dt");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<GlassParticleRow>("after");
        // Fixes the spin at 1, so a tile's angle after a step is simply the time of that step.
        const auto p = [](double x, double y, double vx, double vy, double size) {
            GlassParticle g;
            g.position = QPointF(x, y);
            g.velocity = QPointF(vx, vy);
            g.size = size;
            g.spin = 1;
            return GlassParticleRow{g};
        };
        // Takes the row by value and gives back a changed copy, so the expected result can be
        // written in the same form as the start.
        const auto turned = [](GlassParticleRow r, double angle) {
            r.value.angle = angle;
            return r;
        };
        // Half a second at (200, -100) moves the tile by (100, -50), from (100, 100) to (200, 50).
        QTest::newRow("inside: moves and turns")
            << p(100, 100, 200, -100, 80) << 0.5 << QSizeF(480, 800) << turned(p(200, 50, 200, -100, 80), 0.5);
        // The tile may go as far as 480 - 80 = 400. The step would take it to 410, so it is placed
        // at 400 and its speed changes sign; the overshoot of 10 is dropped, not reflected.
        QTest::newRow("right edge: placed at the limit, turned back")
            << p(390, 100, 100, 0, 80) << 0.2 << QSizeF(480, 800) << turned(p(400, 100, -100, 0, 80), 0.2);
        QTest::newRow("left edge: placed at 0")
            << p(10, 100, -100, 0, 80) << 0.2 << QSizeF(480, 800) << turned(p(0, 100, 100, 0, 80), 0.2);
        // The limit is 800 - 80 = 720 and the step would reach 730. Only the vertical speed turns,
        // and x stays as it was.
        QTest::newRow("bottom edge") << p(10, 700, 0, 300, 80) << 0.1 << QSizeF(480, 800)
                                     << turned(p(10, 720, 0, -300, 80), 0.1);
        // The limit would be 100 - 180 = -80, which is below the lower bound of 0. The lower bound
        // wins, so the tile stays at 0 and does not slide out to the left.
        QTest::newRow("window narrower than the tile: kept at 0")
            << p(0, 100, 50, 0, 180) << 0.1 << QSizeF(100, 800) << turned(p(0, 100, -50, 0, 180), 0.1);
        // No time passes, so only the limits act: 900 is beyond 400, and the tile is brought back
        // and turned even without a movement.
        QTest::newRow("shrunk window brings the tile back")
            << p(900, 100, 10, 0, 80) << 0.0 << QSizeF(480, 800) << turned(p(400, 100, -10, 0, 80), 0.0);
    }
    void particleStep() {
        QFETCH(GlassParticleRow, start);
        QFETCH(double, dt);
        QFETCH(QSizeF, window);
        QFETCH(GlassParticleRow, after);
        std::vector<GlassParticle> particles{start.value};
        // Steps the particles in place, so the same vector is checked afterwards.
        stepGlassParticles(particles, dt, window);
        QCOMPARE(particles.front().position, after.value.position);
        QCOMPARE(particles.front().velocity, after.value.velocity);
        QCOMPARE(particles.front().angle, after.value.angle);
    }

    void particlesAreMadeFromSixDrawsEach() {
        // One tile takes its six draws in the order x, y, horizontal speed, vertical speed, size,
        // spin. The third is just below 1 and the fourth is 0, to reach both ends of the speed
        // range.
        std::vector<double> draws{0.5, 0.25, 1.0 - 1e-9, 0.0, 0.5, 0.75};
        size_t next = 0;
        // Starts the list again after six draws, so the second tile gets the same values as the
        // first while the counter goes on.
        const auto particles = makeGlassParticles(2, QSizeF(400, 800), [&] { return draws[next++ % draws.size()]; });
        QCOMPARE(particles.size(), size_t(2));
        // Two tiles with six draws each; an added or dropped draw would shift the values of the
        // tiles that follow.
        QCOMPARE(next, size_t(12));
        const GlassParticle &first = particles.front();
        // The draws are shares of the window: 0.5 of 400 and 0.25 of 800 both give 200.
        QCOMPARE(first.position, QPointF(200, 200));
        // A draw of 0 gives -400 and one close to 1 nearly 400, so the top speed is only
        // approached and needs a tolerance.
        QVERIFY(std::abs(first.velocity.x() - 400) < 1e-5);
        QCOMPARE(first.velocity.y(), -400.0);
        QCOMPARE(first.size, 130.0);
        QCOMPARE(first.spin, 1.0);
        QCOMPARE(first.angle, 0.0);
    }

    // The first step after a pause turns the tiles only by the time since the restart.
    void aPauseIsNotCounted() {
        // The model's clock in microseconds. It moves only when the test adds to it, so the angles
        // below do not depend on how fast the test runs.
        qint64 micros = 0;
        // Draws that give every tile no speed and a spin of 1 rad/s: its angle counts the time.
        const double draws[] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.75};
        size_t next = 0;
        // Random source and clock are both passed in. The clock's function captures the variable
        // by reference and so sees each later change.
        ShaderTestViewModel model([&] { return draws[next++ % 6]; }, [&micros] { return micros; });
        model.makeParticles(1000, 1000);
        model.makeParticles(500, 500); // once only
        QCOMPARE(model.particles()->rowCount(), 20);
        // 20 tiles with six draws each make 120, so the second call to makeParticles() has drawn
        // nothing and changed no tile.
        QCOMPARE(next, size_t(120));
        // All tiles get the same draws, so the last one stands for the rest.
        const auto angle = [&] { return model.particles()->particles().back().angle; };

        micros += 5'000'000;
        model.step(1000, 1000); // not running: nothing moves
        QCOMPARE(angle(), 0.0);
        model.toggleStress();
        micros += 250'000;
        model.step(1000, 1000);
        // Counts the 0.25 s since the start, not the 5 s that passed while the model was idle,
        // although step() was called at the end of them.
        QCOMPARE(angle(), 0.25);
        model.toggleStress();
        micros += 60'000'000; // a minute paused
        model.toggleStress();
        micros += 100'000;
        model.step(1000, 1000);
        // 0.25 from the first run and 0.1 from the second. Had the pause been counted, the angle
        // would be larger by 60.
        QCOMPARE(angle(), 0.35);
    }
};

PYLO_GLASS_VIEW_TEST_MAIN(TstGlassViews)
#include "tst_glass_views.moc"
