// Scrolling the themes catalog through 200 themes (ten pages, each asked for as the list nears
// its end): the UI thread's CPU time of every frame from the scroll step until the frame is
// swapped (the list's delegates, bindings, polish, sync and the software render, which runs on
// that same thread). Reports the worst and the median frame. Target: every frame under 16 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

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

#include "data/datasources/local/local_storage_impl.h"
#include "data/models/remote_theme_model.h"
#include "presentation/qml/qml_setup.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/theme/bloc/themes_catalog_cubit.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/search_focus_registry.h"

// A statically linked QML plugin has to be imported by name, or the linker may leave it out and
// the engine would not find the module's types.
Q_IMPORT_QML_PLUGIN(PyloHubPlugin)

using namespace pylo::hub;
using namespace pylo::core;

namespace {

using pylo::bench::showPage;
using pylo::bench::threadCpuSeconds;

constexpr int kThemes = 200;

Json themeOf(int i) {
    // Writes eight upper-case hex digits with the alpha first, padded with zeros: 0xFF101014
    // becomes "#FF101014".
    const auto hex = [](quint32 c) { return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0')).toUpper().toStdString(); };
    // The unsigned product wraps at 32 bits, its low 24 bits become the colour and the alpha is
    // forced to opaque. For i = 1 the product is 0x9E3779B1, which gives 0xFF3779B1, so
    // neighbouring themes get clearly different accents.
    const quint32 accent = 0xFF000000u | (quint32(i * 2654435761u) & 0xFFFFFFu);
    Json m = Json::object();
    m["_name"] = QStringLiteral("Тема %1").arg(i).toStdString();
    m["_description"] = nullptr;
    m["_is_dark"] = i % 2 == 0;
    m["_background_color_mask"] = true;
    m["_background_color"] = hex(i % 2 ? 0xFFFAFAFF : 0xFF101014);
    m["_background_image"] = nullptr;
    for (const char *key : {"_accent_color", "_link", "_color_lecture"})
        m[key] = hex(accent);
    // Adding i to an opaque grey gives each theme its own shade. From i = 128 on the sum carries
    // from blue into green: 0xFF808080 + 128 is 0xFF808100. The alpha stays untouched for all 200
    // themes.
    for (const char *key : {"_default", "_caption", "_box1_background", "_box2_background", "_color_lab", "_color_practice",
                            "_color_exam", "_color_test", "_color_consult", "_color_kusr", "_color_other"})
        m[key] = hex(0xFF808080u + quint32(i));
    Json t = Json::object();
    t["id"] = i;
    t["author_name"] = "Автор";
    t["title"] = QStringLiteral("Тема сообщества %1").arg(i).toStdString();
    // Every fifth theme keeps only a colour: its card shows the swatch row.
    t["theme_data"] = i % 5 == 0 ? Json{{"primaryColor", accent}} : Json(m.dump());
    t["category"] = i % 3 ? "Светлые" : "Тёмные";
    t["likes_count"] = i;
    t["downloads_count"] = i * 3;
    return t;
}

// The service's pages, answered at once from memory.
class MemoryCatalog final : public ThemesRepository {
public:
    std::vector<Json> themes;
    MemoryCatalog() {
        for (int i = 1; i <= kThemes; ++i)
            themes.push_back(themeOf(i));
    }
    // Pages count from one: page 2 with a limit of 20 returns indexes 20 to 39, which are ids 21
    // to 40. A page past the end comes back empty instead of failing. Both optional string
    // arguments are ignored, and the coroutine awaits nothing, so no waiting enters the frames.
    QCoro::Task<Result<CatalogThemePage>> getAllThemes(std::optional<QString>, int limit, int page,
                                                       std::optional<QString>) override {
        CatalogThemePage r;
        for (int i = (page - 1) * limit; i < page * limit && i < int(themes.size()); ++i)
            r.themes.append(RemoteThemeModelMapper::toDomain(RemoteThemeModel::fromJson(themes[size_t(i)])));
        co_return Right(r);
    }
    QCoro::Task<Result<Unit>> installTheme(qint64) override { co_return Right(unit); }
    QCoro::Task<Result<bool>> likeTheme(qint64) override { co_return Right(true); }
    QCoro::Task<Result<QString>> uploadImage(QString, QByteArray) override { co_return Right(QString()); }
};

// The UI thread's time until the next swapped frame.
double frameCost(QQuickWindow &window) {
    QEventLoop loop;
    // Connected before the update is requested, so the swap can't be missed. The connection drops
    // itself after one signal.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::SingleShotConnection);
    // Ends the wait after five seconds if no frame is swapped. The loop is the timer's context
    // object, so a timer still pending when this function returns calls nothing.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    const double start = threadCpuSeconds();
    // Asks for a frame even when nothing in the scene has changed; without it the loop could sit
    // until the timeout.
    window.update();
    loop.exec();
    return threadCpuSeconds() - start;
}

void BM_ThemesCatalogScroll(benchmark::State &state) {
    const pylo::bench::ViewSingletons singletons;
    std::vector<double> all; // every frame of every run
    for (auto _ : state) {
        // Every run gets its own engine, window and page, so no run starts with delegates created
        // by the previous one. The page is declared last and receives the cubit as a raw pointer,
        // so the cubit and the window must outlive it.
        QQmlEngine engine;
        prepareQmlEngine(engine);
        auto storage = std::make_shared<LocalStorageImpl>(QStringLiteral("/nonexistent-bench"));
        auto customThemes = std::make_shared<CustomThemesCubit>(storage, nullptr);
        auto cubit = std::make_shared<ThemesCatalogCubit>(std::make_shared<MemoryCatalog>(), customThemes);
        QQuickWindow window;
        window.resize(520, 900);
        auto page = showPage(state, engine, window, "ThemesCatalogPage",
                             {{QStringLiteral("themesCatalogCubit"), QVariant::fromValue(cubit.get())}});
        if (!page)
            return;
        cubit->retry();
        // Scrolling starts from a filled first page. Events have to be processed here because the
        // list and its bindings live on this same thread.
        while (cubit->themeCount() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QQuickItem *list = page->findChild<QQuickItem *>(QStringLiteral("catalogList"));
        frameCost(window);
        frameCost(window); // the first cards are on screen and their entry is under way

        std::vector<double> frames;
        constexpr double kStep = 90; // a brisk wheel scroll: about 5400 px a second at 60 frames
        // The bound ends the run if the last page never arrives; the check after the loop then
        // reports the failure.
        for (int guard = 0; guard < 5000; ++guard) {
            const double contentY = list->property("contentY").toDouble();
            // The largest contentY, worked out again at each step because the content grows with
            // every loaded page and a list may move its origin. With a content height of 3000, a
            // bottom margin of 20, a height of 900 and an origin of 0 it is 2120.
            const double end = list->property("contentHeight").toDouble() + list->property("bottomMargin").toDouble() -
                               list->height() + list->property("originY").toDouble();
            // Standing at the end is not enough while themes are still to come. The one-pixel
            // tolerance absorbs fractional positions.
            if (cubit->themeCount() >= kThemes && contentY >= end - 1)
                break;
            const double start = threadCpuSeconds();
            list->setProperty("contentY", std::min(end, contentY + kStep));
            frames.push_back(threadCpuSeconds() - start + frameCost(window));
        }
        std::sort(frames.begin(), frames.end());
        if (frames.empty() || cubit->themeCount() != kThemes) {
            state.SkipWithError("the catalog did not scroll through 200 themes");
            return;
        }
        // The benchmark's own time column therefore shows the median frame of a run, not the
        // length of the whole scroll. The frames must be sorted first.
        state.SetIterationTime(frames[frames.size() / 2]);
        all.insert(all.end(), frames.begin(), frames.end());
        cubit->close();
        page.reset();
    }
    std::sort(all.begin(), all.end());
    if (all.empty())
        return;
    state.counters["frames"] = double(all.size());
    state.counters["median_ms"] = all[all.size() / 2] * 1000.0;
    // With 600 frames this takes index 570 of the sorted list. The product stays below the size,
    // so the index is valid for any non-empty list.
    state.counters["p95_ms"] = all[size_t(double(all.size()) * 0.95)] * 1000.0;
    state.counters["worst_ms"] = all.back() * 1000.0;
    state.counters["over_16ms"] = double(std::count_if(all.begin(), all.end(), [](double f) { return f > 0.016; }));
}
// Three fixed runs, because the manual time is a single frame: left to choose for itself, the
// library would repeat the full scroll until those small times added up to its minimum.
BENCHMARK(BM_ThemesCatalogScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return pylo::bench::runViewBenchmarks(argc, argv); }
