/*
 * Shows a QML view in a window, drives it with synthetic input and waits for the result to be
 * drawn. load() writes a tiny QML document for loadQml(), which creates the item, builds the
 * window around it and waits for its first frame; clicks, pointer moves and keys then go through
 * that window and end in waitForFrame(). File-level pointers tie the static message handler to the
 * living harness, so just one may exist at a time. Problems are reported with QTest::qFail, which
 * does not leave the calling function, so callers still have to handle nullptr or false.
 */
#include "view_harness.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>

#include "presentation/qml/qml_setup.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/widgets/popup_focus_return.h"

// References the statically linked plugin so that the linker keeps it and `import Pylo.Hub`
// resolves. It stands outside the namespace because it declares a global symbol.
Q_IMPORT_QML_PLUGIN(PyloHubPlugin)

namespace pylo::test {

// A null image cannot be saved and gives an empty array.
QByteArray pngBytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

// Scene coordinates are the window's own, which is what QTest's mouse functions take: a 100 by 40
// item is hit at its local point (50, 20).
QPoint centreOf(const QQuickItem *item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Searches depth first and returns the first match, a parent before its children. It follows
// visual children, and hidden items are found too.
QQuickItem *findIn(QQuickItem *item, const QString &objectName) {
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, objectName))
            return found;
    }
    return nullptr;
}

// A frame takes milliseconds; a loaded machine running suites side by side may take far longer.
constexpr int kFrameDeadlineMs = 10000;

// The harness alive now, and the handler it chains to.
ViewHarness *g_active = nullptr;
QtMessageHandler g_previous = nullptr;

} // namespace

// Keeps warnings and worse that match no expected pattern, for the destructor to report. Each
// message is passed on, expected or not, because QTest's own ignoring and failing happen in the
// handler that was installed before.
void ViewHarness::recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (g_active && type != QtDebugMsg && type != QtInfoMsg) {
        const bool expected = std::any_of(g_active->m_expected.cbegin(), g_active->m_expected.cend(),
                                          [&](const QRegularExpression &e) { return e.match(message).hasMatch(); });
        if (!expected)
            g_active->m_warnings.append(message);
    }
    if (g_previous)
        g_previous(type, context, message);
}

void prepareViewTestEnvironment() {
    // Has to be set before the application object reads it. With DISPLAY empty, QT_QPA_PLATFORM
    // keeps the value the environment gave it.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void configureViewApplication() { pylo::hub::applyApplicationLook(); }

// Members are initialised in the order of their declaration, so m_imageCache already has its path
// when m_images takes it.
ViewHarness::ViewHarness()
    : m_theme(std::make_unique<pylo::hub::ThemeProvider>()),
      m_searchRegistry(std::make_unique<pylo::hub::SearchFocusRegistry>()),
      m_images(std::make_unique<pylo::hub::ImageLoader>(pylo::hub::ImageLoader::Options{m_imageCache.path()})),
      m_engine(std::make_unique<QQmlEngine>()) {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // failOnWarning only covers the running test function; a harness made in init() and ended
    // in cleanup() is covered by what it records itself.
    g_active = this;
    g_previous = qInstallMessageHandler(&ViewHarness::recordMessage);
    // The singletons are handed over as plain pointers and stay owned by the harness, so they have
    // to outlive the engine.
    pylo::hub::QmlSingleton<pylo::hub::ThemeProvider>::provide(m_theme.get());
    pylo::hub::QmlSingleton<pylo::hub::SearchFocusRegistry>::provide(m_searchRegistry.get());
    pylo::hub::QmlSingleton<pylo::hub::ImageLoader>::provide(m_images.get());
    pylo::hub::prepareQmlEngine(*m_engine);
}

// Tears down from the view to the engine while the handler is still installed, so warnings logged
// during the teardown count as well. The view is deleted by hand because setParentItem() gives it
// a visual parent, not an owner; a view already gone leaves a null pointer, which is harmless to
// delete.
ViewHarness::~ViewHarness() {
    delete m_view.data();
    m_window.reset();
    m_engine.reset();
    qInstallMessageHandler(g_previous);
    g_active = nullptr;
    if (!m_warnings.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("warnings while the view lived:\n") + m_warnings.join(u'\n')), __FILE__,
                     __LINE__);
}

// load("Foo") becomes a document that imports Pylo.Hub and holds `Foo {}`.
QQuickItem *ViewHarness::load(const QString &typeName, const QVariantMap &initialProperties, QSize size) {
    return loadQml(QStringLiteral("import Pylo.Hub\n%1 {}\n").arg(typeName).toUtf8(), initialProperties, size, typeName);
}

