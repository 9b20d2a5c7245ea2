// The glass views' logic without a window: the animation curves and geometry, the shared
// program's state machine over a program source the test answers, the blur and the picture's
// placement over the window.
#include <QtTest>

#include <cmath>
#include <deque>

#include "log_capture.h"
#include "presentation/glass/glass_backdrop.h"
#include "presentation/glass/glass_curves.h"
#include "presentation/glass/glass_image_provider.h"
#include "presentation/glass/glass_shader_state.h"
#include "presentation/glass/rounded_layer_clip.h"
#include "utils/input_limits.h"

using namespace pylo::hub;

namespace {

// The curve's point at parameter u, written out: what a bezier evaluator must agree with.
double bezierPoint(double p1, double p2, double u) {
    // The end points are fixed at 0 and 1, so the first term of the cubic vanishes and the last is
    // plain u cubed. With p1 0.4, p2 0.2 and u 0.5 it gives 0.15 + 0.075 + 0.125 = 0.35.
    const double v = 1 - u;
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}

// Loads that end when the test says so, with the answer it gives.
class ScriptedProgramSource final : public GlassProgramSource {
public:
    // Starts nothing: it ignores the address, the window and the context object and queues the
    // callback, so the code under test stays in its loading state until finish() is called.
    void load(const QUrl &, QQuickWindow *, QObject *, std::function<void(QString)> done) override {
        pending.push_back(std::move(done));
    }
    // Answers the oldest waiting load; an empty error means success. A failed QVERIFY here leaves
    // only this helper: the failure is recorded, but the calling test goes on.
    void finish(const QString &error = {}) {
        QVERIFY(!pending.empty());
        // The callback is moved out and its entry popped before it runs, so a load started from
        // inside the callback joins a queue that no longer holds the finished one.
        auto done = std::move(pending.front());
        pending.pop_front();
        done(error);
    }
    // Oldest first. Its size is the number of loads still unanswered, which the tests read to
    // prove that a panel did or did not ask for one.
    std::deque<std::function<void(QString)>> pending;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data first fills the table for
// its namesake, which then runs once per row. Curves, geometry, bands and picture placement are
// checked from such tables of hand-worked numbers. The shared program is tested by driving
// GlassShaderLink objects against one GlassShaderState, whose loads end when the scripted source
// is told to finish. The pack checks run on real files in a temporary folder, and the blur and the
// image provider on small images made on the spot.
class TstLiquidGlass : public QObject {
    Q_OBJECT

private slots:
    void bezierFollowsItsControlPoints_data() {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::addColumn<double>("u");
        QTest::newRow("ease-out-back early") << 0.175 << 0.885 << 0.32 << 1.275 << 0.2;
        QTest::newRow("ease-out-back middle") << 0.175 << 0.885 << 0.32 << 1.275 << 0.5;
        // At u 0.8 the curve's point is about x 0.652, y 1.087, so the result has to be allowed
        // above 1.
        QTest::newRow("ease-out-back overshoot") << 0.175 << 0.885 << 0.32 << 1.275 << 0.8;
        QTest::newRow("standard middle") << 0.4 << 0.0 << 0.2 << 1.0 << 0.5;
        QTest::newRow("standard late") << 0.4 << 0.0 << 0.2 << 1.0 << 0.95;
        // Both axes share the same control values, so y must equal x. Near u 0 the slope of x is
        // close to zero, the hardest place for a solver that divides by it.
        QTest::newRow("flat start") << 0.0 << 0.0 << 1.0 << 1.0 << 0.03;
    }
    void bezierFollowsItsControlPoints() {
        QFETCH(double, x1);
        QFETCH(double, y1);
        QFETCH(double, x2);
        QFETCH(double, y2);
        QFETCH(double, u);
        const CubicBezier curve(x1, y1, x2, y2);
        // u is known only to the test: transform() gets the x of the point and must find the
        // matching y. For the standard curve at u 0.5 that means x 0.35 in and y 0.5 out.
        QVERIFY(std::abs(curve.transform(bezierPoint(x1, x2, u)) - bezierPoint(y1, y2, u)) < 1e-6);
    }

