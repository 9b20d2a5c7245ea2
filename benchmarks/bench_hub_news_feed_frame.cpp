// The news feed's first frame after the cache delivers 20 items: the UI thread's CPU time from
// the delivery until the frame that shows the cards is swapped (the holder's handler, the cards'
// creation, the masonry placement, polish, sync and the software render, which runs on that same
// thread). Covers are left out of it: they load afterwards. The feed makes the cards below its
// visible part in the frames after this one; the run fails when this frame leaves out a card that
// reaches into the view. Counters: `cards`, how many the frame carried; `laterFrameMs`, the
// longest of the frames after it until every card is made and every cover shown (the same CPU
// time, over all runs). The views have the picture loader the program gives them, and each item
// a cover of its own (a JPEG of a news picture's usual size from the stand-in server, fetched,
// kept and decoded as the program does it, with a cold picture cache each run). A warning while
// the view lives fails the run, as in the view suites. Target: under 16 ms for every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

#include <QBuffer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include "bench_view_fixture.h"

#include "presentation/news/bloc/news_bloc.h"
#include "presentation/news/view/news_masonry.h"
#include "presentation/qml/qml_setup.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/cached_image.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/search_focus_registry.h"
#include "standin_server.h"
#include "utils/stream.h"

Q_IMPORT_QML_PLUGIN(PyloHubPlugin)

using namespace pylo::hub;
using namespace pylo::core;

namespace {

using pylo::bench::showPage;
using pylo::bench::threadCpuSeconds;
using pylo::bench::waitForFrame;

// The cache side only: the feed's watch is what the measurement drives; syncs never answer.
class CachedFeed final : public NewsRepository {
public:
    StreamController<Result<QList<NewsItem>>> list;
    QCoro::Task<Result<Unit>> syncNewsList(int, int) override { co_return Left(NetworkFailure(QStringLiteral("offline"))); }
    Stream<Result<QList<NewsItem>>> watchNewsList(int, int) override { return list.stream(); }
    QCoro::Task<Result<Unit>> syncNewsDetails(QString) override { co_return Right(Unit{}); }
    Stream<Result<NewsDetail>> watchNewsDetails(QString) override { return details.stream(); }
    StreamController<Result<NewsDetail>> details;
};

// Twenty covers of a news picture's usual size, each at an address of the stand-in server: the
// picture loader takes web addresses only, as the program's covers are.
QStringList serveCovers(pylo::standin::StandinServer &server) {
    QStringList urls;
    for (int i = 1; i <= 20; ++i) {
        QImage cover(1200, 675, QImage::Format_RGB32);
        QPainter painter(&cover);
        QLinearGradient gradient(0, 0, 1200, 675);
        gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 220));
        gradient.setColorAt(1, QColor::fromHsv((i * 71) % 360, 200, 120));
        painter.fillRect(cover.rect(), gradient);
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        cover.save(&buffer, "JPG", 85);
        const QString path = QStringLiteral("/covers/%1.jpg").arg(i);
        server.script("GET", path, pylo::standin::ScriptedAnswer::text(200, jpeg, "image/jpeg"), -1);
        urls << server.baseUrl().resolved(QUrl(path)).toString();
    }
    return urls;
}

// Whether every card made so far shows its cover (or has given up on it).
bool coversSettled(QQuickItem &page) {
    const QList<QQuickItem *> covers = page.findChildren<QQuickItem *>(QStringLiteral("newsCardCover"));
    return std::all_of(covers.cbegin(), covers.cend(), [](const QQuickItem *cover) {
        const auto status = CachedImage::Status(cover->property("status").toInt());
        return status == CachedImage::Status::Ready || status == CachedImage::Status::Error;
    });
}

// Every warning while a view lives, as the view suites' harness records them.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;
void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QList<NewsItem> twentyItems(const QStringList &covers) {
    QList<NewsItem> out;
    for (int i = 1; i <= 20; ++i) {
        NewsItem n;
        n.id = QString::number(i);
        n.slug = QStringLiteral("news-%1").arg(i);
        n.title = QStringLiteral("Студенты университета заняли первое место на олимпиаде №%1").arg(i);
        n.authorName = QStringLiteral("Пресс-служба");
        n.previewText = QStringLiteral("Первая строка.Вторая строка &amp;quot;в кавычках&quot; и ещё немного текста "
                                       "о событии, которое произошло на этой неделе в главном корпусе.");
        n.publishedAt = 1709634600 + i * 86400;
        n.coverUrl = covers.at(i - 1);
        out << n;
    }
    return out;
}

