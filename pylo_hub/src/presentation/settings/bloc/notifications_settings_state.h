#pragma once

#include <string_view>

#include <QString>

namespace pylo::hub {

// The fourteen notification preferences of this device, at their defaults until loaded.
// Times are "HH:mm" texts.
struct NotificationsSettingsState {
    static constexpr std::string_view typeName = "NotificationsSettingsState";
    bool isNotificationsEnabled = true;
    bool isQuietHoursEnabled = false;
    QString quietHoursStart = QStringLiteral("22:00");
    QString quietHoursEnd = QStringLiteral("07:00");
    bool isPairReminderEnabled = true;
    int pairReminderMinutes = 15;
    bool isAuditoryChangeEnabled = true;
    bool isPairCancellationEnabled = true;
    bool isDailyDigestEnabled = true;
    QString dailyDigestTime = QStringLiteral("07:30");
    bool isExamsScheduleEnabled = true;
    bool isAppNewsEnabled = true;
    bool isSecurityAlertsEnabled = true;
    bool isAdminBroadcastEnabled = true;

    // A copy with one field replaced: state.with(&NotificationsSettingsState::isAppNewsEnabled, false).
    template <typename T> NotificationsSettingsState with(T NotificationsSettingsState::*field, T value) const {
        NotificationsSettingsState next = *this;
        next.*field = std::move(value);
        return next;
    }

    QString textForm() const;
    friend bool operator==(const NotificationsSettingsState &, const NotificationsSettingsState &) = default;
};

} // namespace pylo::hub
