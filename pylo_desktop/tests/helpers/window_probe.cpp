// A small program for the tray suite: it opens the application's kind of window (a frameless
// QQuickWindow, shown at its start-up size and then handed to the window service), and answers
// one JSON line per command read from stdin, as soon as the command has run:
//   state   the window and tray as Qt and the X server see them
//   close   a close request, as the window manager or Alt+F4 sends it
//   show    the tray menu's "Показать Pylo Hub" item
//   click   a click on the tray icon
//   exit    the tray menu's "Выход" item (the process then ends with its exit code)
// Usage: pylo_window_probe <preferences file> [--wait-for-tray]
// --wait-for-tray gives a tray host that is still starting up ten seconds to take the display's
// tray selection before the window service looks for it.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include "platform/desktop_window_manager.h"
#include "platform/preferences_store.h"

using namespace pylo::core;

namespace {

// The window's place as the X server has it: its origin in root coordinates and its size.
QJsonObject serverGeometry(QWindow *window) {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t *c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!geo)
        return {};
    xcb_translate_coordinates_reply_t *pos =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geo->root, 0, 0), nullptr);
    QJsonObject out;
    if (pos) {
        out.insert(QStringLiteral("x"), pos->dst_x);
        out.insert(QStringLiteral("y"), pos->dst_y);
        free(pos);
    }
    out.insert(QStringLiteral("w"), geo->width);
    out.insert(QStringLiteral("h"), geo->height);
    free(geo);
    xcb_get_window_attributes_reply_t *attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (attrs) {
        out.insert(QStringLiteral("mapped"), attrs->map_state == XCB_MAP_STATE_VIEWABLE);
        free(attrs);
    }
    return out;
}

void report(QWindow *window, DesktopWindowManager &manager, const QString &after) {
    QJsonObject o;
    o.insert(QStringLiteral("after"), after);
    o.insert(QStringLiteral("visible"), window->isVisible());
    o.insert(QStringLiteral("minimized"), bool(window->windowStates() & Qt::WindowMinimized));
    const QRect g = window->geometry();
    o.insert(QStringLiteral("geometry"), QJsonObject{{"x", g.x()}, {"y", g.y()}, {"w", g.width()}, {"h", g.height()}});
    o.insert(QStringLiteral("server"), serverGeometry(window));
    o.insert(QStringLiteral("trayAvailable"), QSystemTrayIcon::isSystemTrayAvailable());
    o.insert(QStringLiteral("tray"), manager.hasTray());
    if (auto *tray = manager.trayIcon()) {
        const QRect t = tray->geometry();
        o.insert(QStringLiteral("trayIconEmbedded"), t.isValid() && !t.isEmpty());
        o.insert(QStringLiteral("menu"), manager.showAction()->text() + QLatin1Char('|') + manager.exitAction()->text());
    }
    const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    ::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
}

} // namespace

int main(int argc, char **argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto prefs = std::make_shared<SettingsPreferencesStore>(QString::fromLocal8Bit(argv[1]));

    if (QApplication::arguments().contains(QStringLiteral("--wait-for-tray"))) {
        QDeadlineTimer deadline(10000);
        while (!QSystemTrayIcon::isSystemTrayAvailable() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }

    // What start-up does before the window service takes over.
    QQuickWindow window;
    window.setFlag(Qt::FramelessWindowHint);
    window.setColor(QColor(0x33, 0x66, 0xcc));
    window.resize(900, 600);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    window.setPosition(screen.x() + (screen.width() - 900) / 2, screen.y() + (screen.height() - 600) / 2);
    window.show();

    DesktopWindowManager manager(prefs);
    bool initialized = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
        if (initialized)
            return;
        initialized = true;
        // After the first frame, as start-up does; the tray follows once the content is drawn.
        auto task = manager.initialize(&window);
        Q_UNUSED(task);
        auto tray = manager.setUpTray();
        Q_UNUSED(tray);
        QTimer::singleShot(0, &app, [&] { report(&window, manager, QStringLiteral("ready")); });
    });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // The suite went away: do not linger.
            input.setEnabled(false);
            QCoreApplication::exit(3);
            return;
        }
        pending.append(buffer, int(n));
        for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
            const QString command = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            if (command == QLatin1String("close"))
                window.close();
            else if (command == QLatin1String("show") && manager.showAction())
                manager.showAction()->trigger();
            else if (command == QLatin1String("click") && manager.trayIcon())
                emit manager.trayIcon()->activated(QSystemTrayIcon::Trigger);
            else if (command == QLatin1String("exit") && manager.exitAction())
                manager.exitAction()->trigger();
            // What the command caused at once; what the X server does later, the suite asks
            // for with "state" until it shows.
            QTimer::singleShot(0, &app, [&, command] { report(&window, manager, command); });
        }
    });

    return QApplication::exec();
}
