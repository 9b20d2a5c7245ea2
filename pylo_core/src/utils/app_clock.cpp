/*
 * Computes the application's time from the real time and an override, and tells listeners of it.
 * nowMicros derives the time afresh on each call from the stored state, so the timer only
 * announces time and never advances it. The setters change the mode fields first, then restart the
 * timer, push the new time and save, since those steps read the fields. Times are microseconds in
 * memory but whole milliseconds in the store, where the offset is in seconds. Fixed and offset
 * modes are entered only through loadFromStorage.
 */
#include "utils/app_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/log_channels.h"
#include "platform/preferences_store.h"

namespace pylo::core {

namespace {

// The widest moment the stored keys may name: 100,000,000 days either side of the epoch. Stored
// values beyond it are treated as absent, so a damaged preferences file cannot stop start-up, and
// every sum below stays inside 64 bits.
constexpr qint64 kMaxMillis = 8'640'000'000'000'000LL;
// This is 8.64e18, which still fits a signed 64-bit integer, whose top is about 9.22e18.
constexpr qint64 kMaxMicros = kMaxMillis * 1000;
constexpr qint64 kMaxOffsetSeconds = kMaxMillis / 1000;

// Plain division rounds toward zero; this rounds down, so moments before the epoch fall into the
// right millisecond: -1500 by 1000 gives -2, not -1.
qint64 floorDiv(qint64 value, qint64 divisor) {
    qint64 q = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --q;
    return q;
}

// The limits are compared in floating point first, because converting a value too large for qint64
// is undefined.
qint64 clampMicros(long double value) {
    if (value > static_cast<long double>(kMaxMicros))
        return kMaxMicros;
    if (value < -static_cast<long double>(kMaxMicros))
        return -kMaxMicros;
    return static_cast<qint64>(value);
}

// Takes milliseconds from the store but returns microseconds. The range check must come before the
// multiplication, which could otherwise overflow.
std::optional<qint64> storedMillis(const PreferencesStore &prefs, const QString &key) {
    const auto value = prefs.getInt(key);
    if (!value)
        return std::nullopt;
    if (*value > kMaxMillis || *value < -kMaxMillis) {
        qCWarning(lcClock) << "Stored time" << key << "is out of range; ignored";
        return std::nullopt;
    }
    return *value * 1000;
}

} // namespace

RealTimeSource systemRealTime() {
    return [] {
        using namespace std::chrono;
        return qint64(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    };
}

AppClock::AppClock(std::shared_ptr<PreferencesStore> prefs, RealTimeSource realTime, QObject *parent)
    : QObject(parent), m_realTime(realTime ? std::move(realTime) : systemRealTime()) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AppClock::push);
    setPrefs(std::move(prefs));
    restartTimer();
}

AppClock::~AppClock() = default;

QDateTime AppClock::toDateTime(Micros micros) { return QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000)); }

AppClock::Micros AppClock::toMicros(const QDateTime &time) { return time.toMSecsSinceEpoch() * 1000; }

QDateTime AppClock::now() const { return toDateTime(nowMicros()); }

AppClock::Micros AppClock::nowMicros() const {
    const Micros real = m_realTime();
    // The simulated pair wins over a fixed moment, and that over the offset. With base 100 s, set
    // at real 50 s and a speed of 2, a real time of 53 s gives 100 + 3 * 2 = 106 s.
    if (m_virtualBase && m_virtualSetAt) {
        const long double elapsed = static_cast<long double>(real) - static_cast<long double>(*m_virtualSetAt);
        const long double scaled = std::roundl(elapsed * static_cast<long double>(m_multiplier));
        return clampMicros(static_cast<long double>(*m_virtualBase) + scaled);
    }
    if (m_fixedTime)
        return *m_fixedTime;
    return clampMicros(static_cast<long double>(real) + static_cast<long double>(m_offset));
}

bool AppClock::isOverridden() const {
    if (m_virtualBase || m_fixedTime)
        return true;
    return m_offset != 0 || !(m_multiplier == 1.0);
}

AppClock::Mode AppClock::mode() const {
    if (m_virtualBase && m_virtualSetAt)
        return Mode::Simulated;
    if (m_fixedTime)
        return Mode::Fixed;
    if (m_offset != 0)
        return Mode::Offset;
    return Mode::Real;
}

bool AppClock::isAcceptedMultiplier(double multiplier) {
    return std::isfinite(multiplier) && multiplier > 0.0 && multiplier <= kMaxMultiplier;
}

bool AppClock::setSimulatedTime(const QDateTime &time, double multiplier) {
    if (!time.isValid()) {
        qCWarning(lcClock) << "Invalid simulated time ignored";
        return false;
    }
    return setSimulatedTimeMicros(toMicros(time), multiplier);
}

bool AppClock::setSimulatedTimeMicros(Micros time, double multiplier) {
    if (!isAcceptedMultiplier(multiplier)) {
        qCWarning(lcClock) << "Time multiplier" << multiplier << "refused";
        return false;
    }
    m_fixedTime.reset();
    m_offset = 0;
    // Kept within the range storedMillis accepts, so a saved moment can be loaded again.
    m_virtualBase = std::clamp(time, -kMaxMicros, kMaxMicros);
    m_virtualSetAt = m_realTime();
    m_multiplier = multiplier;
    restartTimer();
    push();
    save();
    return true;
}

