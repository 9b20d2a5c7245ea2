/*
 * Keeps the time-travel page's composed moment, speed and field text, and passes them to the
 * application clock. Picking a date or time changes the composed moment alone; start() sends it to
 * the clock, while a preset does both at once. Speeds from chips and from the field meet in
 * takeMultiplier, which keeps number, text and clock in agreement. The clock's ticks refresh the
 * live texts but leave the composed moment alone.
 */
#include "presentation/timetravel/view/time_travel_view_model.h"

#include "core/utils/russian_calendar.h"
#include "utils/app_clock.h"

namespace pylo::hub {

namespace {

struct Speed {
    const char16_t *label;
    double value;
};
// The values are compared exactly by isChipSelected, so typing "60" in the field also selects the
// 60× chip.
constexpr Speed kSpeeds[] = {{u"1× (Реальная)", 1},       {u"2×", 2}, {u"5×", 5}, {u"10×", 10}, {u"60× (1с = 1мин)", 60},
                             {u"3600× (1с = 1час)", 3600}};

struct Preset {
    const char16_t *label;
    const char *icon;
};
// The order must match the cases of applyPreset, which receives a place in this list.
constexpr Preset kPresets[] = {{u"Пн 08:00:00 (1 пара)", "school"},
                               {u"Ср 12:00:00 (Перерыв)", "coffee"},
                               {u"Пт 16:00:00 (Конец пар)", "home"},
                               {u"Сессия (25 мая 09:00:00)", "assignment"}};

} // namespace

TimeTravelViewModel::TimeTravelViewModel(std::shared_ptr<core::AppClock> clock, ComputerClock computer, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_computer(computer ? std::move(computer) : systemComputerClock()) {
    // Starts from the application's time, not the computer's, so the page opens on the simulated
    // moment if one is running.
    m_selected = m_clock->now();
    // Drops the milliseconds, since the page composes and shows whole seconds.
    m_selected.setTime(QTime(m_selected.time().hour(), m_selected.time().minute(), m_selected.time().second()));
    m_multiplier = m_clock->multiplier();
    m_fieldText = multiplierFieldText(m_multiplier);
    // The callback captures this, so the subscription is kept in a member beside the model's other
    // state.
    m_ticks = m_clock->onTick().listen([this](const QDateTime &) { emit clockChanged(); });
}

TimeTravelViewModel::~TimeTravelViewModel() = default;

QString TimeTravelViewModel::nowText() const { return formatTravelTime(m_clock->now()); }

QString TimeTravelViewModel::nowWeekday() const { return fullDayName(m_clock->now().date().dayOfWeek()); }

bool TimeTravelViewModel::overridden() const { return m_clock->isOverridden(); }

QString TimeTravelViewModel::badgeText() const {
    // The speed in the badge is the clock's own, which can differ from the page's m_multiplier.
    if (!m_clock->isOverridden())
        return kRealBadge;
    return QStringLiteral("СИМУЛЯЦИЯ (%1×)").arg(formatMultiplier(m_clock->multiplier()));
}

void TimeTravelViewModel::setFieldText(const QString &text) {
    // Unchanged text emits nothing, which stops a two-way binding with the input field from
    // looping.
    if (m_fieldText == text)
        return;
    m_fieldText = text;
    emit fieldTextChanged();
}

QVariantList TimeTravelViewModel::speedChips() const {
    QVariantList chips;
    for (const Speed &s : kSpeeds)
        chips.append(
            QVariantMap{{QStringLiteral("label"), QString::fromUtf16(s.label)}, {QStringLiteral("value"), s.value}});
    return chips;
}

QVariantList TimeTravelViewModel::presets() const {
    QVariantList list;
    for (const Preset &p : kPresets)
        list.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf16(p.label)},
                                {QStringLiteral("icon"), QString::fromLatin1(p.icon)}});
    return list;
}

QString TimeTravelViewModel::start() {
    // The moment stays composed afterwards, so pressing start again returns the clock to the same
    // time.
    m_clock->setSimulatedTime(m_selected, m_multiplier);
    return QStringLiteral("Установлено виртуальное время: %1 (%2×)")
        .arg(formatTravelTime(m_selected), formatMultiplier(m_multiplier));
}

// Takes a speed already checked by the caller; both chooseSpeed and applyField test it first.
void TimeTravelViewModel::takeMultiplier(double multiplier) {
    if (m_multiplier != multiplier) {
        m_multiplier = multiplier;
        emit multiplierChanged();
    }
    // Runs even when the speed is unchanged, so that the field is tidied: "2.50" becomes "2.5".
    setFieldText(multiplierFieldText(multiplier));
    // Without time travel the speed just waits in m_multiplier until start() or a preset uses it.
    if (m_clock->isOverridden())
        m_clock->setMultiplier(multiplier);
}

void TimeTravelViewModel::chooseSpeed(double multiplier) {
    if (!core::AppClock::isAcceptedMultiplier(multiplier))
        return;
    takeMultiplier(multiplier);
}

bool TimeTravelViewModel::applyField() {
    const auto value = parseMultiplierText(m_fieldText);
    // A rejected text stays in the field, so the user can correct it.
    if (!value)
        return false;
    takeMultiplier(*value);
    return true;
}

void TimeTravelViewModel::applyPreset(int index) {
    // Weeks and years are counted from the computer's date, so presets do not drift with the
    // simulated time.
    const QDate today = m_computer().date();
    QDateTime target;
    switch (index) {
    case 0:
        target = weekPreset(today, 1, 8);
        break;
    case 1:
        target = weekPreset(today, 3, 12);
        break;
    case 2:
        target = weekPreset(today, 5, 16);
        break;
    case 3:
        target = mayTwentyFifth(today, 9, 0);
        break;
    default:
        // An unknown index returns before anything is changed or signalled.
        return;
    }
    m_selected = target;
    emit selectedChanged();
    // Unlike the card's presets, these run at the page's chosen speed.
    m_clock->setSimulatedTime(m_selected, m_multiplier);
}

QString TimeTravelViewModel::reset() {
    m_clock->reset();
    // Read once, so the date and time below belong to the same instant even around midnight.
    const QDateTime computer = m_computer();
    m_selected =
        QDateTime(computer.date(), QTime(computer.time().hour(), computer.time().minute(), computer.time().second()));
    emit selectedChanged();
    if (m_multiplier != 1.0) {
        m_multiplier = 1.0;
        emit multiplierChanged();
    }
    // The same text multiplierFieldText gives for 1.0; set outside the check above because the
    // field may hold unapplied typing.
    setFieldText(QStringLiteral("1"));
    return kResetMessage;
}

void TimeTravelViewModel::pickDate(QDate date) {
    // An invalid date is ignored, so m_selected keeps its last good value.
    if (!date.isValid())
        return;
    m_selected = QDateTime(date, m_selected.time());
    emit selectedChanged();
}

void TimeTravelViewModel::pickTime(int hour, int minute, int second) {
    const QTime time(hour, minute, second);
    // Rejects values outside the day, such as second 60, and keeps the earlier time.
    if (!time.isValid())
        return;
    m_selected = QDateTime(m_selected.date(), time);
    emit selectedChanged();
}

} // namespace pylo::hub
