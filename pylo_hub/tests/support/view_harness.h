#pragma once

#include <memory>

#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/search_focus_registry.h"

// Loads one view of the Pylo.Hub module into a window of its own, finds its items by object
// name, types into them and clicks them like a user, and saves what the window shows.
//
// Suites that show views use PYLO_VIEW_TEST_MAIN instead of QTEST_MAIN: under Xvfb (DISPLAY
// set) the window is a real X11 window, otherwise it is offscreen. Either way the scene graph
// renders in software, so pictures do not depend on a GPU.
//
// Every warning logged while a harness lives fails the running test: an unresolved binding, a
// missing property or a type error in a view is a fault, not noise.
namespace pylo::test {

// The picture as the bytes of a PNG file, as a picture server answers it.
QByteArray pngBytes(const QImage &image);

class ViewHarness {
public:
    ViewHarness();
    ~ViewHarness();
    ViewHarness(const ViewHarness &) = delete;
    ViewHarness &operator=(const ViewHarness &) = delete;

    QQmlEngine &engine() { return *m_engine; }
    // The singletons the views see: the harness provides its own.
    pylo::hub::ThemeProvider &theme() { return *m_theme; }
    pylo::hub::SearchFocusRegistry &searchRegistry() { return *m_searchRegistry; }
    // The views' picture loader, over a cache directory of this harness's own.
    pylo::hub::ImageLoader &images() { return *m_images; }

    // Creates `typeName` of Pylo.Hub with these initial (also required) properties, fills a
    // window of `size` with it and shows the window. Answers the view, or nullptr after a failed
    // test check when it does not load.
    QQuickItem *load(const QString &typeName, const QVariantMap &initialProperties = {}, QSize size = QSize(480, 800));

    // The same for a composition written by the test (it imports what it uses).
    QQuickItem *loadQml(const QByteArray &qml, const QVariantMap &initialProperties = {}, QSize size = QSize(480, 800),
                        const QString &typeName = QStringLiteral("Composition"));

    // A warning the test provokes on purpose (once, as QTest::ignoreMessage).
    void expectWarning(const QRegularExpression &pattern);
    // A warning the test may provoke any number of times while the harness lives (the test
    // function itself says what it lets pass, through QTest::failOnWarning).
    void allowWarning(const QRegularExpression &pattern) { m_expected.append(pattern); }

    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *view() const { return m_view.data(); }

    // The item of that object name under the view (the view itself included), or nullptr.
    QQuickItem *find(const QString &objectName) const;
    // The same anywhere in the window, popups in its overlay included.
    QQuickItem *findInWindow(const QString &objectName) const;
    // Every item of that object name under `root` (`root` included), in the order of the item tree.
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &objectName);
    // Whether the item is shown: visible and with some opacity, all its ancestors too.
    static bool isShown(const QQuickItem *item);

    // A left click in the middle of the item, through the window.
    void click(QQuickItem *item);
    // Moves the pointer over the item without pressing.
    void hover(QQuickItem *item);
    // Focuses the item by clicking it, then types the text key by key.
    void typeInto(QQuickItem *item, const QString &text);
    // Types into whatever has the focus.
    void typeText(const QString &text);
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Waits until the window has drawn a frame that began after this call: by then every
    // binding, layout and polish that the last input caused has run. Each input above ends with
    // it. Animations go on past it; wait for their end state with QTRY_* instead. Fails the test
    // when no frame comes within a generous deadline.
    bool waitForFrame();

    // Saves what the window shows as <build>/screenshots/<suite>/<name>.png and answers the path.
    QString saveScreenshot(const QString &name);

private:
    static void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_warnings;
    QList<QRegularExpression> m_expected;
    std::unique_ptr<pylo::hub::ThemeProvider> m_theme;
    std::unique_ptr<pylo::hub::SearchFocusRegistry> m_searchRegistry;
    QTemporaryDir m_imageCache;
    std::unique_ptr<pylo::hub::ImageLoader> m_images;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_view;
};

// Before the application object exists: picks the platform and the scene graph backend.
void prepareViewTestEnvironment();
// After it exists: the look every view expects (style, font).
void configureViewApplication();

} // namespace pylo::test

#define PYLO_VIEW_TEST_MAIN(TestObject)                                                                                     \
    int main(int argc, char **argv) {                                                                                       \
        pylo::test::prepareViewTestEnvironment();                                                                           \
        QGuiApplication app(argc, argv);                                                                                    \
        pylo::test::configureViewApplication();                                                                             \
        TestObject tc;                                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                          \
        return QTest::qExec(&tc, argc, argv);                                                                               \
    }
