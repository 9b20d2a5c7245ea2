/*
 * Follows the window's active focus item and remembers the last one outside the overlay. When
 * focus drops to nothing or to the root item straight after being in a popup, a queued call gives
 * it back.
 */
#include "presentation/widgets/popup_focus_return.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <utility>

namespace pylo::hub {

namespace {

// Open popups live under the window's overlay item.
bool inOverlay(const QQuickItem *item) {
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (at->inherits("QQuickOverlay"))
            return true;
    return false;
}

} // namespace

void PopupFocusReturn::install(QQuickWindow *window) {
    if (window)
        new PopupFocusReturn(window);
}

PopupFocusReturn::PopupFocusReturn(QQuickWindow *window) : QObject(window), m_window(window) {
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &PopupFocusReturn::focusMoved);
}

void PopupFocusReturn::focusMoved() {
    QQuickItem *now = m_window->activeFocusItem();
    // The root item counts as nobody holding the keyboard.
    if (now && now != m_window->contentItem()) {
        if (inOverlay(now)) {
            m_inPopup = true;
        } else {
            m_inPopup = false;
            m_outside = now;
        }
        return;
    }
    // Reading the flag also clears it, so one popup visit leads to at most one return.
    if (!std::exchange(m_inPopup, false))
        return;
    // After the popup's own hand-over has finished; something may have claimed the keyboard.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QQuickItem *current = m_window->activeFocusItem();
            const bool unclaimed = !current || current == m_window->contentItem();
            // By now the item may be destroyed (the QPointer is null then), hidden, disabled or
            // moved to another window; focus is then left alone.
            if (unclaimed && m_outside && m_outside->isVisible() && m_outside->isEnabled() &&
                m_outside->window() == m_window)
                m_outside->forceActiveFocus(Qt::PopupFocusReason);
        },
        Qt::QueuedConnection);
}

} // namespace pylo::hub
