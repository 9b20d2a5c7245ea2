#pragma once

#include <QDateTime>
#include <QObject>
#include <QtQmlIntegration>

#include "presentation/schedule/utils/timetable_slots.h"
#include "presentation/schedule/view/schedule_view_texts.h"

namespace pylo::hub {

// A window of missing pairs as its card shows it. The full-size card of the lists and the grid
// takes its moment when its row is built or updated and has no timer; the timeline hands its
// own moment to the compact card on every tick.
class BreakCardView final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule's row lists")
    Q_PROPERTY(QString countChip READ countChip NOTIFY slotChanged)
    Q_PROPERTY(QString timesText READ timesText NOTIFY slotChanged)
    Q_PROPERTY(QString startTime READ startTime NOTIFY slotChanged)
    Q_PROPERTY(QString endTime READ endTime NOTIFY slotChanged)
    // Empty when the length is unknown.
    Q_PROPERTY(QString durationChip READ durationChip NOTIFY slotChanged)
    Q_PROPERTY(bool isPast READ isPast NOTIFY liveChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY liveChanged)
    Q_PROPERTY(double progress READ progress NOTIFY liveChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY slotChanged)

public:
    BreakCardView(CoffeeBreakSlot slot, const QDateTime &now, QObject *parent = nullptr);

    void update(const CoffeeBreakSlot &slot, const QDateTime &now);
    void setNow(const QDateTime &now);

    const CoffeeBreakSlot &breakSlot() const { return m_slot; }
    QString countChip() const { return m_slot.countLabel().toUpper(); }
    QString timesText() const { return breakTimesText(m_slot); }
    QString startTime() const { return m_slot.startTime; }
    QString endTime() const { return m_slot.endTime; }
    QString durationChip() const { return m_slot.durationText.value_or(QString()).toUpper(); }
    bool isPast() const { return m_status.isPast; }
    bool isRunning() const { return m_status.isRunning; }
    double progress() const { return m_progress; }
    QString accessibleName() const { return QStringLiteral("Coffee break, ") + timesText(); }

signals:
    void slotChanged();
    void liveChanged();

private:
    CoffeeBreakSlot m_slot;
    BreakStatus m_status;
    double m_progress = 0.0;
};

} // namespace pylo::hub
