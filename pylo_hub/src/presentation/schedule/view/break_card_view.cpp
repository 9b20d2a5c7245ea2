/*
 * Holds one break slot with its status and progress at a moment the caller passes, and signals
 * when they change. update stores a changed slot before it calls setNow, so the live values are
 * computed from the new slot.
 */
#include "presentation/schedule/view/break_card_view.h"

namespace pylo::hub {

BreakCardView::BreakCardView(CoffeeBreakSlot slot, const QDateTime &now, QObject *parent)
    : QObject(parent), m_slot(std::move(slot)) {
    // Reads m_slot because the parameter has been moved from.
    m_status = breakStatusAt(m_slot, now);
    m_progress = m_status.isRunning ? breakProgressAt(m_slot, now) : 0.0;
}

void BreakCardView::update(const CoffeeBreakSlot &slot, const QDateTime &now) {
    if (!(slot == m_slot)) {
        m_slot = slot;
        emit slotChanged();
    }
    setNow(now);
}

void BreakCardView::setNow(const QDateTime &now) {
    const BreakStatus status = breakStatusAt(m_slot, now);
    // Progress stays 0.0 outside the break, so ticks there emit nothing while the status is
    // unchanged.
    const double progress = status.isRunning ? breakProgressAt(m_slot, now) : 0.0;
    if (status == m_status && progress == m_progress)
        return;
    m_status = status;
    m_progress = progress;
    emit liveChanged();
}

} // namespace pylo::hub
