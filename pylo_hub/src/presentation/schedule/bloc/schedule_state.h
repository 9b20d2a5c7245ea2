#pragma once

#include <string_view>
#include <variant>

#include <QString>

#include "domain/entities/schedule_week.h"

namespace pylo::hub {

struct ScheduleInitial {
    static constexpr std::string_view typeName = "ScheduleInitial";
    qint64 weekOffset = 0;
    bool isTeacherSchedule = false;
    bool isOffline = false;
    bool showConnectionRestored = false;
    friend bool operator==(const ScheduleInitial &, const ScheduleInitial &) = default;
};

struct ScheduleLoading {
    static constexpr std::string_view typeName = "ScheduleLoading";
    qint64 weekOffset = 0;
    friend bool operator==(const ScheduleLoading &, const ScheduleLoading &) = default;
};

struct ScheduleLoaded {
    static constexpr std::string_view typeName = "ScheduleLoaded";
    ScheduleWeek week;
    int activeDayIndex = 0;
    qint64 weekOffset = 0;
    friend bool operator==(const ScheduleLoaded &, const ScheduleLoaded &) = default;
    QString textForm() const {
        return QStringLiteral("ScheduleLoaded(weekOffset: %1, activeDayIndex: %2)").arg(weekOffset).arg(activeDayIndex);
    }
};

using ScheduleState = std::variant<ScheduleInitial, ScheduleLoading, ScheduleLoaded>;

} // namespace pylo::hub