bool AppClock::setMultiplier(double multiplier) {
    if (!isAcceptedMultiplier(multiplier)) {
        qCWarning(lcClock) << "Time multiplier" << multiplier << "refused";
        return false;
    }
    // Must be read before the fields change, or the new speed would apply to time already passed:
    // after 10 s at x2 from zero the clock shows 20 s, and going to x5 continues from 20 s instead
    // of jumping to 50 s.
    const Micros shown = nowMicros();
    m_virtualSetAt = m_realTime();
    m_virtualBase = shown;
    // Simulated mode wins over the other two, which would only linger unseen.
    m_fixedTime.reset();
    m_offset = 0;
    m_multiplier = multiplier;
    restartTimer();
    push();
    save();
    return true;
}

// loadFromStorage passes false, so that finding the override switched off does not write to the
// store it has just read.
void AppClock::reset(bool saveState) {
    m_fixedTime.reset();
    m_virtualBase.reset();
    m_virtualSetAt.reset();
    m_offset = 0;
    m_multiplier = 1.0;
    restartTimer();
    push();
    if (saveState)
        save();
}

void AppClock::setPrefs(std::shared_ptr<PreferencesStore> prefs) { loadFromStorage(std::move(prefs)); }

void AppClock::loadFromStorage(std::shared_ptr<PreferencesStore> prefs) {
    m_prefs = std::move(prefs);
    if (!m_prefs || m_prefs->getBool(kEnabledKey) != true) {
        reset(false);
        return;
    }
    const PreferencesStore &p = *m_prefs;
    // The integer read is the fallback for a speed held as a whole number.
    if (const auto m = p.getDouble(kMultiplierKey))
        m_multiplier = *m;
    else if (const auto i = p.getInt(kMultiplierKey))
        m_multiplier = double(*i);
    else
        m_multiplier = 1.0;
    if (!isAcceptedMultiplier(m_multiplier)) {
        qCWarning(lcClock) << "Stored time multiplier" << m_multiplier << "is no speed; x1 instead";
        m_multiplier = 1.0;
    }

    const QString mode = p.getString(kModeKey).value_or(QString());
    if (mode == QLatin1String("simulated")) {
        const auto base = storedMillis(p, kVirtualBaseKey);
        const auto setAt = storedMillis(p, kVirtualSetAtKey);
        // Both are needed, as the speed applies to the real time passed since setAt. That includes
        // time while the application was closed: an hour away at x2 moves the clock two hours on.
        if (base && setAt) {
            m_virtualBase = base;
            m_virtualSetAt = setAt;
            m_fixedTime.reset();
            m_offset = 0;
        }
    } else if (mode == QLatin1String("fixed")) {
        if (const auto fixed = storedMillis(p, kFixedTimeKey)) {
            m_fixedTime = fixed;
            m_virtualBase.reset();
            m_virtualSetAt.reset();
            m_offset = 0;
        }
    } else if (mode == QLatin1String("offset")) {
        const auto seconds = p.getInt(kOffsetKey);
        // Checked before the multiplication below; the largest accepted value, 8.64e12 seconds,
        // becomes 8.64e18 microseconds and still fits.
        if (seconds && (*seconds > kMaxOffsetSeconds || *seconds < -kMaxOffsetSeconds)) {
            qCWarning(lcClock) << "Stored time offset is out of range; ignored";
        } else if (seconds) {
            m_offset = *seconds * 1'000'000;
            m_virtualBase.reset();
            m_virtualSetAt.reset();
            m_fixedTime.reset();
        }
    }
    restartTimer();
    push();
}

// Starting again begins a full interval, so the next tick comes one whole interval after a change.
void AppClock::restartTimer() {
    m_timer.stop();
    m_timer.setInterval(m_multiplier > 1.0 ? 500 : 1000);
    m_timer.start();
}

void AppClock::push() {
    if (m_ticks.hasListeners())
        m_ticks.add(now());
}

void AppClock::save() {
    if (!m_prefs)
        return;
    // One change of the clock is one rewrite of the preferences file, whatever it touches.
    PreferencesBatch batch;
    // With nothing overridden the details are removed too, so no old mode or moment stays behind
    // the cleared flag.
    if (!isOverridden()) {
        batch.setBool(kEnabledKey, false);
        for (const QString &key : {kModeKey, kVirtualBaseKey, kVirtualSetAtKey, kMultiplierKey, kFixedTimeKey, kOffsetKey})
            batch.remove(key);
        m_prefs->write(batch);
        return;
    }
    batch.setBool(kEnabledKey, true);
    batch.setDouble(kMultiplierKey, m_multiplier);
    if (m_virtualBase && m_virtualSetAt) {
        batch.setString(kModeKey, QStringLiteral("simulated"));
        // The store keeps milliseconds, so the part below one is dropped by rounding down, also
        // before the epoch.
        batch.setInt(kVirtualBaseKey, floorDiv(*m_virtualBase, 1000));
        batch.setInt(kVirtualSetAtKey, floorDiv(*m_virtualSetAt, 1000));
        batch.remove(kFixedTimeKey);
        batch.remove(kOffsetKey);
    } else if (m_fixedTime) {
        batch.setString(kModeKey, QStringLiteral("fixed"));
        batch.setInt(kFixedTimeKey, floorDiv(*m_fixedTime, 1000));
        batch.remove(kVirtualBaseKey);
        batch.remove(kVirtualSetAtKey);
        batch.remove(kOffsetKey);
    } else if (m_offset != 0) {
        batch.setString(kModeKey, QStringLiteral("offset"));
        batch.setInt(kOffsetKey, m_offset / 1'000'000);
        batch.remove(kVirtualBaseKey);
        batch.remove(kVirtualSetAtKey);
        batch.remove(kFixedTimeKey);
    }
    m_prefs->write(batch);
}

} // namespace pylo::core
