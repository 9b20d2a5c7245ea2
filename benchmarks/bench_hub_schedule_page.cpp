// The schedule page in a 1280-wide window (the desktop grid) with a cached week of 30 lessons:
//  - BM_SchedulePageWeekStep: the UI thread's CPU time from the holder's state for the next
//    cached week until the frame that shows it is swapped (the page model's rows and cards, the
//    views made for them, polish, sync and the software render, which runs on this thread).
//    The two weeks alternate; with argument 1 they place their pairs differently, so every step
//    hands the row places other rows (a pair turns into a break) and moves them, with 0 they
//    share their pairs and the cards are updated in place. Target: a median under 16 ms.
//  - BM_SchedulePageLiveSecond: the UI thread's CPU time over one second of wall-clock time on a
//    day with a running lesson: the clock's tick, the cards' own timers, their countdowns and
//    progress and the frames they cause. Target: under 2 ms.
//  - BM_BareWindowLiveSecond: the same second in a window of one changing line of text, what a
//    frame a second costs Qt, the event loop and the X server here, whatever the window shows.
//    The page's own share of its live second is the difference of the two, taken in one run.
// The pointer rests where the X server put it, over a card of the grid, as a user's would: the
// window hands it to the hover handlers again on every frame. The live second is a few bursts
// of work a second apart, so it depends much on how warm the processor is: on an otherwise idle
// machine the same second measures two to three times what it does on a busy one; compare
// builds by running them in turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>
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

#include "presentation/qml/qml_setup.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/schedule/view/schedule_page_model.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/search_focus_registry.h"
#include "utils/app_clock.h"

Q_IMPORT_QML_PLUGIN(PyloHubPlugin)

using namespace pylo::hub;
using namespace pylo::core;

