// The baseline of the start-up measurement: the barest Qt Quick window of the program's size,
// one coloured rectangle, announcing its first frame the way the program does.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char **argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(1280, 800);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { color: \"#F5F7FA\" }\n", QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto *item = qobject_cast<QQuickItem *>(root.get());
    if (!item)
        return 1;
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&sinceStart] {
            std::fprintf(stderr, "First frame %lld ms after start\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stderr);
        },
        Qt::SingleShotConnection);
    window.show();
    return QGuiApplication::exec();
}
