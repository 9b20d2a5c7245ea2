#pragma once

#include <string_view>
#include <variant>

#include <QString>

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

struct ChangeWeekOffset {
    static constexpr std::string_view typeName = "ChangeWeekOffset";
    qint64 delta = 0;
    friend bool operator==(const ChangeWeekOffset &, const ChangeWeekOffset &) = default;
    QString textForm() const { return QStringLiteral("ChangeWeekOffset(delta: %1)").arg(delta); }
};

struct ChangeDay {
    static constexpr std::string_view typeName = "ChangeDay";
    int index = 0;
    friend bool operator==(const ChangeDay &, const ChangeDay &) = default;
    QString textForm() const { return QStringLiteral("ChangeDay(index: %1)").arg(index); }
};

struct RefreshSchedule {
    static constexpr std::string_view typeName = "RefreshSchedule";
    friend bool operator==(const RefreshSchedule &, const RefreshSchedule &) = default;
};

using ScheduleEvent = std::variant<LoadWeek, ChangeWeekOffset, ChangeDay, RefreshSchedule>;

} // namespace pylo::hub