// How many cards the page has made, or -1 when a column of them ends above the feed's visible
// bottom (with the list not all made), so that a card in view would be missing.
int cardsInView(QQuickItem &page) {
    auto *masonry = page.findChild<NewsMasonry *>(QStringLiteral("newsMasonry"));
    auto *feed = page.findChild<QQuickItem *>(QStringLiteral("newsFeed"));
    if (!masonry || !feed)
        return -1;
    if (masonry->count() == masonry->cards().size())
        return masonry->count();
    QList<qreal> ends(masonry->columns(), 0);
    for (int i = 0; i < masonry->count(); ++i) {
        const QQuickItem *card = masonry->itemAt(i);
        const auto column = qsizetype(std::lround(card->x() / (masonry->columnWidth() + masonry->spacing())));
        ends[column] = std::max(ends[column], card->y() + card->height() + masonry->spacing());
    }
    const qreal viewBottom = feed->mapToItem(masonry, QPointF(0, feed->height())).y();
    return *std::min_element(ends.cbegin(), ends.cend()) >= viewBottom ? masonry->count() : -1;
}

void BM_NewsFeedFirstFrame(benchmark::State &state) {
    const pylo::bench::ViewSingletons singletons;
    // The stand-in answers on a thread of its own: the program has no server on its UI thread,
    // so serving the covers is no part of the frames measured.
    QThread serverThread;
    serverThread.start();
    QObject serverSide;
    serverSide.moveToThread(&serverThread);
    std::unique_ptr<pylo::standin::StandinServer> server;
    QStringList covers;
    QMetaObject::invokeMethod(
        &serverSide,
        [&] {
            pylo::standin::StandinServer::Options plain;
            plain.tls = false;
            plain.fixturesDir.clear();
            server = std::make_unique<pylo::standin::StandinServer>(plain);
            if (server->listen())
                covers = serveCovers(*server);
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            &serverSide, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    if (covers.isEmpty()) {
        state.SkipWithError("the stand-in server does not listen");
        return;
    }
    const QList<NewsItem> items = twentyItems(covers);
    g_warnings.clear();
    g_previousHandler = qInstallMessageHandler(&recordWarning);
    double worstLater = 0;
    for (auto _ : state) {
        // A cold picture cache each run: the covers are read and decoded again.
        QTemporaryDir imageCache;
        ImageLoader images(ImageLoader::Options{imageCache.path()});
        QmlSingleton<ImageLoader>::provide(&images);
        QQmlEngine engine;
        prepareQmlEngine(engine);
        auto repo = std::make_shared<CachedFeed>();
        auto bloc = std::make_shared<NewsBloc>(std::make_shared<GetNewsListUseCase>(repo),
                                               std::make_shared<GetNewsDetailUseCase>(repo));
        QQuickWindow window;
        window.resize(state.range(0), 900);
        auto page =
            showPage(state, engine, window, "NewsListPage", {{QStringLiteral("newsBloc"), QVariant::fromValue(bloc.get())}});
        if (!page)
            return;
        bloc->add(LoadNewsList{});
        waitForFrame(window); // the shimmer is on screen

        const double start = threadCpuSeconds();
        repo->list.add(Right(items));
        QEventLoop loop;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::SingleShotConnection);
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, &window, [&window] { window.update(); });
        loop.exec();
        const double spent = threadCpuSeconds() - start;
        state.SetIterationTime(spent);
        if (bloc->cards().size() != 20)
            state.SkipWithError("the feed did not show the 20 items");
        const int carried = cardsInView(*page);
        if (carried < 0)
            state.SkipWithError("the frame left out a card in view");
        state.counters["cards"] = carried;
        // The frames that make the rest and show the covers as they come, timed one by one but
        // not counted in the first one.
        auto *masonry = page->findChild<NewsMasonry *>(QStringLiteral("newsMasonry"));
        const auto settled = [&] { return masonry->count() == masonry->cards().size() && coversSettled(*page); };
        for (int frame = 0; masonry && !settled() && frame < 400; ++frame) {
            const double before = threadCpuSeconds();
            waitForFrame(window);
            worstLater = std::max(worstLater, threadCpuSeconds() - before);
        }
        if (masonry && masonry->count() != masonry->cards().size())
            state.SkipWithError("the rest of the cards did not follow");
        else if (!coversSettled(*page))
            state.SkipWithError("the covers did not come");
        bloc->close();
        page.reset();
        QmlSingleton<ImageLoader>::provide(nullptr);
        if (!g_warnings.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("warnings while the view lived:\n") + g_warnings.join(u'\n')));
            break;
        }
    }
    qInstallMessageHandler(g_previousHandler);
    state.counters["laterFrameMs"] = worstLater * 1000;
}
BENCHMARK(BM_NewsFeedFirstFrame)->Arg(480)->Arg(900)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return pylo::bench::runViewBenchmarks(argc, argv); }
