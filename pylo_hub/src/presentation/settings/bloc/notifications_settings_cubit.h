#pragma once

#include <memory>

#include <QtQmlIntegration>
#include <qcoro/qcorotask.h>

#include "data/datasources/remote/notification_api_service.h"
#include "platform/preferences_store.h"
#include "presentation/settings/bloc/notifications_settings_state.h"
#include "state/cubit.h"

namespace pylo::hub {

class NotificationService;

// The preference keys of the notification settings (this device's preferences store). The
// quiet-hours keys are the ones the ongoing-lesson notification reads.
namespace notification_settings_keys {
inline const QString masterEnabled = QStringLiteral("notif_master_enabled");
extern const QString quietEnabled;
extern const QString quietStart;
extern const QString quietEnd;
inline const QString pairReminderEnabled = QStringLiteral("notif_pair_reminder_enabled");
inline const QString pairMinutes = QStringLiteral("notif_pair_minutes");
inline const QString auditoryChangeEnabled = QStringLiteral("notif_auditory_change_enabled");
inline const QString pairCancellationEnabled = QStringLiteral("notif_pair_cancellation_enabled");
inline const QString dailyDigestEnabled = QStringLiteral("notif_daily_digest_enabled");
inline const QString dailyDigestTime = QStringLiteral("notif_daily_digest_time");
inline const QString examsScheduleEnabled = QStringLiteral("notif_exams_schedule_enabled");
inline const QString appNewsEnabled = QStringLiteral("notif_app_news_enabled");
inline const QString securityAlertsEnabled = QStringLiteral("notif_security_alerts_enabled");
inline const QString adminBroadcastEnabled = QStringLiteral("notif_admin_broadcast_enabled");
} // namespace notification_settings_keys

// The word after a number of minutes: "минуту", "минуты" or "минут".
QString minutesWord(qint64 minutes);

// The notification preferences page's state. Each setter writes its preference, then emits the
// state with that one field changed; loading reads all fourteen and then asks the server for
// its notification settings, whose answer is not used.
class NotificationsSettingsCubit : public PYLO_STATE_HOLDER(core::Cubit<NotificationsSettingsState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each notification settings page gets its own from the composition root")
    Q_PROPERTY(bool isNotificationsEnabled READ isNotificationsEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool isQuietHoursEnabled READ isQuietHoursEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString quietHoursStart READ quietHoursStart NOTIFY stateChanged)
    Q_PROPERTY(QString quietHoursEnd READ quietHoursEnd NOTIFY stateChanged)
    Q_PROPERTY(bool isPairReminderEnabled READ isPairReminderEnabled NOTIFY stateChanged)
    Q_PROPERTY(int pairReminderMinutes READ pairReminderMinutes NOTIFY stateChanged)
    Q_PROPERTY(bool isAuditoryChangeEnabled READ isAuditoryChangeEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool isPairCancellationEnabled READ isPairCancellationEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool isDailyDigestEnabled READ isDailyDigestEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString dailyDigestTime READ dailyDigestTime NOTIFY stateChanged)
    Q_PROPERTY(bool isExamsScheduleEnabled READ isExamsScheduleEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool isAppNewsEnabled READ isAppNewsEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool isSecurityAlertsEnabled READ isSecurityAlertsEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool isAdminBroadcastEnabled READ isAdminBroadcastEnabled NOTIFY stateChanged)
    // "За 15 минут до начала пары"
    Q_PROPERTY(QString pairReminderSubtitle READ pairReminderSubtitle NOTIFY stateChanged)

public:
    // `notifications` is asked for permission when notifications are switched on; none skips it.
    NotificationsSettingsCubit(std::shared_ptr<NotificationApiService> api,
                               std::shared_ptr<core::PreferencesStore> preferences,
                               std::shared_ptr<NotificationService> notifications);

    // Reads the stored preferences; the registration starts it right after construction.
    QCoro::Task<> loadSettings();

    Q_INVOKABLE void toggleMasterNotifications(bool value);
    Q_INVOKABLE void toggleQuietHours(bool value);
    Q_INVOKABLE void setQuietHoursInterval(const QString &start, const QString &end);
    Q_INVOKABLE void togglePairReminder(bool value);
    Q_INVOKABLE void setPairReminderMinutes(int minutes);
    Q_INVOKABLE void toggleAuditoryChange(bool value);
    Q_INVOKABLE void togglePairCancellation(bool value);
    Q_INVOKABLE void toggleDailyDigest(bool value);
    Q_INVOKABLE void setDailyDigestTime(const QString &time);
    Q_INVOKABLE void toggleExamsSchedule(bool value);
    Q_INVOKABLE void toggleAppNews(bool value);
    Q_INVOKABLE void toggleSecurityAlerts(bool value);
    Q_INVOKABLE void toggleAdminBroadcast(bool value);

    Q_INVOKABLE static QString unitWord(int minutes) { return minutesWord(minutes); }

    bool isNotificationsEnabled() const { return state().isNotificationsEnabled; }
    bool isQuietHoursEnabled() const { return state().isQuietHoursEnabled; }
    QString quietHoursStart() const { return state().quietHoursStart; }
    QString quietHoursEnd() const { return state().quietHoursEnd; }
    bool isPairReminderEnabled() const { return state().isPairReminderEnabled; }
    int pairReminderMinutes() const { return state().pairReminderMinutes; }
    bool isAuditoryChangeEnabled() const { return state().isAuditoryChangeEnabled; }
    bool isPairCancellationEnabled() const { return state().isPairCancellationEnabled; }
    bool isDailyDigestEnabled() const { return state().isDailyDigestEnabled; }
    QString dailyDigestTime() const { return state().dailyDigestTime; }
    bool isExamsScheduleEnabled() const { return state().isExamsScheduleEnabled; }
    bool isAppNewsEnabled() const { return state().isAppNewsEnabled; }
    bool isSecurityAlertsEnabled() const { return state().isSecurityAlertsEnabled; }
    bool isAdminBroadcastEnabled() const { return state().isAdminBroadcastEnabled; }
    QString pairReminderSubtitle() const;

private:
    // Stores the value under the key, then shows it in the field; a failed write keeps the
    // shown value.
    template <typename T> void storeThenShow(const QString &key, T NotificationsSettingsState::*field, T value);

    std::shared_ptr<NotificationApiService> m_api;
    std::shared_ptr<core::PreferencesStore> m_preferences;
    std::shared_ptr<NotificationService> m_notifications;
};

} // namespace pylo::hub
