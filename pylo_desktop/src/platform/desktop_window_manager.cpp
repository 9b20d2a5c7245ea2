/*
 * Runs the application's window by watching it from outside: an event filter turns close requests
 * into hiding or minimising, and moves and resizes into a delayed save of the geometry. The
 * asynchronous methods are thin shells that call a synchronous helper and finish without
 * suspending; the tray menu, the tray click and the filter use the same helpers. The window must
 * be handed over through initialize first, since the helpers do nothing or log a warning without
 * it. Restoring, saving and setting up the tray catch their own errors and log them.
 */
#include "platform/desktop_window_manager.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>

#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "platform/preferences_store.h"

namespace pylo::core {

namespace {

// A number may have been stored as a double or as an integer, so both are tried: an integer 900
// comes back as 900.0, and a key found as neither gives an empty result.
std::optional<double> storedReal(const PreferencesStore &prefs, const QString &key) {
    if (const auto d = prefs.getDouble(key))
        return d;
    if (const auto i = prefs.getInt(key))
        return double(*i);
    return std::nullopt;
}

QString describe(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

DesktopWindowManager::DesktopWindowManager(std::shared_ptr<PreferencesStore> prefs, QObject *parent)
    : DesktopWindowContract(parent), m_prefs(std::move(prefs)) {
    // Must run before the first move or resize, because the save delay is measured from this
    // clock.
    m_stopwatch.start();
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &DesktopWindowManager::onSaveTimer);
}

// The window may outlive this object or be gone already; the QPointer is null in the second case,
// and in the first the filter has to come off.
DesktopWindowManager::~DesktopWindowManager() {
    disconnect(m_stateConnection);
    if (m_window)
        m_window->removeEventFilter(this);
    // The icon goes before its menu, so the tray never points at a deleted menu.
    m_tray.reset();
    m_menu.reset();
}

// Asked afresh on every hide, so a tray that disappears during the run makes the window minimise
// from then on.
bool DesktopWindowManager::hasTray() const {
    return m_tray && m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

// A null window throws inside the coroutine, so the error reaches whoever awaits the task. A
// second call lets go of the earlier window first, so that its events no longer count.
QCoro::Task<void> DesktopWindowManager::initialize(QWindow *window) {
    if (!window)
        throw StateError("DesktopWindowManager::initialize needs a window");
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_stateConnection);
    m_window = window;
    // The filter is both the listener of window events and the close prevention: a close
    // request reaches it before the window and is refused there.
    window->installEventFilter(this);
    m_stateConnection = connect(window, &QWindow::windowStateChanged, this, &DesktopWindowManager::onWindowStateChanged);
    // The signal reports only changes, so a window that is maximised already has to be announced
    // here.
    onWindowStateChanged();
    restoreNow();
    co_return;
}

QCoro::Task<void> DesktopWindowManager::setUpTray() {
    // The flag is set before the attempt, so a failed set-up is not tried again either.
    if (!std::exchange(m_trayAsked, true))
        putUpTray();
    co_return;
}

QCoro::Task<void> DesktopWindowManager::restoreGeometry() {
    restoreNow();
    co_return;
}

QCoro::Task<void> DesktopWindowManager::persistGeometry() {
    persistNow();
    co_return;
}

QCoro::Task<void> DesktopWindowManager::minimizeToTray() {
    hideOrMinimize();
    co_return;
}

QCoro::Task<void> DesktopWindowManager::showFromTray() {
    showNow();
    co_return;
}

bool DesktopWindowManager::isMaximized() const { return m_maximized; }

void DesktopWindowManager::maximize() { actOnWindow(&QWindow::showMaximized); }

void DesktopWindowManager::unmaximize() { actOnWindow(&QWindow::showNormal); }

void DesktopWindowManager::minimize() { actOnWindow(&QWindow::showMinimized); }

void DesktopWindowManager::startSystemMove() {
    if (m_window)
        m_window->startSystemMove();
}

void DesktopWindowManager::actOnWindow(void (QWindow::*action)()) {
    // QPointer has no ->* operator, hence the raw pointer.
    if (m_window)
        (m_window.data()->*action)();
}

void DesktopWindowManager::onWindowStateChanged() {
    // A maximised window that is minimised stays maximised: it comes back at full size.
    const bool maximized = m_window && m_window->windowStates().testFlag(Qt::WindowMaximized);
    if (maximized == m_maximized)
        return;
    // Stored before the signal goes out, so a slot that calls isMaximized() gets the new value.
    m_maximized = maximized;
    emit maximizedChanged(maximized);
}

bool DesktopWindowManager::meetsAScreen(const QRect &rect) {
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        if (screen->availableGeometry().intersects(rect))
            return true;
    return false;
}

void DesktopWindowManager::restoreNow() {
    try {
        if (!m_window)
            throw StateError("no window");
        if (!m_prefs)
            throw StateError("no preferences store");
        const auto x = storedReal(*m_prefs, kXKey);
        const auto y = storedReal(*m_prefs, kYKey);
        const auto w = storedReal(*m_prefs, kWidthKey);
        const auto h = storedReal(*m_prefs, kHeightKey);
        // All four values or none: a first run, or a partly stored place, keeps the start-up
        // geometry without a warning.
        if (!x || !y || !w || !h)
            return;
        // Checked before rounding, since a NaN or a huge double does not fit the int that qRound
        // returns.
        const double limit = 1e6;
        for (double v : {*x, *y, *w, *h})
            if (!std::isfinite(v) || std::abs(v) > limit)
                throw std::runtime_error("the saved geometry holds an impossible value");
        const QRect rect(qRound(*x), qRound(*y), qRound(*w), qRound(*h));
        if (rect.width() <= 0 || rect.height() <= 0)
            throw std::runtime_error("the saved geometry has no area");
        // A monitor that was unplugged or a changed resolution would leave a frameless window
        // where nobody can reach it; the start-up position stays then.
        if (!meetsAScreen(rect)) {
            qCDebug(lcDesktopWindow).noquote()
                << "⚠️ Saved window geometry lies outside every screen; keeping the default position";
            return;
        }
        m_window->setGeometry(rect);
    } catch (const std::exception &e) {
        qCWarning(lcDesktopWindow).noquote() << QStringLiteral("⚠️ Failed to restore window geometry: ") + describe(e);
    }
}

void DesktopWindowManager::persistNow() {
    try {
        if (!m_window)
            throw StateError("no window");
        if (!m_prefs)
            throw StateError("no preferences store");
        // A minimised window reports no useful place (Windows parks it at -32000).
        if (m_window->windowStates() & Qt::WindowMinimized)
            return;
        const QRect g = m_window->geometry();
        // One rewrite of the preferences file for the whole place.
        m_prefs->write(PreferencesBatch()
                           .setDouble(kXKey, g.left())
                           .setDouble(kYKey, g.top())
                           .setDouble(kWidthKey, g.width())
                           .setDouble(kHeightKey, g.height()));
    } catch (const std::exception &e) {
        qCWarning(lcDesktopWindow).noquote() << QStringLiteral("⚠️ Failed to persist window geometry: ") + describe(e);
    }
}

void DesktopWindowManager::hideOrMinimize() {
    if (!m_window)
        return;
    if (hasTray()) {
        m_window->hide();
        return;
    }
    // Hidden without a tray icon, the window could never come back.
    if (!m_toldNoTray) {
        // Logged once per run, though every later close request takes this path again.
        m_toldNoTray = true;
        qCWarning(lcDesktopWindow).noquote() << "⚠️ No system tray: the window is minimised instead of hidden";
    }
    m_window->showMinimized();
}

void DesktopWindowManager::showNow() {
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // Only the minimised bit is cleared, so a window both minimised and maximised comes back
    // maximised.
    if (states & Qt::WindowMinimized)
        m_window->setWindowStates(states & ~Qt::WindowMinimized);
    // Not show(): it would also take a maximised window back to its normal size.
    m_window->setVisible(true);
    m_window->raise();
    m_window->requestActivate();
}

void DesktopWindowManager::putUpTray() {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Created ahead of the checks; each failure below throws, and the catch block removes whatever
    // exists by then.
    m_tray = std::make_unique<QSystemTrayIcon>();
    try {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            throw std::runtime_error("no system tray on this desktop");
        const QIcon icon(kIconPath);
        // An unreadable icon file raises no error in Qt; it shows only as an icon without sizes.
        if (icon.availableSizes().isEmpty())
            throw std::runtime_error("the icon assets/icons/app_icon.ico cannot be read");
        m_tray->setIcon(icon);

        m_menu = std::make_unique<QMenu>();
        m_showAction = m_menu->addAction(kShowText);
        m_menu->addSeparator();
        m_exitAction = m_menu->addAction(kExitText);
        connect(m_showAction, &QAction::triggered, this, [this] { showNow(); });
        // Leaves the event loop directly, because closing the window would be refused by the event
        // filter.
        connect(m_exitAction, &QAction::triggered, this, [] { QCoreApplication::exit(0); });
        m_tray->setContextMenu(m_menu.get());

        connect(m_tray.get(), &QSystemTrayIcon::activated, this, &DesktopWindowManager::onTrayActivated);
        m_tray->show();
        // With the window hidden, the tray's menu may be the last window that closes.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    } catch (const std::exception &e) {
        qCWarning(lcDesktopWindow).noquote() << QStringLiteral("⚠️ System tray initialization failed: ") + describe(e);
        // The menu owns both actions, so these pointers must not survive its deletion.
        m_showAction = nullptr;
        m_exitAction = nullptr;
        m_tray.reset();
        m_menu.reset();
    }
}

void DesktopWindowManager::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    // A plain click shows the window; other reasons are ignored, and the context menu opens
    // through the tray icon itself.
    if (reason == QSystemTrayIcon::Trigger)
        showNow();
}

bool DesktopWindowManager::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close:
            // Ignoring the event tells Qt that the close was refused, and returning true keeps it
            // from the window. Moves and resizes are only observed and travel on.
            event->ignore();
            hideOrMinimize();
            return true;
        case QEvent::Move:
        case QEvent::Resize:
            onGeometryEvent();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Called many times during a drag, so a running timer is left alone and only the time of the
// latest event is noted.
void DesktopWindowManager::onGeometryEvent() {
    m_lastEventMs = m_stopwatch.elapsed();
    if (!m_saveTimer.isActive())
        m_saveTimer.start(kSaveDelay);
}

void DesktopWindowManager::onSaveTimer() {
    // Saves once the window has been still for the full delay. With events at 0 and 300 ms, the
    // timer fires at 500, finds 200 ms of quiet, waits another 300 and saves at 800.
    const qint64 since = m_stopwatch.elapsed() - m_lastEventMs;
    const qint64 delay = kSaveDelay.count();
    if (since < delay) {
        m_saveTimer.start(std::chrono::milliseconds(delay - since));
        return;
    }
    persistNow();
}

} // namespace pylo::core
