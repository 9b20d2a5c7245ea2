#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include "utils/stream.h"

namespace pylo::core {

class PreferencesStore;

// The real time in microseconds since the Unix epoch. The clock reads it through this, so a test
// decides what "real now" is.
using RealTimeSource = std::function<qint64()>;
RealTimeSource systemRealTime();

// The application's one notion of "now": real time, real time plus an offset, a fixed moment, or
// a simulated time that runs from a chosen moment at a multiple of real speed (time travel). The
// state is kept in microseconds and survives restarts through the preferences store.
class AppClock final : public QObject {
    Q_OBJECT
public:
    // Microseconds since the Unix epoch, the clock's inner unit.
    using Micros = qint64;

    static inline const QString kEnabledKey = QStringLiteral("time_travel_enabled");
    static inline const QString kModeKey = QStringLiteral("time_travel_mode");
    static inline const QString kMultiplierKey = QStringLiteral("time_travel_multiplier");
    static inline const QString kVirtualBaseKey = QStringLiteral("time_travel_virtual_base_ms");
    static inline const QString kVirtualSetAtKey = QStringLiteral("time_travel_virtual_set_at_ms");
    static inline const QString kFixedTimeKey = QStringLiteral("time_travel_fixed_time_ms");
    static inline const QString kOffsetKey = QStringLiteral("time_travel_offset_seconds");

    enum class Mode { Real, Simulated, Fixed, Offset };

    // The fastest the simulated time may run: a million times real speed keeps years of use
    // inside the calendar. Slower than a standstill, backwards, infinite or not a number is no
    // speed at all.
    static constexpr double kMaxMultiplier = 1'000'000.0;
    static bool isAcceptedMultiplier(double multiplier);

    explicit AppClock(std::shared_ptr<PreferencesStore> prefs, RealTimeSource realTime = systemRealTime(),
                      QObject *parent = nullptr);
    ~AppClock() override;

    // The application time, local, to the millisecond.
    QDateTime now() const;
    Micros nowMicros() const;
    bool isOverridden() const;
    Mode mode() const;
    double multiplier() const { return m_multiplier; }

    // The application time on every tick (every 500 ms above x1, every second otherwise) and after
    // every change; a listener gets only what comes after it joined.
    Stream<QDateTime> onTick() const { return m_ticks.stream(); }
    std::chrono::milliseconds tickInterval() const { return std::chrono::milliseconds(m_timer.interval()); }

    // Simulated time from `time`, running at `multiplier` times real speed from now on. A
    // multiplier that isAcceptedMultiplier() refuses (or an invalid time) changes nothing and
    // answers false.
    bool setSimulatedTime(const QDateTime &time, double multiplier = 1.0);
    bool setSimulatedTimeMicros(Micros time, double multiplier = 1.0);
    // Continues from the moment the clock shows now, at the new speed (always simulated mode);
    // a refused multiplier changes nothing and answers false.
    bool setMultiplier(double multiplier);
    void reset(bool save = true);

    void setPrefs(std::shared_ptr<PreferencesStore> prefs);
    void loadFromStorage(std::shared_ptr<PreferencesStore> prefs);

    static QDateTime toDateTime(Micros micros);
    static Micros toMicros(const QDateTime &time);

private:
    void restartTimer();
    void push();
    void save();

    RealTimeSource m_realTime;
    std::optional<Micros> m_fixedTime;
    std::optional<Micros> m_virtualBase;
    std::optional<Micros> m_virtualSetAt;
    Micros m_offset = 0;
    double m_multiplier = 1.0;
    std::shared_ptr<PreferencesStore> m_prefs;
    StreamController<QDateTime> m_ticks;
    QTimer m_timer;
};

} // namespace pylo::core
