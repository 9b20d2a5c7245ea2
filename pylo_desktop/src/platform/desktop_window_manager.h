#pragma once

#include <chrono>
#include <memory>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include "interfaces/desktop_window_contract.h"

class QAction;
class QMenu;

namespace pylo::core {

class PreferencesStore;

// DesktopWindowContract over a QWindow (the QML root's QQuickWindow) and a QSystemTrayIcon. The
// tray needs a QApplication; under a QGuiApplication, or on a desktop without a tray, the window
// is minimised where it would be hidden, so it can always be brought back.
class DesktopWindowManager final : public DesktopWindowContract {
    Q_OBJECT
public:
    static inline const QString kXKey = QStringLiteral("window_x");
    static inline const QString kYKey = QStringLiteral("window_y");
    static inline const QString kWidthKey = QStringLiteral("window_width");
    static inline const QString kHeightKey = QStringLiteral("window_height");
    static inline const QString kIconPath = QStringLiteral(":/assets/icons/app_icon.ico");
    static inline const QString kShowText = QStringLiteral("Показать Pylo Hub");
    static inline const QString kExitText = QStringLiteral("Выход");
    static constexpr std::chrono::milliseconds kSaveDelay{500};

    explicit DesktopWindowManager(std::shared_ptr<PreferencesStore> prefs, QObject *parent = nullptr);
    ~DesktopWindowManager() override;

    QCoro::Task<void> initialize(QWindow *window) override;
    QCoro::Task<void> setUpTray() override;
    QCoro::Task<void> restoreGeometry() override;
    QCoro::Task<void> persistGeometry() override;
    QCoro::Task<void> minimizeToTray() override;
    QCoro::Task<void> showFromTray() override;

    bool isMaximized() const override;
    void maximize() override;
    void unmaximize() override;
    void minimize() override;
    void startSystemMove() override;

    QWindow *window() const { return m_window; }
    // The tray's own objects; none until a tray set-up succeeded.
    QSystemTrayIcon *trayIcon() const { return m_tray.get(); }
    QAction *showAction() const { return m_showAction; }
    QAction *exitAction() const { return m_exitAction; }
    bool hasTray() const;
    // Whether a geometry save waits for the end of a burst of moves and resizes.
    bool hasPendingSave() const { return m_saveTimer.isActive(); }

    // Whether `rect` lies at least partly inside the available area of a connected screen.
    static bool meetsAScreen(const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreNow();
    void persistNow();
    void hideOrMinimize();
    void showNow();
    void putUpTray();
    void onGeometryEvent();
    void onSaveTimer();
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void onWindowStateChanged();
    // Nothing before a window was taken over, or after it went.
    void actOnWindow(void (QWindow::*action)());

    std::shared_ptr<PreferencesStore> m_prefs;
    QPointer<QWindow> m_window;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_showAction = nullptr;
    QAction *m_exitAction = nullptr;
    QTimer m_saveTimer;
    QElapsedTimer m_stopwatch;
    qint64 m_lastEventMs = 0;
    bool m_toldNoTray = false;
    bool m_trayAsked = false;
    bool m_maximized = false;
    QMetaObject::Connection m_stateConnection;
};

} // namespace pylo::core
