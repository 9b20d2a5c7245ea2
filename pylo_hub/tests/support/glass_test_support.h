#pragma once

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "view_harness.h"

// The glass suites draw with OpenGL (Mesa's software rasterizer under Xvfb), the one renderer
// here that runs shader effects; every other view suite draws with the software renderer.
#define PYLO_GLASS_VIEW_TEST_MAIN(TestObject)                                                                               \
    int main(int argc, char **argv) {                                                                                       \
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))                                                                        \
            qputenv("QT_QPA_PLATFORM", "xcb");                                                                              \
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);                                                         \
        QGuiApplication app(argc, argv);                                                                                    \
        pylo::test::configureViewApplication();                                                                             \
        TestObject tc;                                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                          \
        return QTest::qExec(&tc, argc, argv);                                                                               \
    }