    void bezierEndsAndKnownValues_data() {
        QTest::addColumn<int>("curve");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("back at 0") << 0 << 0.0 << 0.0;
        QTest::newRow("back at 1") << 0 << 1.0 << 1.0;
        // Outside 0 to 1 the input is held at the nearer end, so a late or early frame rests on
        // the end value and does not run on along the cubic.
        QTest::newRow("back before 0") << 0 << -0.5 << 0.0;
        QTest::newRow("back past 1") << 0 << 1.5 << 1.0;
        // Values from solving the curve by bisection outside this code.
        QTest::newRow("back at half overshoots") << 0 << 0.5 << 1.0675526850696229;
        QTest::newRow("standard at half") << 1 << 0.5 << 0.7755613111161977;
        QTest::newRow("standard at 0") << 1 << 0.0 << 0.0;
        QTest::newRow("standard at 1") << 1 << 1.0 << 1.0;
    }
    void bezierEndsAndKnownValues() {
        QFETCH(int, curve);
        QFETCH(double, x);
        QFETCH(double, y);
        const CubicBezier &c = curve == 0 ? kEaseOutBack : kStandardEasing;
        // Seventeen significant digits identify a double exactly, so a failure shows the value in
        // full.
        QVERIFY2(std::abs(c.transform(x) - y) < 1e-6, qPrintable(QString::number(c.transform(x), 'g', 17)));
    }

    void switchThumbGeometry_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");
        // At rest the thumb is 32 wide with 4 to spare at either end of the 80 wide track: left is
        // 4 when off and 44 when on, a travel of 40.
        QTest::newRow("rests off") << 0.0 << 0.0 << 1.0 << 4.0 << 32.0;
        QTest::newRow("rests on") << 1.0 << 1.0 << 1.0 << 44.0 << 32.0;
        QTest::newRow("starts a move from off") << 0.0 << 1.0 << 0.0 << 4.0 << 32.0;
        QTest::newRow("ends a move on") << 0.0 << 1.0 << 1.0 << 44.0 << 32.0;
        // Mid travel the thumb is 14 wider, and already past the middle by the curve.
        QTest::newRow("middle of the travel") << 0.0 << 1.0 << 0.5 << 4 + 1.0675526850696229 * 26 << 46.0;
        // The extra 14 of width comes off the travel, which leaves 40 - 14 = 26. Going on, left is
        // 4 + 1.0676 * 26, about 31.76, and the right edge about 77.76; going back, left is about
        // 2.24. Both stay on the track although the position is outside 0 to 1.
        QTest::newRow("middle back to off") << 1.0 << 0.0 << 0.5 << 4 + (1 - 1.0675526850696229) * 26 << 46.0;
    }
    void switchThumbGeometry() {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, t);
        QFETCH(double, left);
        QFETCH(double, width);
        const SwitchThumb thumb = switchThumb(from, to, t);
        QVERIFY2(std::abs(thumb.box.left() - left) < 1e-6, qPrintable(QString::number(thumb.box.left())));
        QVERIFY(std::abs(thumb.box.width() - width) < 1e-9);
        // The thumb changes only sideways: 4 above and 4 below its height of 32 fill the 40 high
        // track at any moment of the move.
        QCOMPARE(thumb.box.top(), 4.0);
        QCOMPARE(thumb.box.height(), 32.0);
    }

