// The shader page's stress test: twenty spinning, bouncing glass tiles drawn by the glass
// program over the breathing full-page picture, in a real OpenGL window (Mesa's software
// rasterizer under the session's Xvfb). Each frame is one physics step, the tiles' rebuild,
// polish, sync, the twenty shader paints and the scaled picture. Target: the median frame under
// 16 ms.
//
// The scene graph renders on the GUI thread (the basic render loop), so one thread does a
// frame's work. The animation timer paces the frames at about 16.7 ms, so the time between frames
// says nothing about a cheap frame; what is measured (median_ms, worst_ms) is the wall time of a
// frame's work: the controller's ticks since the previous frame (from the physics step's reading
// of the time to the end of the tiles' rebuild) plus the window's update (from its update request
// to the swap: polish, sync, render, and the wait for Mesa's rasterizer threads).
// cpu_median_ms is the thread's own CPU time per frame (with LP_NUM_THREADS=0 in the environment
// Mesa rasterizes in that thread too, and that figure is then the whole cost of a frame on one
// core, whatever else the shared machine runs); wall_median_ms is the time between frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "bench_view_fixture.h"

#include "presentation/glass/glass_shader_state.h"
#include "presentation/qml/qml_setup.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/shader/view/shader_test_view_model.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/search_focus_registry.h"

Q_IMPORT_QML_PLUGIN(PyloHubPlugin)

using namespace pylo::hub;

namespace {

constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 300;

double threadCpuMs() { return pylo::bench::threadCpuSeconds() * 1e3; }

// Runs the event loop until `done` holds, for at most `timeoutMs`.
bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name) {
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == name)
            found << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return found;
}

// Calls back at the end of each of the controller's ticks.
class TickEnd final : public QObject {
    Q_OBJECT

public:
    explicit TickEnd(std::function<void()> seen) : m_seen(std::move(seen)) {}

public slots:
    void seen() { m_seen(); }

private:
    std::function<void()> m_seen;
};

// Calls back when the window is asked to draw its next frame.
class UpdateRequests final : public QObject {
public:
    explicit UpdateRequests(std::function<void()> seen) : m_seen(std::move(seen)) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::UpdateRequest)
            m_seen();
        return false;
    }

private:
    std::function<void()> m_seen;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_ShaderPageStress(benchmark::State &state) {
    const pylo::bench::ViewSingletons singletons;
    GlassShaderState program;
    QElapsedTimer clock;
    clock.start();
    // When the running tick's physics step read the time, or -1.
    qint64 tickStartedNs = -1;
    const auto steady = ShaderTestViewModel::steadyTime();
    for (auto _ : state) {
        QQmlEngine engine;
        prepareQmlEngine(engine);
        ShaderTestViewModel viewModel(systemUniformSource(), [&] {
            tickStartedNs = clock.nsecsElapsed();
            return steady();
        });
        QQuickWindow window;
        window.resize(int(state.range(0)), int(state.range(1)));
        auto page = pylo::bench::showPage(state, engine, window, "ShaderTestPage",
                                          {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&viewModel)},
                                           {QStringLiteral("shaderState"), QVariant::fromValue<QObject *>(&program)}});
        if (!page)
            return;
        if (!waitUntil([&] { return page->property("ready").toBool() && viewModel.hasParticles(); }, 20000)) {
            state.SkipWithError("the picture was not generated");
            return;
        }
        // The demonstration's panels load the program; the tiles then start with it.
        if (!waitUntil([&] { return program.isLoaded(); }, 20000)) {
            state.SkipWithError("the glass program did not load");
            return;
        }
        viewModel.toggleStress();
        // Every tile draws with the program, not the blur: the costly fallback would measure
        // something else.
        const bool shaded = waitUntil(
            [&] {
                const auto tiles = itemsNamed(page.get(), QStringLiteral("stressTile"));
                return tiles.size() == ShaderTestViewModel::kParticleCount &&
                       std::all_of(tiles.begin(), tiles.end(),
                                   [](QQuickItem *t) { return t->property("usesShader").toBool(); });
            },
            20000);
        if (!shaded) {
            state.SkipWithError("the tiles did not draw with the glass program");
            return;
        }

        std::vector<double> work;
        std::vector<double> cpu;
        std::vector<double> wall;
        int frames = 0;
        double lastCpu = threadCpuMs();
        qint64 lastWallNs = clock.nsecsElapsed();
        qint64 workNs = 0;
        qint64 updateStartedNs = -1;
        // The page's own handler (the step and the rebuild) was connected first and runs first.
        TickEnd tickEnd([&] {
            if (tickStartedNs >= 0)
                workNs += clock.nsecsElapsed() - tickStartedNs;
            tickStartedNs = -1;
        });
        QObject::connect(page.get(), SIGNAL(phaseChanged()), &tickEnd, SLOT(seen()));
        UpdateRequests requests([&] { updateStartedNs = clock.nsecsElapsed(); });
        window.installEventFilter(&requests);
        QEventLoop loop;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
            const double nowCpu = threadCpuMs();
            const qint64 nowWall = clock.nsecsElapsed();
            if (updateStartedNs >= 0)
                workNs += nowWall - updateStartedNs;
            if (++frames > kWarmUpFrames) {
                wall.push_back(double(nowWall - lastWallNs) / 1e6);
                work.push_back(double(workNs) / 1e6);
                cpu.push_back(nowCpu - lastCpu);
            }
            lastCpu = nowCpu;
            lastWallNs = nowWall;
            workNs = 0;
            updateStartedNs = -1;
            if (int(work.size()) == kMeasuredFrames)
                loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        window.removeEventFilter(&requests);
        if (int(work.size()) < kMeasuredFrames) {
            state.SkipWithError("the stress test stopped drawing frames");
            return;
        }
        const double medianWork = median(work);
        state.SetIterationTime(medianWork / 1e3);
        state.counters["median_ms"] = medianWork;
        state.counters["worst_ms"] = *std::max_element(work.begin(), work.end());
        state.counters["cpu_median_ms"] = median(cpu);
        state.counters["cpu_worst_ms"] = *std::max_element(cpu.begin(), cpu.end());
        state.counters["wall_median_ms"] = median(wall);
        state.counters["wall_worst_ms"] = *std::max_element(wall.begin(), wall.end());
        state.counters["frames"] = double(work.size());
        viewModel.toggleStress();
        page.reset();
    }
}
BENCHMARK(BM_ShaderPageStress)
    ->Args({480, 854})
    ->Args({1280, 800})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display with OpenGL (run it inside scripts/test-session.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QSG_RENDER_LOOP", "basic");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    applyApplicationLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_hub_shader_stress.moc"
