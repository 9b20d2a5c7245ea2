#pragma once

#include <ctime>
#include <memory>

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include "presentation/qml/qml_setup.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/search_focus_registry.h"

// Shared by the benchmarks that measure real views: the UI thread's own CPU time, the page in its
// window, and a main that draws in software (offscreen without a display), as the program does on
// a computer without a graphics device.
namespace pylo::bench {

inline double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The singletons every page's views read, provided while this lives.
struct ViewSingletons {
    hub::ThemeProvider theme;
    hub::SearchFocusRegistry search;
    ViewSingletons() {
        hub::QmlSingleton<hub::ThemeProvider>::provide(&theme);
        hub::QmlSingleton<hub::SearchFocusRegistry>::provide(&search);
    }
};

// The page of the QML type named (of the module Pylo.Hub), made by `engine` with the properties
// it requires and shown filling `window`. Null, with the benchmark skipped with what QML said,
// when it could not be made.
inline std::unique_ptr<QQuickItem> showPage(benchmark::State &state, QQmlEngine &engine, QQuickWindow &window,
                                            const char *type, const QVariantMap &properties) {
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import Pylo.Hub\n") + type + QByteArrayLiteral(" {}\n"),
                      QUrl(QStringLiteral("qrc:/bench/Host.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    auto *item = qobject_cast<QQuickItem *>(root.get());
    if (!item) {
        state.SkipWithError(qPrintable(component.errorString()));
        return nullptr;
    }
    std::unique_ptr<QQuickItem> page(item);
    static_cast<void>(root.release()); // owned by `page` now
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    window.show();
    return page;
}

// Until the window has drawn a frame it is asked for, for at most five seconds.
inline void waitForFrame(QQuickWindow &window) {
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::SingleShotConnection);
    window.update();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}

inline int runViewBenchmarks(int argc, char **argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    pylo::hub::applyApplicationLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pylo::bench
