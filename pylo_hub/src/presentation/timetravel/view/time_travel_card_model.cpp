/*
 * Drives the application clock from a compact card and shows its state. Getters read the clock
 * afresh, and its ticks are passed on as clockChanged so QML reads them again. Presets and picked
 * moments go straight to the clock; the model keeps no copy.
 */
#include "presentation/timetravel/view/time_travel_card_model.h"

#include "core/utils/russian_calendar.h"
#include "utils/app_clock.h"

namespace pylo::hub {

// An empty computer function falls back to the system clock, so m_computer can be called without a
// check.
TimeTravelCardModel::TimeTravelCardModel(std::shared_ptr<core::AppClock> clock, ComputerClock computer, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_computer(computer ? std::move(computer) : systemComputerClock()) {
    m_ticks = m_clock->onTick().listen([this](const QDateTime &) { emit clockChanged(); });
}

TimeTravelCardModel::~TimeTravelCardModel() = default;

QString TimeTravelCardModel::timeLine() const { return QStringLiteral("Текущее время: ") + formatCardTime(m_clock->now()); }

bool TimeTravelCardModel::active() const { return m_clock->isOverridden(); }

QDateTime TimeTravelCardModel::now() const { return m_clock->now(); }

// The order is a contract with applyPreset, which works by index: 0 to 3 are the May times, 4 is
// Monday 19:00, 5 is Sunday 12:00, and 6 opens the picker.
QStringList TimeTravelCardModel::presets() const {
    return {QStringLiteral("25 мая 07:50"),         QStringLiteral("25 мая 08:30"),    QStringLiteral("25 мая 09:34"),
            QStringLiteral("25 мая 10:29"),         QStringLiteral("19:00 После пар"), fullDayName(7),
            QStringLiteral("Выбрать дата/время...")};
}

void TimeTravelCardModel::applyPreset(int index) {
    // Uses the computer's date, so an earlier jump to another year does not shift the next preset.
    const QDate today = m_computer().date();
    static constexpr int kMayTimes[][2] = {{7, 50}, {8, 30}, {9, 34}, {10, 29}};
    QDateTime target;
    if (index >= 0 && index < 4)
        target = mayTwentyFifth(today, kMayTimes[index][0], kMayTimes[index][1]);
    else if (index == 4)
        target = weekPreset(today, 1, 19);
    else if (index == 5)
        target = weekPreset(today, 7, 12);
    else
        return;
    m_clock->setSimulatedTime(target);
}

void TimeTravelCardModel::pickDateTime(QDate date, int hour, int minute) {
    const QTime time(hour, minute, 0);
    // An impossible date or time, such as hour 24, leaves the clock untouched.
    if (!date.isValid() || !time.isValid())
        return;
    m_clock->setSimulatedTime(QDateTime(date, time));
}

void TimeTravelCardModel::reset() { m_clock->reset(); }

} // namespace pylo::hub
