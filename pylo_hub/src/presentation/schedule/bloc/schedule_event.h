#pragma once

#include <string_view>
#include <variant>

#include <QString>

#include "domain/entities/schedule_week.h"

namespace pylo::hub {

// Load the week `weekOffset` weeks from the current one: cache first, then sync and watch. A
// navigation load gives way to a later navigation target.
struct LoadWeek {
    static constexpr std::string_view typeName = "LoadWeek";
    qint64 weekOffset = 0;
    bool isNavigation = false;
    friend bool operator==(const LoadWeek &, const LoadWeek &) = default;
    QString textForm() const {
        return QStringLiteral("LoadWeek(weekOffset: %1, isNavigation: %2)").arg(weekOffset).arg(isNavigation);
    }
};

// Select day 0 (Monday) to 5 (Saturday) of the shown week.
struct ChangeDay {
    static constexpr std::string_view typeName = "ChangeDay";
    int index = 0;
    friend bool operator==(const ChangeDay &, const ChangeDay &) = default;
    QString textForm() const { return QStringLiteral("ChangeDay(index: %1)").arg(index); }
};

struct ChangeWeekOffset {
    static constexpr std::string_view typeName = "ChangeWeekOffset";
    qint64 delta = 0;
    friend bool operator==(const ChangeWeekOffset &, const ChangeWeekOffset &) = default;
    QString textForm() const { return QStringLiteral("ChangeWeekOffset(delta: %1)").arg(delta); }
};

// Drop the weeks held in memory and sync the shown one again; the stored weeks stay.
struct RefreshSchedule {
    static constexpr std::string_view typeName = "RefreshSchedule";
    friend bool operator==(const RefreshSchedule &, const RefreshSchedule &) = default;
};

// The watched stored week changed.
struct ScheduleUpdated {
    static constexpr std::string_view typeName = "ScheduleUpdated";
    ScheduleWeek week;
    qint64 weekOffset = 0;
    friend bool operator==(const ScheduleUpdated &, const ScheduleUpdated &) = default;
    QString textForm() const { return QStringLiteral("ScheduleUpdated(weekOffset: %1)").arg(weekOffset); }
};

struct ScheduleSyncCompleted {
    static constexpr std::string_view typeName = "ScheduleSyncCompleted";
    qint64 weekOffset = 0;
    friend bool operator==(const ScheduleSyncCompleted &, const ScheduleSyncCompleted &) = default;
    QString textForm() const { return QStringLiteral("ScheduleSyncCompleted(weekOffset: %1)").arg(weekOffset); }
};

// A sync or the week watch failed.
struct ScheduleSyncFailed {
    static constexpr std::string_view typeName = "ScheduleSyncFailed";
    QString message;
    qint64 weekOffset = 0;
    friend bool operator==(const ScheduleSyncFailed &, const ScheduleSyncFailed &) = default;
    QString textForm() const {
        return QStringLiteral("ScheduleSyncFailed(message: %1, weekOffset: %2)").arg(message).arg(weekOffset);
    }
};

struct ConnectivityChanged {
    static constexpr std::string_view typeName = "ConnectivityChanged";
    bool isOnline = false;
    friend bool operator==(const ConnectivityChanged &, const ConnectivityChanged &) = default;
    QString textForm() const { return QStringLiteral("ConnectivityChanged(isOnline: %1)").arg(isOnline); }
};

struct HideRestoredBanner {
    static constexpr std::string_view typeName = "HideRestoredBanner";
    friend bool operator==(const HideRestoredBanner &, const HideRestoredBanner &) = default;
};

using ScheduleEvent = std::variant<LoadWeek, ChangeDay, ChangeWeekOffset, RefreshSchedule, ScheduleUpdated,
                                   ScheduleSyncCompleted, ScheduleSyncFailed, ConnectivityChanged, HideRestoredBanner>;

} // namespace pylo::hub