    // Every frame of a move, also one that turns back from the overshoot, keeps the thumb on
    // the 80 x 40 track.
    void switchThumbNeverLeavesTheTrack_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("off to on") << 0.0 << 1.0;
        QTest::newRow("on to off") << 1.0 << 0.0;
        // The start is taken from a running move at t 0.55, where the position is already past 1.
        // The return therefore begins outside the normal 0 to 1 range, as it does when someone
        // taps during the overshoot.
        QTest::newRow("back from the overshoot") << switchThumb(0, 1, 0.55).position << 0.0;
        QTest::newRow("again from under zero") << switchThumb(1, 0, 0.55).position << 1.0;
    }
    void switchThumbNeverLeavesTheTrack() {
        QFETCH(double, from);
        QFETCH(double, to);
        for (int i = 0; i <= 1000; ++i) {
            const QRectF box = switchThumb(from, to, i / 1000.0).box;
            // No tolerance is given here: even a tiny step below 0 or beyond the track's width
            // fails.
            QVERIFY2(box.left() >= 0 && box.right() <= kSwitchWidth,
                     qPrintable(QStringLiteral("t %1: %2..%3").arg(i / 1000.0).arg(box.left()).arg(box.right())));
        }
    }

    void switchTurnsBackWithoutJumping() {
        // A second tap halfway: the new move starts exactly where the thumb stands.
        const SwitchThumb halfway = switchThumb(0, 1, 0.3);
        // Only the position is handed over to the new move. Its t begins at 0, where the position
        // must equal the start value whatever the target is.
        const SwitchThumb turned = switchThumb(halfway.position, 0, 0);
        QCOMPARE(turned.position, halfway.position);
        // At t 0 the thumb has its resting width again, so the full travel of 40 applies and not
        // the 26 of mid travel.
        QVERIFY(std::abs(turned.box.left() - (4 + halfway.position * 40)) < 1e-9);
    }

    void navIndicatorGeometry_data() {
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<double>("slide");
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("selected");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        // Four items share the 400, so each has 100, and the indicator stays 8 inside its item on
        // both sides: 8 to 92 for the first, 308 to 392 for the last.
        QTest::newRow("rests on the first") << 400.0 << 0.0 << 1.0 << 0 << 0 << 8.0 << 92.0;
        QTest::newRow("rests on the last") << 400.0 << 3.0 << 1.0 << 3 << 3 << 308.0 << 392.0;
        // Slide 1.5 alone would give 158 to 242. Halfway through the move the leading edge reaches
        // 40 further, to 282 on the way right, or to 118 on the way left, while the trailing edge
        // is not stretched.
        QTest::newRow("moving right stretches the right edge") << 400.0 << 1.5 << 0.5 << 0 << 3 << 158.0 << 282.0;
        QTest::newRow("moving left stretches the left edge") << 400.0 << 1.5 << 0.5 << 3 << 0 << 118.0 << 242.0;
        // Unlimited, the stretch would carry the right edge to 392 + 40 = 432, outside the bar, so
        // it is cut at 400 - 8 = 392.
        QTest::newRow("stretch at the last item stays 8 in") << 400.0 << 3.0 << 0.5 << 2 << 3 << 308.0 << 392.0;
        QTest::newRow("stretch at the first item stays 8 in") << 400.0 << 0.0 << 0.5 << 1 << 0 << 8.0 << 92.0;
        // With 12 of width the right limit, 12 - 8 = 4, lies left of the left limit 8. The result
        // must be an empty box at 8, not one with a negative width.
        QTest::newRow("a bar too narrow shows nothing") << 12.0 << 0.0 << 0.5 << 1 << 0 << 8.0 << 8.0;
    }
    void navIndicatorGeometry() {
        QFETCH(double, barWidth);
        QFETCH(double, slide);
        QFETCH(double, t);
        QFETCH(int, previous);
        QFETCH(int, selected);
        QFETCH(double, left);
        QFETCH(double, right);
        const QRectF box = navIndicator(barWidth, slide, t, previous, selected);
        QVERIFY2(std::abs(box.left() - left) < 1e-9 && std::abs(box.right() - right) < 1e-9,
                 qPrintable(QStringLiteral("%1..%2").arg(box.left()).arg(box.right())));
        QCOMPARE(box.top(), 8.0);
        QCOMPARE(box.height(), 64.0);
    }

    void navIndicatorNeverComesCloserThan8ToTheEnds_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("first to last") << 0 << 3;
        QTest::newRow("last to first") << 3 << 0;
        QTest::newRow("to the neighbour at the end") << 2 << 3;
        QTest::newRow("to the neighbour at the start") << 1 << 0;
    }
    void navIndicatorNeverComesCloserThan8ToTheEnds() {
        QFETCH(int, from);
        QFETCH(int, to);
        // 401 does not divide evenly by four items, so rounding shows up there; the 1e-9 allowance
        // below is for that alone.
        for (const double width : {320.0, 401.0, 1200.0}) {
            for (int i = 0; i <= 600; ++i) {
                const double t = i / 600.0;
                // Unlike the table test, slide and stretch come from the same t here, as in a
                // running move, so their combination is what gets checked.
                const QRectF box = navIndicator(width, navSlide(from, to, t), t, from, to);
                QVERIFY(box.left() >= 8 - 1e-9);
                QVERIFY(box.right() <= width - 8 + 1e-9);
                QVERIFY(box.width() >= 0);
            }
        }
        // QCOMPARE on doubles allows a relative error, which is nothing when one side is 0: a
        // slide that starts or ends at item 0 must hit it exactly.
        QCOMPARE(navSlide(from, to, 0), double(from));
        QCOMPARE(navSlide(from, to, 1), double(to));
    }

    // The shared program: the first panel loads it, the others wait for their next rebuild, a
    // panel whose own load failed never draws it.
    void firstPanelLoadsOthersFollowAtTheirNextRebuild() {
        // The test keeps its own share of the source so that it can answer loads after the state
        // has taken its share.
        auto source = std::make_shared<ScriptedProgramSource>();
        GlassShaderState state(source);
        // Declared after the state, the links are destroyed before it, so the pointer they were
        // given stays valid for their whole life.
        GlassShaderLink first, second;
        first.setShaderState(&state);
        second.setShaderState(&state);
        first.start(nullptr);
        second.start(nullptr);
        // Two panels started, one load queued: the second start found a load under way and did not
        // ask again.
        QCOMPARE(source->pending.size(), size_t(1));
        QVERIFY(state.isLoading());
        QVERIFY(!first.useShader() && !second.useShader());

        source->finish();
        QVERIFY(state.isLoaded());
        QVERIFY(!state.isLoading());
        QVERIFY(first.useShader());
        // The end of the load switches over only the panel that asked for it. The second keeps its
        // fallback, though the state is already loaded, until rebuild() looks at the state again.
        QVERIFY(!second.useShader());
        second.rebuild();
        QVERIFY(second.useShader());

        // A panel that starts now uses the loaded program at once, without a load.
        GlassShaderLink third;
        third.setShaderState(&state);
        third.start(nullptr);
        QVERIFY(third.useShader());
        QCOMPARE(source->pending.size(), size_t(0));
    }

    void aFailedPanelNeverUsesTheShader() {
        auto source = std::make_shared<ScriptedProgramSource>();
        GlassShaderState state(source);
        GlassShaderLink failed;
        failed.setShaderState(&state);
        QSignalSpy failedSpy(&failed, &GlassShaderLink::failedChanged);
        failed.start(nullptr);
        // The capture must exist before finish(), because the warning is written while the
        // callback runs.
        pylo::test::LogCapture log;
        source->finish(QStringLiteral("no such file"));
        QVERIFY(log.contains(QStringLiteral("⚠️ Failed to load shader in LiquidGlassContainer: no such file")));
        QVERIFY(failed.failed());
        QCOMPARE(failedSpy.count(), 1);
        // After a failure the state is back to neither loaded nor loading. Were it still loading,
        // no later panel would start a load of its own.
        QVERIFY(!state.isLoaded() && !state.isLoading());

        // The next panel that starts tries again, and succeeds.
        GlassShaderLink later;
        later.setShaderState(&state);
        later.start(nullptr);
        QCOMPARE(source->pending.size(), size_t(1));
        source->finish();
        QVERIFY(later.useShader());
        // The program is now loaded for everyone, so the panel's own failure has to outweigh the
        // shared state when it rebuilds.
        failed.rebuild();
        QVERIFY(!failed.useShader());
        // Nor does a later start of the failed panel load or draw anything.
        failed.start(nullptr);
        QVERIFY(!failed.useShader());
        QCOMPARE(source->pending.size(), size_t(0));
    }

    void aPanelGoneDuringTheLoadLeavesTheStateSound() {
        auto source = std::make_shared<ScriptedProgramSource>();
        GlassShaderState state(source);
        {
            GlassShaderLink gone;
            gone.setShaderState(&state);
            gone.start(nullptr);
        }
        // The panel was destroyed at the brace above with its callback still queued. Running it
        // now must not touch the panel, yet the result still has to reach the state, or it would
        // stay loading for good.
        source->finish();
        QVERIFY(state.isLoaded());
        QVERIFY(!state.isLoading());
    }

    void aDrawingFailureFallsBackForGood() {
        auto source = std::make_shared<ScriptedProgramSource>();
        GlassShaderState state(source);
        GlassShaderLink link;
        link.setShaderState(&state);
        link.start(nullptr);
        source->finish();
        QVERIFY(link.useShader());
        pylo::test::LogCapture log;
        // This failure comes after a successful load, when the shader is already in use, so the
        // link has to turn it off at once and not at the next rebuild.
        link.reportFailure(QStringLiteral("compile error"));
        QVERIFY(!link.useShader());
        link.rebuild();
        QVERIFY(!link.useShader());
        QVERIFY(log.contains(QStringLiteral("Failed to load shader in LiquidGlassContainer: compile error")));
    }

    void programChecksRefuseWhatCannotDraw_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("no window") << QByteArray() << QStringLiteral("the panel has no window");
    }
    void programChecksRefuseWhatCannotDraw() {
        QFETCH(QString, error);
        // The checks answer with the reason for a refusal, and with an empty string when there is
        // none.
        QCOMPARE(QsbProgramSource::check(QUrl(GlassShaderState::kProgramUrl), nullptr), error);
    }

    // The pack check reads what the file holds, and no more than a pack may be, before it
    // looks at any byte of the header.
    void packChecksReadOnlyWhatIsThere_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size"); // the file's size: the bytes, then zeros
        QTest::addColumn<QString>("error");
        const QString notAPack = QStringLiteral(" is not a compiled shader pack");
        // The unpacked length, then a zlib header: the start of a real pack.
        const QByteArray header = qCompress(QByteArray(64, 'x')).left(6);
        QTest::newRow("empty") << QByteArray() << qint64(0) << notAPack;
        // The length is given explicitly because a QByteArray built from a bare literal would stop
        // at the first zero and be empty. Three bytes are also fewer than the four that hold the
        // unpacked length.
        QTest::newRow("three bytes") << QByteArray("\0\0\0", 3) << qint64(3) << notAPack;
        QTest::newRow("a header and nothing else") << header << qint64(6) << notAPack;
        QTest::newRow("garbage") << QByteArray("not a shader at all") << qint64(19) << notAPack;
        // Only the four length bytes are replaced, now claiming 2147483647 bytes unpacked; the
        // zlib header after them stays valid. The file is 64 bytes long, so its own size is no
        // reason to refuse it.
        QTest::newRow("an unpacked length past the limit")
            << QByteArray("\x7f\xff\xff\xff" + header.mid(4)) << qint64(64) << notAPack;
        // One byte over is the smallest size that must be refused, and with its own message,
        // although the file starts like a real pack.
        QTest::newRow("a file past the limit") << header << qint64(pylo::core::limits::kShaderPackBytes + 1)
                                               << QStringLiteral(" is larger than a shader pack may be");
        // A size of -1 is a mark for the test body to make a directory at the path instead of a
        // file.
        QTest::newRow("a directory") << QByteArray() << qint64(-1) << notAPack;
    }
    void packChecksReadOnlyWhatIsThere() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("liquid_glass.frag.qsb"));
        if (size < 0) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
            // Growing the file fills it with zeros, so the row at the size limit needs no array of
            // that length in memory. The file object ends with this block, which writes out and
            // closes the file before the check opens it.
            QVERIFY(file.resize(size));
        }
        const QUrl url = QUrl::fromLocalFile(path);
        QCOMPARE(QsbProgramSource::checkPack(url), url.toString() + error);
    }

    void theCompiledProgramShipsWithTheViews() {
        QFile file(QStringLiteral(":/Pylo/Hub/assets/shaders/liquid_glass.frag.qsb"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // qUncompress gives an empty array for data it cannot unpack, so the size also proves that
        // the pack is intact.
        QVERIFY(qUncompress(file.readAll()).size() > 100);
        QCOMPARE(QsbProgramSource::checkPack(QUrl(GlassShaderState::kProgramUrl)), QString());
    }

    // The bands that cut a panel's content to its rounded shape where no mask can: each corner
    // row takes the device pixels whose centres lie inside the curve, the middle the whole width.
    void roundedBandsFollowTheCurve_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QList<QRectF>>("bands");
        QTest::newRow("square corners") << QSizeF(40, 20) << 0.0 << 1.0 << QList<QRectF>{QRectF(0, 0, 40, 20)};
        // Rows 0 to 3 of a radius of 4 cross the curve at 2.06, 0.88, 0.29 and 0.03 from the edge.
        QTest::newRow("radius 4") << QSizeF(40, 20) << 4.0 << 1.0
                                  << QList<QRectF>{QRectF(2, 0, 36, 1), QRectF(1, 1, 38, 1), QRectF(0, 2, 40, 16),
                                                   QRectF(1, 18, 38, 1), QRectF(2, 19, 36, 1)};
        // Twice the ratio makes this 40 by 20 device pixels with a radius of 4, the row above
        // again; its bands are divided by 2 on the way back, hence the halves.
        QTest::newRow("the same in device pixels of a doubled screen")
            << QSizeF(20, 10) << 2.0 << 2.0
            << QList<QRectF>{QRectF(1, 0, 18, 0.5), QRectF(0.5, 0.5, 19, 0.5), QRectF(0, 1, 20, 8), QRectF(0.5, 9, 19, 0.5),
                             QRectF(1, 9.5, 18, 0.5)};
        // A radius larger than half the height is half the height: a pill, round to its middle row.
        QTest::newRow("a pill") << QSizeF(12, 4) << 10.0 << 1.0
                                << QList<QRectF>{QRectF(1, 0, 10, 1), QRectF(0, 1, 12, 2), QRectF(1, 3, 10, 1)};
        QTest::newRow("nothing to draw") << QSizeF(0, 20) << 4.0 << 1.0 << QList<QRectF>{};
    }
    void roundedBandsFollowTheCurve() {
        QFETCH(QSizeF, size);
        QFETCH(qreal, radius);
        QFETCH(qreal, ratio);
        QFETCH(QList<QRectF>, bands);
        QCOMPARE(RoundedLayerClip::bands(size, radius, ratio), bands);
    }

    void coverMappingCentresAndCrops_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("offset");
        // The larger of the two ratios wins, so that no part of the window stays bare: 540 / 1080
        // is 0.5, 1920 / 1920 is 1. The picture is then 1080 wide, and (540 - 1080) / 2 = -270
        // hides equal parts left and right.
        QTest::newRow("tall window: height decides") << QSizeF(540, 1920) << 1.0 << QPointF(-270, 0);
        // Here 2160 / 1080 = 2 wins over 1, the picture becomes 3840 high, and (1920 - 3840) / 2 =
        // -960.
        QTest::newRow("wide window: width decides") << QSizeF(2160, 1920) << 2.0 << QPointF(0, -960);
        QTest::newRow("same shape") << QSizeF(540, 960) << 0.5 << QPointF(0, 0);
    }
    void coverMappingCentresAndCrops() {
        QFETCH(QSizeF, window);
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        const CoverMapping m = coverMapping(QSizeF(1080, 1920), window);
        QCOMPARE(m.scale, scale);
        QCOMPARE(m.offset, offset);
        // The window's centre is the picture's centre.
        QCOMPARE(m.toPicture(QPointF(window.width() / 2, window.height() / 2)), QPointF(540, 960));
    }

    void blurSpreadsAnEdgeAndKeepsAFlatArea() {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        const QImage blur = blurredImage(image, 15);
        QVERIFY(!blur.isNull());
        // The blurred image may be smaller than its source, so positions are given in source
        // pixels and scaled by this ratio.
        const double ratio = double(blur.width()) / image.width();
        const auto at = [&](int x) { return qRed(blur.pixel(int(x * ratio), blur.height() / 2)); };
        // Far from the edge the flat areas stay as they were; at the edge the two sides meet.
        QVERIFY(at(5) < 8);
        QVERIFY(at(195) > 247);
        // An even mix of black and white is about 127; the wide range leaves room for the blur's
        // method and for a reduced size.
        QVERIFY(at(100) > 90 && at(100) < 165);
        // Fifteen pixels into the black side some white must still arrive, but less than at the
        // edge itself.
        QVERIFY(at(85) > 10 && at(85) < at(100));
        // A sharp copy would have no grey at all.
        QVERIFY(blurredImage(QImage(), 15).isNull());
    }

    void providerServesAndForgetsPictures() {
        GlassImageProvider provider;
        QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        const QString id = provider.add(red);
        QSize size;
        QCOMPARE(provider.requestImage(id, &size, QSize()).pixel(1, 1), qRgb(255, 0, 0));
        QCOMPARE(size, QSize(4, 4));
        // Asking for the blur before the removal matters: if the provider keeps a blurred copy,
        // the check after remove() proves that it went with the picture.
        QVERIFY(!provider.blurred(id, 2).isNull());
        provider.remove(id);
        QVERIFY(provider.picture(id).isNull());
        QVERIFY(provider.blurred(id, 2).isNull());
        // Even the same picture gets a new id after its removal, so an old id can never lead to a
        // later picture.
        QVERIFY(provider.add(red) != id);
    }
};

// Supplies main() with the application object and runs the slots. The moc file included after it
// holds the meta-object code that a Q_OBJECT class declared in a .cpp needs to link.
QTEST_MAIN(TstLiquidGlass)
#include "tst_liquid_glass.moc"
