#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QString>

#include "domain/entities/schedule_week.h"

namespace pylo::hub {

// Every schedule state carries the week it is about (an offset in whole weeks from the current
// one), whether the work mode is a teacher's, whether the device counts as offline and whether
// the banner about the restored connection is up.

struct ScheduleInitial {
    static constexpr std::string_view typeName = "ScheduleInitial";
    qint64 weekOffset = 0;
    bool isTeacher = false;
    bool isOffline = false;
    bool showRestoredBanner = false;
    friend bool operator==(const ScheduleInitial &, const ScheduleInitial &) = default;
};

struct ScheduleLoading {
    static constexpr std::string_view typeName = "ScheduleLoading";
    qint64 weekOffset = 0;
    bool isTeacher = false;
    bool isOffline = false;
    bool showRestoredBanner = false;
    friend bool operator==(const ScheduleLoading &, const ScheduleLoading &) = default;
    QString textForm() const {
        return QStringLiteral("ScheduleLoading(weekOffset: %1, isTeacher: %2, isOffline: %3, showRestoredBanner: %4)")
            .arg(weekOffset)
            .arg(isTeacher)
            .arg(isOffline)
            .arg(showRestoredBanner);
    }
};

struct ScheduleLoaded {
    static constexpr std::string_view typeName = "ScheduleLoaded";
    ScheduleWeek week;
    // Taken as it comes: on a Sunday the current week opens on index 6, which a six-day week
    // does not hold; activeDay() then answers a day without lessons.
    int activeDayIndex = 0;
    // From the moment the week is shown until its sync completes, fails or turns out offline.
    bool isSyncing = false;
    // The empty week built offline: missing data, not a week without lessons.
    bool isPlaceholder = false;
    // The last failed sync that was not a network failure; only a newly built state clears it.
    std::optional<QString> syncError;
    qint64 weekOffset = 0;
    bool isTeacher = false;
    bool isOffline = false;
    bool showRestoredBanner = false;

    friend bool operator==(const ScheduleLoaded &, const ScheduleLoaded &) = default;

    // The selected day, or an empty day when the index lies outside the week's days.
    ScheduleDay activeDay() const {
        if (activeDayIndex < 0 || activeDayIndex >= week.days.size())
            return {};
        return week.days.at(activeDayIndex);
    }

    // copyWith: each argument left out keeps the current value, so it never clears syncError.
    struct Changes {
        std::optional<int> activeDayIndex = std::nullopt;
        std::optional<bool> isOffline = std::nullopt;
        std::optional<bool> isSyncing = std::nullopt;
        std::optional<bool> showRestoredBanner = std::nullopt;
        std::optional<QString> syncError = std::nullopt;
    };
    ScheduleLoaded copyWith(const Changes &c) const {
        ScheduleLoaded next = *this;
        next.activeDayIndex = c.activeDayIndex.value_or(activeDayIndex);
        next.isOffline = c.isOffline.value_or(isOffline);
        next.isSyncing = c.isSyncing.value_or(isSyncing);
        next.showRestoredBanner = c.showRestoredBanner.value_or(showRestoredBanner);
        if (c.syncError)
            next.syncError = c.syncError;
        return next;
    }

    QString textForm() const {
        return QStringLiteral("ScheduleLoaded(weekOffset: %1, activeDayIndex: %2, isSyncing: %3, isPlaceholder: %4, "
                              "syncError: %5, isTeacher: %6, isOffline: %7, showRestoredBanner: %8)")
            .arg(weekOffset)
            .arg(activeDayIndex)
            .arg(isSyncing)
            .arg(isPlaceholder)
            .arg(syncError.value_or(QStringLiteral("null")))
            .arg(isTeacher)
            .arg(isOffline)
            .arg(showRestoredBanner);
    }
};

struct ScheduleError {
    static constexpr std::string_view typeName = "ScheduleError";
    QString message;
    qint64 weekOffset = 0;
    bool isTeacher = false;
    bool isOffline = false;
    bool showRestoredBanner = false;
    friend bool operator==(const ScheduleError &, const ScheduleError &) = default;
    QString textForm() const {
        return QStringLiteral("ScheduleError(message: %1, weekOffset: %2, isOffline: %3)")
            .arg(message)
            .arg(weekOffset)
            .arg(isOffline);
    }
};

// No work mode stored, or one that is incomplete. Never a teacher's.
struct ScheduleUnconfigured {
    static constexpr std::string_view typeName = "ScheduleUnconfigured";
    qint64 weekOffset = 0;
    bool isTeacher = false;
    bool isOffline = false;
    bool showRestoredBanner = false;
    friend bool operator==(const ScheduleUnconfigured &, const ScheduleUnconfigured &) = default;
};

using ScheduleState = std::variant<ScheduleInitial, ScheduleLoading, ScheduleLoaded, ScheduleError, ScheduleUnconfigured>;

// The four fields every state carries.
struct ScheduleCommon {
    qint64 weekOffset = 0;
    bool isTeacher = false;
    bool isOffline = false;
    bool showRestoredBanner = false;
};
inline ScheduleCommon commonOf(const ScheduleState &state) {
    return std::visit(
        [](const auto &s) {
            return ScheduleCommon{s.weekOffset, s.isTeacher, s.isOffline, s.showRestoredBanner};
        },
        state);
}

} // namespace pylo::hub