namespace {

using pylo::bench::threadCpuSeconds;
using pylo::bench::waitForFrame;

// The frame's holder without its data layer: the benchmark places the states.
class PlacedSchedule final : public ScheduleBloc {
public:
    PlacedSchedule() : ScheduleBloc(Inert{}) {}
    void put(ScheduleState next) { applyState(std::move(next), nullptr); }
};

const QDate kMonday(2025, 9, 1);

ScheduleLoaded weekOf(qint64 offset, const QList<qint64> &pairs) {
    static const char *times[] = {"",           "08:00-09:35", "09:45-11:20", "11:30-13:05", "13:35-15:10", "15:20-16:55",
                                  "17:05-18:40"};
    static const char *names[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    ScheduleLoaded loaded;
    const QDate monday = kMonday.addDays(7 * offset);
    loaded.week.weekStart = monday.toString(Qt::ISODate);
    for (int d = 0; d < 6; ++d) {
        ScheduleDay day;
        const QDate date = monday.addDays(d);
        day.date = date.toString(QStringLiteral("dd.MM.yyyy"));
        day.dayName = QString::fromUtf8(names[d]);
        for (qint64 pair : pairs) {
            Lesson l;
            l.date = date.toString(Qt::ISODate);
            l.time = QString::fromLatin1(times[pair]);
            l.number = pair;
            l.subject = QStringLiteral("Дисциплина %1 недели %2 (Лек)").arg(pair).arg(offset);
            l.classroom = QStringLiteral("А-%1").arg(100 + pair);
            l.teacher = QStringLiteral("Иванов И. И.");
            l.teacherDisplayName = QStringLiteral("Иванов Иван Иванович");
            l.lessonType = QStringLiteral("Лекция");
            day.lessons.append(l);
        }
        loaded.week.days.append(day);
    }
    loaded.weekOffset = offset;
    loaded.activeDayIndex = 2;
    return loaded;
}

// A page in a window with its holder, over a clock set to Wednesday 10:00 of the first week.
struct Stage {
    pylo::bench::ViewSingletons singletons;
    std::shared_ptr<AppClock> clock = std::make_shared<AppClock>(nullptr);
    std::shared_ptr<PlacedSchedule> bloc = std::make_shared<PlacedSchedule>();
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<SchedulePageModel> model;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;

    bool open(benchmark::State &state) {
        clock->setSimulatedTime(QDateTime(kMonday.addDays(2), QTime(10, 0)));
        engine = std::make_unique<QQmlEngine>();
        prepareQmlEngine(*engine);
        auto services = std::make_shared<ScheduleCardServices>();
        services->clock = clock;
        SchedulePageModel::Dependencies deps;
        deps.services = services;
        model = std::make_unique<SchedulePageModel>(std::move(deps));
        window = std::make_unique<QQuickWindow>();
        window->resize(1280, 800);
        page = pylo::bench::showPage(state, *engine, *window, "SchedulePage",
                                     {{QStringLiteral("pageModel"), QVariant::fromValue<QObject *>(model.get())},
                                      {QStringLiteral("scheduleBloc"), QVariant::fromValue<QObject *>(bloc.get())}});
        if (!page)
            return false;
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, window.get(), [this] { window->update(); });
        return true;
    }
    ~Stage() {
        page.reset();
        model.reset();
        bloc->close();
    }
};

void reportMedian(benchmark::State &state, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples.empty() ? 0.0 : samples[samples.size() / 2] * 1000.0;
}

int lessonCards(const SchedulePageModel &model) {
    int n = 0;
    for (GridDayView *day : model.gridDays())
        n += int(day->rows()->allCards().size());
    return n;
}

// Shows the week and answers the UI thread's CPU seconds until its frame is swapped. Kept out of
// line so that a profiler can be told to count this alone (callgrind --toggle-collect=*stepTo*).
[[gnu::noinline]] double stepTo(Stage &stage, const ScheduleLoaded &week) {
    const double start = threadCpuSeconds();
    QEventLoop loop;
    QObject::connect(stage.window.get(), &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::SingleShotConnection);
    stage.bloc->put(week);
    loop.exec();
    return threadCpuSeconds() - start;
}

void BM_SchedulePageWeekStep(benchmark::State &state) {
    Stage stage;
    if (!stage.open(state))
        return;
    const bool otherPairs = state.range(0) == 1;
    const ScheduleLoaded weeks[2] = {weekOf(0, {1, 2, 3, 4, 5}),
                                     weekOf(1, otherPairs ? QList<qint64>{1, 2, 4, 5, 6} : QList<qint64>{1, 2, 3, 4, 5})};
    stage.bloc->put(weeks[0]);
    waitForFrame(*stage.window);
    std::vector<double> samples;
    int step = 1;
    for (auto _ : state) {
        const double spent = stepTo(stage, weeks[step % 2]);
        state.SetIterationTime(spent);
        samples.push_back(spent);
        if (lessonCards(*stage.model) != 30)
            state.SkipWithError("the grid did not show the 30 lessons");
        ++step;
        // Let the frame's leftovers (deferred deletions of the last week's rows) run outside
        // the measurement, as they do between two key presses.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    reportMedian(state, std::move(samples));
}
BENCHMARK(BM_SchedulePageWeekStep)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One second of wall-clock time on the page, answering the UI thread's CPU seconds in it. Kept
// out of line like stepTo (callgrind --toggle-collect=*liveSecond*).
[[gnu::noinline]] double liveSecond() {
    const double start = threadCpuSeconds();
    runFor(1000);
    return threadCpuSeconds() - start;
}

// Each iteration one live second; the counter `median_ms` is their median.
void measureLiveSeconds(benchmark::State &state) {
    std::vector<double> samples;
    for (auto _ : state) {
        const double spent = liveSecond();
        state.SetIterationTime(spent);
        samples.push_back(spent);
    }
    reportMedian(state, std::move(samples));
}

void BM_SchedulePageLiveSecond(benchmark::State &state) {
    Stage stage;
    if (!stage.open(state))
        return;
    stage.bloc->put(weekOf(0, {1, 2, 3, 4, 5}));
    waitForFrame(*stage.window);
    // The first second still shows the page's own start (a card under the pointer grows, the
    // banner settles); the live cost is what every later second costs.
    runFor(1000);
    int frames = 0;
    QObject::connect(stage.window.get(), &QQuickWindow::frameSwapped, stage.window.get(), [&frames] { ++frames; });
    measureLiveSeconds(state);
    // How many frames a second of ticks drew: the countdown's change, no idle animation.
    state.counters["frames_per_s"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_SchedulePageLiveSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The same second in a window that holds one line of text and changes it once a second: what a
// frame a second costs Qt and the X server on this machine whatever the page shows, the floor
// under BM_SchedulePageLiveSecond.
void BM_BareWindowLiveSecond(benchmark::State &state) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 800);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { x: 40; y: 40; font.pixelSize: 13; text: \"До окончания: 41:07\" }\n",
                      QUrl(QStringLiteral("qrc:/bench/Bare.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *text = qobject_cast<QQuickItem *>(root.get());
    if (!text) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    text->setParentItem(window.contentItem());
    window.show();
    waitForFrame(window);
    int left = 41 * 60 + 7;
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, text, [&left, text] {
        --left;
        text->setProperty("text", QStringLiteral("До окончания: %1:%2")
                                      .arg(left / 60, 2, 10, QLatin1Char('0'))
                                      .arg(left % 60, 2, 10, QLatin1Char('0')));
    });
    tick.start();
    runFor(1000);
    measureLiveSeconds(state);
}
BENCHMARK(BM_BareWindowLiveSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv) { return pylo::bench::runViewBenchmarks(argc, argv); }