QQuickItem *ViewHarness::loadQml(const QByteArray &qml, const QVariantMap &initialProperties, QSize size,
                                 const QString &typeName) {
    QQmlComponent component(m_engine.get());
    // The content comes from `qml`; the URL is what error messages and relative paths refer to.
    component.setData(qml, QUrl(QStringLiteral("qrc:/pylo_view_harness/%1Host.qml").arg(typeName)));
    if (component.isError()) {
        QTest::qFail(qPrintable(component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    // Required properties must have values while the object is being created; setting them
    // afterwards would be too late.
    QObject *object = component.createWithInitialProperties(initialProperties, m_engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    // Null both when creation failed and when the root object is no QQuickItem; in the second case
    // the object still has to be deleted.
    if (!item) {
        delete object;
        QTest::qFail(qPrintable(QStringLiteral("%1 is not a view: %2").arg(typeName, component.errorString())), __FILE__,
                     __LINE__);
        return nullptr;
    }
    m_window = std::make_unique<QQuickWindow>();
    m_window->setTitle(typeName);
    m_window->setColor(m_theme->pageBackground());
    m_window->resize(size);
    pylo::hub::PopupFocusReturn::install(m_window.get());
    item->setParentItem(m_window->contentItem());
    item->setSize(QSizeF(size));
    // Nothing in QML binds the item to the window, so its size follows by these connections. With
    // the item as context they end when it is destroyed.
    QObject::connect(m_window.get(), &QWindow::widthChanged, item, [item](int w) { item->setWidth(w); });
    QObject::connect(m_window.get(), &QWindow::heightChanged, item, [item](int h) { item->setHeight(h); });
    // Set before the window is shown, so the destructor deletes the item even when the window is
    // never exposed.
    m_view = item;
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        QTest::qFail("the view's window was not exposed", __FILE__, __LINE__);
        return nullptr;
    }
    m_window->requestActivate();
    waitForFrame();
    return item;
}

void ViewHarness::expectWarning(const QRegularExpression &pattern) {
    // Registered twice because there are two checks: QTest's, which lets one message pass and
    // fails the test if it never comes, and the harness's own list.
    QTest::ignoreMessage(QtWarningMsg, pattern);
    m_expected.append(pattern);
}

QQuickItem *ViewHarness::find(const QString &objectName) const { return findIn(m_view.data(), objectName); }

QQuickItem *ViewHarness::findInWindow(const QString &objectName) const {
    return m_window ? findIn(m_window->contentItem(), objectName) : nullptr;
}

QList<QQuickItem *> ViewHarness::itemsNamed(QQuickItem *root, const QString &objectName) {
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == objectName)
        found << root;
    for (QQuickItem *child : root->childItems())
        found << itemsNamed(child, objectName);
    return found;
}

// Opacity does not show in a child's own properties, so the whole chain of parents is walked.
// Being scrolled away or clipped does not count as hidden; null gives false.
bool ViewHarness::isShown(const QQuickItem *item) {
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

namespace {

// Scrolls every list or page that holds `item` until the item lies in its view, as a user
// scrolls to a control before tapping it.
void scrollIntoView(QQuickItem *item) {
    // Goes from the inner container outwards. Each position is measured after the inner ones have
    // scrolled, so nested lists add up correctly.
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        // Checked by class name because QQuickFlickable is not a public C++ class; lists and grids
        // inherit from it.
        if (!p->inherits("QQuickFlickable"))
            continue;
        QQuickItem *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const qreal top = p->property("contentY").toReal();
        const qreal originY = p->property("originY").toReal();
        // A list's content may start at an origin other than 0. Content shorter than the view
        // gives `highest` equal to the origin, which also keeps the clamp's bounds in order.
        const qreal highest = originY + std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
        qreal wanted = top;
        // The bottom edge is fitted first and the top edge wins. In a view 300 high at 0, an item
        // from 400 to 440 gives 140; one from 400 to 800 gives 500 and then 400, so its top is
        // shown.
        if (box.bottom() > top + p->height())
            wanted = box.bottom() - p->height();
        if (box.top() < wanted)
            wanted = box.top();
        wanted = std::clamp(wanted, originY, highest);
        // qFuzzyCompare compares relatively and is of no use near 0, hence the 1 added to both
        // sides.
        if (!qFuzzyCompare(wanted + 1, top + 1))
            p->setProperty("contentY", wanted);
    }
}

} // namespace

// The item must not be null: its centre is read for the click.
void ViewHarness::click(QQuickItem *item) {
    scrollIntoView(item);
    // A frame first, so that what moved since the last one (a row relaid by an animation) has
    // its new place before the click's is taken: on a busy machine the click landed on the
    // neighbour of a tab still growing.
    waitForFrame();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
    waitForFrame();
}

// Does not scroll, so the item has to be in view already.
void ViewHarness::hover(QQuickItem *item) {
    QTest::mouseMove(m_window.get(), centreOf(item));
    waitForFrame();
}

void ViewHarness::typeInto(QQuickItem *item, const QString &text) {
    click(item);
    typeText(text);
}

void ViewHarness::typeText(const QString &text) {
    // Key by key with the text each key produces, so any script can be typed.
    for (const QChar c : text) {
        // Qt's key codes for letters and digits are their upper-case ASCII codes: 'a' gives Key_A.
        // Other characters go as Key_unknown, and the event's text carries them.
        const auto key = c.isLetterOrNumber() && c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QGuiApplication::sendEvent(m_window.get(), &press);
        QGuiApplication::sendEvent(m_window.get(), &release);
    }
    waitForFrame();
}

void ViewHarness::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window.get(), key, modifiers);
    waitForFrame();
}

bool ViewHarness::waitForFrame() {
    if (!m_window)
        return false;
    // Counting starts before the update is asked for, so that frame cannot be missed.
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    // A frame is asked for, so one comes even when the input changed nothing on screen.
    m_window->update();
    const bool drawn = QTest::qWaitFor([&frames] { return frames > 0; }, kFrameDeadlineMs);
    // The lambda refers to the local `frames`, so the connection must not outlive this call.
    QObject::disconnect(counting);
    if (!drawn)
        QTest::qFail("the view's window drew no frame", __FILE__, __LINE__);
    return drawn;
}

// Needs a loaded view, since the window is grabbed directly. A picture of the same name is
// overwritten, and the path is returned even after a failed save.
QString ViewHarness::saveScreenshot(const QString &name) {
    const QString suite = QCoreApplication::applicationName();
    const QString dir = QStringLiteral(PYLO_SCREENSHOT_DIR "/") + suite;
    QDir().mkpath(dir);
    waitForFrame();
    const QImage image = m_window->grabWindow();
    QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (image.isNull() || !image.save(path))
        QTest::qFail(qPrintable(QStringLiteral("cannot save the screenshot %1").arg(path)), __FILE__, __LINE__);
    return path;
}

} // namespace pylo::test
