#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QTime>
#include <qcoro/qcorotask.h>

#include "core/analytics/analytics_repository.h"
#include "core/notifications/local_notifications.h"
#include "platform/preferences_store.h"

namespace pylo::hub {

// The lesson that is running now, as a lesson card hands it over.
struct OngoingPair {
    QString countdownText;            // "До окончания " and the end time as the lesson's time text writes it
    std::optional<QDateTime> endTime; // today's end of the lesson; none when its time text does not read
    QString typeLabel;                // the lesson's type label as the card shows it
    QString room;
    QString subject; // without its type markers
    QString teacher;
    QString summaryText; // the type label, " по " and the subject
};

// The texts built for one lesson; each is empty when its condition does not hold.
struct OngoingPairTexts {
    QString subjectLine;  // subject not empty
    QString locationLine; // room not empty
    QString details;      // room not empty
};
OngoingPairTexts buildOngoingPairTexts(const OngoingPair &pair);

// What the notification says: the subject line (or, without a subject, the countdown) over the
// details (or, without a room, the countdown).
LocalNotification ongoingPairNotification(const OngoingPair &pair);

// The user's quiet hours as minutes of the day; both ends belong to the period.
struct QuietHours {
    bool enabled = false;
    int startMinute = 22 * 60;
    int endMinute = 7 * 60;
};
// Read afresh from the preferences; a time that is not two-digit "HH:MM" counts as that key's
// default, so a hand-edited preferences file cannot stop every notification from showing.
QuietHours readQuietHours(const core::PreferencesStore &preferences);
// A period whose end is before its start runs over midnight.
bool quietHoursInForce(const QuietHours &quiet, QTime now);

namespace notification_keys {
inline constexpr char quietEnabled[] = "notif_quiet_enabled";
inline constexpr char quietStart[] = "notif_quiet_start";
inline constexpr char quietEnd[] = "notif_quiet_end";
} // namespace notification_keys

// The ongoing-lesson notification: the lesson cards of the schedule show it once a minute while a
// lesson of today runs and cancel it when the lesson is over or the card goes away; start-up
// initialises it after the first frame. Failures of the platform reach the caller as thrown
// errors (the platform has logged them); a caller that does not await must catch them, since a
// missing notification server is no fault of the program.
class NotificationService {
public:
    // `systemNow`: the wall clock the quiet hours are read against. Quiet hours are the user's
    // real night, so they follow the system clock and never the application's travelling one.
    NotificationService(std::shared_ptr<LocalNotifications> platform, std::shared_ptr<core::PreferencesStore> preferences,
                        std::shared_ptr<AnalyticsRepository> analytics,
                        std::function<QDateTime()> systemNow = &QDateTime::currentDateTime);

    // The id under which the one ongoing-lesson notification is shown, replaced and removed.
    static constexpr int kOngoingPairId = 1;

    // Once per process; a failed set-up leaves it uninitialised, so the next call tries again.
    QCoro::Task<void> init();
    // Awaits init(); the desktop platforms ask nobody for permission.
    QCoro::Task<bool> requestPermissions();
    // Shows or refreshes the notification unless quiet hours are in force now.
    QCoro::Task<void> showOngoingPairNotification(OngoingPair pair);
    QCoro::Task<void> cancelNotification();

    bool isInitialized() const { return m_state->initialized; }

private:
    struct State {
        std::shared_ptr<LocalNotifications> platform;
        std::shared_ptr<core::PreferencesStore> preferences;
        std::shared_ptr<AnalyticsRepository> analytics;
        std::function<QDateTime()> systemNow;
        bool initialized = false;
    };
    static QCoro::Task<void> initialize(std::shared_ptr<State> state);
    static QCoro::Task<void> show(std::shared_ptr<State> state, OngoingPair pair);
    static QCoro::Task<void> cancel(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace pylo::hub
